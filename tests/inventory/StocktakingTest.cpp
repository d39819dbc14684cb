// Stocktaking sheets and their posting on both engines, over the small shop
// of the procedure fixture (仓库1; P000001.. accessories in boxes of 12,
// P000000 a handset).

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "BooksCheck.h"
#include "db/StockBatches.h"
#include "XlsxWriter.h"
#include "inventory/Stocktaking.h"
#include "kit/Biff8Writer.h"

using namespace Stocktaking;

namespace {

// Drives stocktaking sheets through their whole life at one fixed moment, so that document numbers
// and times can be compared as text: this value gives PD20240506101112. A sheet comes from
// sheet(), gets its rows from pick(), a barcode, the warehouse's goods or an imported file, and
// posting() wraps it for post(). Posting needs rows on the sheet and a yes to its question, and
// writes shortfalls and surpluses as two documents. The tests cover the stock and batches
// afterwards, the refusals, and the rollback after a failed statement.
const QDateTime kNow(QDate(2024, 5, 6), QTime(10, 11, 12));

class StocktakingTest : public ProcOnEngines {
protected:
    // P000001 must use first in, first out before any purchase is made, because the batch checks
    // rely on its oldest pieces leaving first.
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("update PartBasic set P_Costing = '先进先出法' where P_ID = 'P000001'");
    }
    // Every call uses the same second. Two calls give different numbers only once the first sheet
    // has rows.
    Header sheet() { return newSheet(*db, "仓库1", kNow); }
    // A row as the picker stages it: goods, count, unit.
    void pick(const Header& h, const char* goods, const char* count, const char* unit = nullptr)
    {
        // Without a unit the goods' own one is used, so the count is in pieces; 箱 makes it a count
        // of boxes.
        const QString u = unit ? QString::fromUtf8(unit) : db->scalar("select P_Unit from PartBasic where P_ID = :v0", {goods}).toString();
        db->execute("insert into T_Table1(id,P_ID,sl,dj,U_Name,T_P_Unit,T_P_Tm) values(:v0,:v1,:v2,null,'admin',:v3,'')",
                    {h.number, goods, Money::parse(count), u});
        // Moves the staged rows onto the sheet and leaves T_Table1 empty, so the next pick()
        // starts clean.
        addPicked(*db, h, "01");
    }
    Sheet posting(const Header& h)
    {
        Sheet s;
        s.header = h;
        s.handler = "张三";
        s.note = "月末盘点";
        s.operatorName = "admin";
        s.chainId = "01";
        s.now = kNow;
        return s;
    }
    // Agrees to the question that posting asks. Default answers count as No, and the posting is
    // then cancelled.
    Posting::Answers yes()
    {
        Posting::Answers a;
        a.confirmed = true;
        return a;
    }
    // What is left of a batch. It reads one value, so the document should have a single line for
    // the goods.
    Money remaining(const char* doc, const char* goods)
    {
        return db->scalar("select T_SL from StockChange where id = :v0 and P_ID = :v1", {doc, goods}).toMoney();
    }
    int count(const QString& sql, const Params& p = {}) { return int(db->scalar(sql, p).toInt()); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, StocktakingTest, QUTOVU_ENGINES);

TEST_P(StocktakingTest, PostingSetsStockToTheCountAgainstTheStockOfNow)
{
    // P000001 (first in, first out) in three batches of 2, 2 and 4; P000002 5; P000003 6; P000004 24 (2 boxes).
    purchase("RK1", {line("P000001", "2", "3"), line("P000002", "5", "2"), line("P000003", "6", "1"), line("P000004", "24", "1")});
    purchase("RK2", {line("P000001", "2", "4")});
    purchase("RK3", {line("P000001", "4", "5")});
    const Header h = sheet();
    EXPECT_TRUE(h.number.startsWith("PD20240506101112"));
    pick(h, "P000001", "5");         // shortfall 3
    pick(h, "P000002", "7");         // surplus 2
    pick(h, "P000003", "6");         // exact
    pick(h, "P000004", "3", "箱");   // 36 pieces: surplus 12 in the auxiliary unit
    pick(h, "P000003", "4");         // a later row of one goods wins
    EXPECT_EQ(count("select count(*) from T_Table1"), 0);
    const ResultSet shown = rows(*db, h);
    // Both rows of P000003 stay on the sheet; which of them counts is decided at posting.
    ASSERT_EQ(shown.rowCount(), 5);
    EXPECT_EQ(shown.at(0, "Part_SL").toMoney(), Money(8));  // the book quantity when added
    EXPECT_EQ(shown.at(0, "yk_sl").toMoney(), Money(-3));
    // A sale after the rows were added: the posting takes the stock of now.
    sale("CK1", {line("P000002", "1", "9")}, Money());

    const Sheet s = posting(h);
    const auto p = prepare(*db, s);
    ASSERT_TRUE(p.ok()) << p.refusal.toStdString();
    ASSERT_EQ(p.questions.size(), 1);
    // A cancelled posting leaves the sheet open, which is why the same sheet can be posted by the
    // next call.
    EXPECT_TRUE(post(*db, s, {}).cancelled);  // No to the question
    const auto r = post(*db, s, yes());
    ASSERT_TRUE(r.posted) << r.error.toStdString() << r.refusal.toStdString();
    // One number for the shortfalls and one for the surpluses, joined by a comma and both taken
    // from the sheet's time.
    EXPECT_EQ(r.number, "BS20240506101112,BY20240506101112");

    EXPECT_EQ(stockOf("P000001"), Money(5));
    EXPECT_EQ(stockOf("P000002"), Money(7));
    EXPECT_EQ(stockOf("P000003"), Money(4));
    EXPECT_EQ(stockOf("P000004"), Money(36));
    // The oldest batches went first.
    EXPECT_EQ(remaining("RK1", "P000001"), Money());
    // The shortfall of 3 takes both pieces of RK1 and one of the two in RK2; RK3 is not reached.
    EXPECT_EQ(remaining("RK2", "P000001"), Money(1));
    EXPECT_EQ(remaining("RK3", "P000001"), Money(4));
    // Ordered by Auto_ID, so the indexes below follow the order of writing. P000003 comes last
    // because the row that counts is its later one.
    const ResultSet m = db->select("select id, Zt, Ztsm, P_ID, Sl, Unit_SL, T_SL, KC_sl, Dj, Date_Time, bz, Personnel_Name from StockChange"
                                   " where Zt in (9,10) order by Auto_ID");
    ASSERT_EQ(m.rowCount(), 4);  // P000001, P000002, P000004, and P000003 down to 4
    EXPECT_EQ(m.at(0, "id").toString(), "BS20240506101112");
    EXPECT_EQ(m.at(0, "Ztsm").toString(), "盘点报损");
    EXPECT_EQ(m.at(0, "Sl").toMoney(), Money(-3));
    // The stock after the movement: 8 - 3 = 5.
    EXPECT_EQ(m.at(0, "KC_sl").toMoney(), Money(5));
    EXPECT_EQ(m.at(0, "Date_Time").toString(), "2024-05-06 10:11:12");
    EXPECT_EQ(m.at(0, "bz").toString(), "月末盘点");
    EXPECT_EQ(m.at(1, "id").toString(), "BY20240506101112");
    EXPECT_EQ(m.at(1, "Sl").toMoney(), Money(3));  // against the 4 left after the sale
    // A surplus forms a batch of its own, with all 3 pieces still to be used.
    EXPECT_EQ(m.at(1, "T_SL").toMoney(), Money(3));
    EXPECT_EQ(m.at(2, "P_ID").toString(), "P000004");
    // Sl is in the unit of the count and Unit_SL in pieces: 36 - 24 = 12 pieces are one box.
    EXPECT_EQ(m.at(2, "Sl").toMoney(), Money(1));  // one box
    EXPECT_EQ(m.at(2, "Unit_SL").toMoney(), Money(12));
    EXPECT_EQ(m.at(3, "P_ID").toString(), "P000003");
    EXPECT_EQ(m.at(3, "Sl").toMoney(), Money(-2));
    // All five rows are marked as posted, also the one of P000003 that was overruled.
    EXPECT_EQ(count("select count(*) from StockPD where PDZT = 1 and U_Name = 'admin'"), 5);
    expectBooksWhole(*db, "stocktaking");
    // Posted rows are no open sheet any more; the history lists them.
    EXPECT_EQ(openSheets(*db, {QString(), QString(), {}, {}, "01"}).rowCount(), 0);
    EXPECT_EQ(history(*db, {QString(), QString(), {}, {}, "01"}).rowCount(), 5);
    // Posting it again finds no rows.
    EXPECT_EQ(post(*db, s, yes()).refusal, "请选择要盘点的商品信息！");
}

TEST_P(StocktakingTest, RefusalsChangeNothing)
{
    purchase("RK1", {line("P000000", "1", "900", "SN1"), line("P000000", "1", "900", "SN2"), line("P000002", "5", "2")});
    const Header h = sheet();
    pick(h, "P000000", "1");  // two serials in stock, counted 1
    pick(h, "P000002", "5");
    db->execute("insert into Users(id,U_Name,U_Pass,U_Kc) values('09','clerk','','11110000000000000')");
    struct Case {
        const char* what;
        Header header;
        const char* handler;
        const char* op;
        const char* refusal;
    };
    const Header none{};
    const Header noNumber{"仓库1", "2024-05-06", ""};
    // This header is complete but no row was ever added under its number, so the posting gets as
    // far as looking for rows.
    const Header empty{"仓库2", "2024-05-06", "PD1"};
    // Taken after the rows and the user are in, so any difference later comes from post().
    const QString before = dump();
    // The first header lacks its number as well, so the message shows that the warehouse is
    // checked first. In the serial case P000002 is counted exactly and is not named in the
    // message.
    for (const Case& c : {Case{"no warehouse", none, "张三", "admin", "盘点仓库不能为空，请先新建盘点单！"},
                          Case{"no number", noNumber, "张三", "admin", "请先新建盘点单！"},
                          Case{"no handler", h, "", "admin", "请选择经办人！"},
                          Case{"no rows", empty, "张三", "admin", "请选择要盘点的商品信息！"},
                          Case{"serials", h, "张三", "admin", "下列商品有串号库存，请先报损缺少的串号：\r商品编码：P000000  在库串号：2  盘点数量：1\r"}}) {
        Sheet s = posting(c.header);
        s.handler = QString::fromUtf8(c.handler);
        s.operatorName = QString::fromUtf8(c.op);
        // The question is answered in advance, so a posting that stops here was refused and not
        // just left unconfirmed.
        const auto r = post(*db, s, yes());
        EXPECT_FALSE(r.posted) << c.what;
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(dump(), before) << c.what;
    }
    Sheet s = posting(h);
    s.operatorName = "clerk";  // without 盘点时修正库存
    EXPECT_FALSE(post(*db, s, yes()).refusal.isEmpty());
    EXPECT_EQ(dump(), before);
}

TEST_P(StocktakingTest, APostingFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    purchase("RK1", {line("P000001", "4", "3"), line("P000002", "5", "2")});
    const Header h = sheet();
    // A shortfall of 3 and a surplus of 4, so the failing statement passes through the writing of
    // both documents.
    pick(h, "P000001", "1");
    pick(h, "P000002", "9");
    const QString before = dump();
    int failed = 0;
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = post(*db, posting(h), yes());
        // Switched off before dump(), whose own statements would otherwise be counted.
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << n;
        ASSERT_LT(n, 300);
    }
    // Shows that the failures really struck; a posting that succeeded in the first round would
    // have proved nothing about the rollback.
    EXPECT_GT(failed, 5);
    expectBooksWhole(*db, "stocktaking after failures");
}

TEST_P(StocktakingTest, ANewSheetWithGoodsHonoursEachComparison)
{
    const auto stock = [&](const char* goods, const char* sl, const char* cb) {
        db->execute("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL,Part_Costing) values('仓库1',:v0,:v1,:v2,0,0)",
                    {goods, Money::parse(sl), Money::parse(cb)});
    };
    stock("P000001", "5", "2");
    stock("P000002", "0", "3");
    stock("P000003", "-1", "4");
    stock("P000004", "5", "5");
    struct Case {
        int quantityOp;
        const char* quantity;
        int costOp;
        const char* cost;
        const char* category;
        const char* text;
        const char* goods;
    };
    // The operators are 0 for =, 1 for >, 2 for <, 3 for <>, 4 for >= and 5 for <=; -1 leaves the
    // comparison out. The cost compared is that of one piece: P000002 is found by cost 3 although
    // its quantity is 0. Given conditions must all hold: quantity <= 0 leaves P000002 and P000003,
    // and cost >= 4 then leaves P000003.
    const Case cases[] = {
        {-1, "0", -1, "0", "00000001", "", "P000001,P000002,P000003,P000004"},
        {0, "5", -1, "0", "", "", "P000001,P000004"},
        {1, "0", -1, "0", "", "", "P000001,P000004"},
        {2, "0", -1, "0", "", "", "P000003"},
        {3, "0", -1, "0", "", "", "P000001,P000003,P000004"},
        {4, "0", -1, "0", "", "", "P000001,P000002,P000004"},
        {5, "0", 4, "4", "", "", "P000003"},
        {-1, "0", 0, "3", "", "", "P000002"},
        {-1, "0", -1, "0", "00000004", "", "P000002"},  // the category alone, not its children
        {-1, "0", -1, "0", "", "SP4", "P000004"},
        {-1, "0", -1, "0", "", "%", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        NewConditions k;
        k.quantityOp = c.quantityOp;
        k.quantity = Money::parse(c.quantity);
        k.costOp = c.costOp;
        k.cost = Money::parse(c.cost);
        k.category = QString::fromLatin1(c.category);
        k.text = QString::fromLatin1(c.text);
        // Each case gets a sheet number of its own, so rows of earlier cases cannot mix in; the
        // same n names the case in a failure.
        const Header h{"仓库1", "2024-05-06", QStringLiteral("PD%1").arg(++n)};
        addWarehouseGoods(*db, h, k, "01");
        const ResultSet rs = rows(*db, h);
        QStringList goods;
        for (int r = 0; r < rs.rowCount(); ++r) {
            goods << rs.at(r, "P_ID").toString();
            // New rows start with the book quantity as their count, even a negative one such as
            // the -1 of P000003, so an untouched row means no difference.
            EXPECT_EQ(rs.at(r, "PD_SL").toMoney(), rs.at(r, "Part_SL").toMoney());
        }
        goods.sort();
        EXPECT_EQ(goods.join(','), QString::fromLatin1(c.goods)) << n;
    }
    NewConditions k;
    k.quantityOp = 4;
    k.costOp = 1;
    k.cost = Money(2);
    EXPECT_EQ(rangeText("所有类型", k), "商品类型：所有类型库存数量>=0.00库存金额>2.00");
}

TEST_P(StocktakingTest, SheetsAreSavedReopenedAndVoided)
{
    purchase("RK1", {line("P000002", "5", "2")});
    const Header h = sheet();
    EXPECT_EQ(bookOfBarcode(*db, "仓库1", "6900000000002"), std::optional<Money>(Money(5)));
    // No stock row in the warehouse gives no value, which is not the same as a book quantity of 0.
    EXPECT_FALSE(bookOfBarcode(*db, "仓库2", "6900000000002").has_value());
    EXPECT_TRUE(addByBarcode(*db, h, "6900000000002", Money(4), "01"));
    EXPECT_TRUE(addByBarcode(*db, h, "6900000000002", Money(1), "01"));  // never merged
    // An unknown barcode is answered with false and adds no row, so the sheet still has two.
    EXPECT_FALSE(addByBarcode(*db, h, "nothing", Money(1), "01"));
    ResultSet rs = rows(*db, h);
    ASSERT_EQ(rs.rowCount(), 2);
    // Changes one row by its own id; the other row of the same goods keeps its count.
    setCount(*db, rs.at(1, "id").toInt(), Money(2));
    EXPECT_EQ(rows(*db, h).at(1, "PD_SL").toMoney(), Money(2));
    save(*db, h.number, {"张三", "所有类型", "说明", "admin", "01"});
    // The sheet has two rows but is listed once.
    const ResultSet open = openSheets(*db, {"仓库1", "admin", {}, {}, "01"});
    ASSERT_EQ(open.rowCount(), 1);
    EXPECT_EQ(open.at(0, "Personnel_Name").toString(), "张三");
    // The period starts the day after the sheet's date, so the sheet falls outside.
    EXPECT_EQ(openSheets(*db, {QString(), QString(), QDate(2024, 5, 7), QDate(2024, 5, 8), "01"}).rowCount(), 0);
    // removeRow() takes the id of a single row, while remove() below takes the sheet number and
    // drops all that is left.
    removeRow(*db, rs.at(0, "id").toInt());
    EXPECT_EQ(rows(*db, h).rowCount(), 1);
    remove(*db, h.number);
    EXPECT_EQ(rows(*db, h).rowCount(), 0);
    // Two sheets taken in one second get two numbers once the first has rows.
    const Header a = sheet();
    addByBarcode(*db, a, "6900000000002", Money(4), "01");
    EXPECT_NE(sheet().number, a.number);
}

TEST_P(StocktakingTest, CountsImportFromXlsxAndXlsWithALineForEachRow)
{
    purchase("RK1", {line("P000001", "4", "3"), line("P000002", "5", "2")});
    // Rows: a count, a code without a stock row here, an unknown code, a
    // repeated code, a quantity that is no number, an empty code that ends
    // the import, and a row below it.
    const char* const cells[][2] = {{"P000001", "3"}, {"P000003", "1"}, {"NOPE", "2"}, {"P000001", ""}, {"P000002", "x"}, {"", "9"}, {"P000002", "8"}};
    for (const bool xlsx : {true, false}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "xls");
        const QString path = home.file(xlsx ? "counts.xlsx" : "counts.xls");
        if (xlsx) {
            XlsxWriter w;
            w.text(0, 0, "名称");
            w.text(0, 1, "商品编码");
            w.text(0, 2, "数量");
            for (int r = 0; r < 7; ++r) {
                w.text(r + 1, 0, "x");
                // An empty text leaves the cell out altogether, so the import meets missing cells
                // and not empty strings. The name is always written, so even the row without a
                // code is there in the file.
                if (*cells[r][0]) w.text(r + 1, 1, QString::fromLatin1(cells[r][0]));
                if (*cells[r][1]) w.text(r + 1, 2, QString::fromLatin1(cells[r][1]));
            }
            w.save(path);
        } else {
            Biff8Writer w;
            w.setText(0, 0, "名称");
            w.setText(0, 1, "商品编码");
            w.setText(0, 2, "数量");
            for (int r = 0; r < 7; ++r) {
                w.setText(r + 1, 0, "x");
                if (*cells[r][0]) w.setText(r + 1, 1, QString::fromLatin1(cells[r][0]));
                if (*cells[r][1]) w.setText(r + 1, 2, QString::fromLatin1(cells[r][1]));
            }
            w.save(path);
        }
        int code = 0, quantity = 0;
        EXPECT_EQ(countTitles(path, &code, &quantity), QStringList({"名称", "商品编码", "数量"}));
        // Columns are reported from 1, while the writers count from 0: the code was written in
        // column 1 and is found as 2. 0 stays for a title that is not found only because the
        // variables start there.
        EXPECT_EQ(code, 2);
        EXPECT_EQ(quantity, 3);
        const Header h{"仓库1", "2024-05-06", xlsx ? "PDX" : "PDL"};
        const CountImport out = importCounts(*db, h, path, code, quantity, "01", "admin");
        ASSERT_GE(out.lines.size(), 7);
        // Each line of the report answers the file row of the same place, as the title row gives
        // none.
        EXPECT_EQ(out.lines[0], "导入商品：P000001成功");
        EXPECT_TRUE(out.lines[1].startsWith("导入商品：P000003失败，失败原因：")) << out.lines[1].toStdString();
        EXPECT_TRUE(out.lines[2].startsWith("导入商品：NOPE失败")) << out.lines[2].toStdString();
        EXPECT_EQ(out.lines[3], "导入商品：P000001成功");
        EXPECT_TRUE(out.lines[4].startsWith("导入商品：P000002失败")) << out.lines[4].toStdString();
        // Five rows are counted. The row without a code stops the import, so the 8 for P000002
        // below it is neither imported nor reported.
        EXPECT_EQ(out.lines[5], "导入商品完成；导入成功2个，导入失败3个");
        EXPECT_EQ(out.imported, 2);
        const ResultSet rs = rows(*db, h);
        // Both rows of P000001 are kept, as the import does not merge a repeated code; the three
        // failed rows add nothing.
        ASSERT_EQ(rs.rowCount(), 2);
        EXPECT_EQ(rs.at(0, "PD_SL").toMoney(), Money(3));
        EXPECT_EQ(rs.at(1, "PD_SL").toMoney(), Money());  // an empty quantity counts 0
        EXPECT_EQ(rs.at(0, "Part_SL").toMoney(), Money(4));
        // The log text does not name the sheet or the file format, so the second pass writes the
        // same text again and the count rises to 2.
        EXPECT_EQ(count("select count(*) from UseLog where Content = :v0", {out.useLog}), xlsx ? 1 : 2);
    }
}
