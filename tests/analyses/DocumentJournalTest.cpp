// The business history, the un-posting records and the serial history over
// small fixtures, on both engines. The journal reads what the postings
// leave; its rows are written directly here, except where a posting's own
// records are the point (un-posting, deletion, red reversal).

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "Engines.h"

#include "analyses/DocumentJournal.h"
#include "goods/RedReversal.h"
#include "kit/GridModel.h"
#include "purchasing/PurchaseCorrections.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SaleCorrections.h"
#include "sales/SalePosting.h"

using DocumentJournal::Filter;

namespace {

// Literals go through fromLatin1, which suits plain digits and signs; text with Chinese in it must
// go through u(), or each UTF-8 byte would become a character of its own.
Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }
QString u(const char* t) { return QString::fromUtf8(t); }

// Filled by position, so the order of the fields matters and only trailing ones can be left out. A
// row that sets a serial must spell out warehouse, partner, time and note before it. Quantities
// are signed as stored: -1 for a return, -4 for a transfer out.
struct Line {
    const char* id;
    int zt;
    const char* ztsm;
    const char* goods;
    const char* qty;
    const char* price;
    const char* ware = "仓库1";
    const char* partner = "客户1";
    const char* when = "2024-03-05 10:00:00";
    const char* note = "";
    const char* serial = "";
};

class DocumentJournalTest : public ProcOnEngines {
protected:
    // Writes StockChange rows straight in, with no header and no stock movement. Price also fills
    // the cost and quantity also fills Unit_SL, as :v4 and :v5 are each bound to two columns.
    // DW_ID is '00001' even where the partner name is empty, and wx_zt is 1 only for "维修项目".
    void lines(std::initializer_list<Line> ls)
    {
        for (const Line& l : ls)
            db->execute("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Unit_SL,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,"
                        "Personnel_Name,InvoiceNO,dzl,ch,T_SL,wx_zt) values(:v0,:v1,:v2,:v3,:v4,:v5,:v5,:v4,:v6,'admin',:v7,:v8,'00001',:v9,"
                        "'现金','张三','',:v10,:v11,0,:v12)",
                        {u(l.id), l.zt, u(l.ztsm), u(l.goods), m(l.price), m(l.qty), u(l.when), u(l.ware), u(l.partner), u(l.note),
                         Money(1), u(l.serial), u(l.ztsm) == "维修项目" ? 1 : 0});
    }
    // Any table name but PJ_RK goes to PJ_CK. A PJ_CK header with djZt 1 also gets a prepayment of
    // 10, which the amount still owed must take off; PJ_RK headers and other states get none.
    void header(const char* table, const char* id, int djZt, const char* due, const char* paid, const char* when = "2024-03-05 10:00:00")
    {
        if (QString::fromLatin1(table) == "PJ_RK")
            db->execute("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt,Settlement,Personnel_Name)"
                        " values(:v0,:v1,'00001','供货商1','仓库1',:v2,:v3,:v4,:v4,:v5,'现金','张三')",
                        {u(id), u(when), m(due), m(paid), Money(), djZt});
        else
            db->execute("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt,Settlement,Personnel_Name)"
                        " values(:v0,:v1,'00001','客户1','仓库1',:v2,:v3,:v4,:v5,:v6,'现金','张三')",
                        {u(id), u(when), m(due), m(paid), Money(), djZt == 1 ? Money(10) : Money(), djZt});
    }
    // March 2024 by default, which holds the default time of both lines() and header().
    Filter period(QDate from = QDate(2024, 3, 1), QDate to = QDate(2024, 3, 31))
    {
        Filter f;
        f.from = from;
        f.to = to;
        return f;
    }
    // Gives "id/zt" for each row. Sorting makes the comparisons independent of the order the query
    // returns; duplicates stay, so a document with two rows of one kind appears twice.
    QStringList ids(const ResultSet& rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, "id").toString() + "/" + rs.at(r, "zt").toString();
        out.sort();
        return out;
    }
    // A small shop: a sale with an invoice number, an exchange, a repair
    // order with labour, a transfer and a receipt.
    void shop()
    {
        // Header amounts agree with the lines: 50 x 10 = 500 here, 3 x 100 = 300 for CK1, -100 +
        // 300 = 200 for HH1 and 50 + 2 x 50 = 150 for WX1.
        header("PJ_RK", "RK1", 1, "500", "100");
        lines({{"RK1", 2, "采购进货", "P000001", "50", "10", "仓库1", "供货商1"}});
        header("PJ_CK", "CK1", 1, "300", "100");
        lines({{"CK1", 4, "商品销售", "P000001", "3", "100"}});
        // lines() leaves InvoiceNO empty, so the number is set afterwards. It shares no text with
        // the id, which lets a filter test tell a match on one from a match on the other.
        db->execute("update StockChange set InvoiceNO = 'FP778899' where id = 'CK1'");
        header("PJ_CK", "HH1", 1, "200", "200");
        lines({{"HH1", 5, "销售换货退回", "P000001", "-1", "100"}, {"HH1", 4, "销售换货换出", "P000002", "1", "300"}});
        header("PJ_CK", "WX1", 4, "150", "50");
        lines({{"WX1", 6, "维修销售", "P000001", "1", "50"}, {"WX1", 6, "维修项目", "R01", "2", "50"}});
        // The transfer gets no header, so its amount can only come from its lines.
        lines({{"DB1", 7, "库存调出", "P000001", "-4", "10", "仓库1", "", "2024-03-05 10:00:00", "调给二店"},
               {"DB1", 8, "库存调入", "P000001", "4", "10", "仓库2", "", "2024-03-05 10:00:00", "调给二店"}});
    }
};

}  // namespace

// Runs each TEST_P of this fixture once for every engine in the list; without it the bodies would
// not run at all.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentJournalTest, QUTOVU_ENGINES);

TEST_P(DocumentJournalTest, RowsSplitByKindAndWarehouseFootersCountEachHeaderOnce)
{
    shop();
    const ResultSet all = DocumentJournal::posted(*db, period());
    // Eight rows from six documents: HH1 splits into return and issue, DB1 into its two
    // warehouses, and WX1 shows twice because its goods and labour stay apart though both are kind
    // 6.
    EXPECT_EQ(ids(all), QStringList({"CK1/4", "DB1/7", "DB1/8", "HH1/4", "HH1/5", "RK1/2", "WX1/6", "WX1/6"}));
    for (int r = 0; r < all.rowCount(); ++r) {
        const QString id = all.at(r, "id").toString();
        // Both rows of the exchange carry the whole header amount of 200, not their own -100 and
        // 300. That is why hid is needed: it names the header the amount came from.
        if (id == "HH1") {
            EXPECT_EQ(all.at(r, "ys").toMoney(), Money(200));
            EXPECT_EQ(all.at(r, "hid").toString(), "HH1");
        }
        if (id == "CK1") {
            EXPECT_EQ(all.at(r, "yfk_je").toMoney(), Money(10));
            // 300 due, less 100 paid, less 10 prepaid.
            EXPECT_EQ(all.at(r, "qkje").toMoney(), Money(190));
        }
        if (id == "DB1") {
            // 4 x 10, positive on both sides although the outgoing line is stored as -4.
            EXPECT_EQ(all.at(r, "ys").toMoney(), Money(40));
            EXPECT_EQ(all.at(r, "bz").toString(), "调给二店");
            EXPECT_EQ(all.at(r, "W_Name").toString(), all.at(r, "zt").toInt() == 7 ? "仓库1" : "仓库2");
        }
        if (id == "RK1") EXPECT_EQ(all.at(r, "DW_Name").toString(), "供货商1");
    }
    // The footer: the exchange and the repair order once, the transfer's
    // two warehouses each.
    GridModel model;
    // A plain sum over the rows would count HH1 and WX1 twice and give 1580. With sumOnceBy each
    // hid counts once, giving 1230, while both transfer rows must still count.
    GridColumn ys;
    ys.field = "ys";
    ys.format = "0.00";
    ys.footer = GridColumn::Footer::Sum;
    ys.sumOnceBy = "hid";
    model.setColumns({ys});
    model.setResultSet(std::make_shared<ResultSet>(all));
    EXPECT_EQ(model.footerSum(0), Money(500 + 300 + 200 + 150 + 40 + 40));
}

TEST_P(DocumentJournalTest, TheFilters)
{
    shop();
    struct Case {
        const char* what;
        std::function<void(Filter&)> set;
        QStringList rows;
    };
    // The kind is a choice of its own, not the stored Zt: 3 picks rows of Zt 4 and 5 picks Zt 7
    // and 8. Numbers match on a part of the id or invoice number but not on the note, while
    // partners match only as a whole. The warehouse case shows that a filter may keep just one
    // half of a transfer.
    const Case cases[] = {
        {"part of an invoice number", [](Filter& f) { f.number = "7788"; }, {"CK1/4"}},
        {"part of a number", [](Filter& f) { f.number = "H1"; }, {"HH1/4", "HH1/5"}},
        {"part of a note", [](Filter& f) { f.number = "二店"; }, {}},
        {"sales only: no repair", [](Filter& f) { f.kind = 3; }, {"CK1/4", "HH1/4"}},
        {"transfers", [](Filter& f) { f.kind = 5; }, {"DB1/7", "DB1/8"}},
        {"a warehouse", [](Filter& f) { f.warehouse = "仓库2"; }, {"DB1/8"}},
        {"the whole partner name", [](Filter& f) { f.partner = "供货商1"; }, {"RK1/2"}},
        {"part of a partner name", [](Filter& f) { f.partner = "供货"; }, {}},
        {"another month", [](Filter& f) { f.from = f.to = QDate(2024, 4, 5); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new filter each time, so that no case inherits what an earlier one set.
        Filter f = period();
        c.set(f);
        EXPECT_EQ(ids(DocumentJournal::posted(*db, f)), c.rows);
    }
    const ResultSet p = DocumentJournal::partners(*db, "客户1");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.at(0, "lx").toString(), "客户");
    // An empty text is no error: it still lists partners, with a supplier first.
    EXPECT_EQ(DocumentJournal::partners(*db, "").at(0, "lx").toString(), "供货商");
}

// A document of last month reversed today is on the second page under last
// month, with the amount owed before the prepayment.
TEST_P(DocumentJournalTest, AReversedDocumentIsFoundUnderTheDateItWasPostedWith)
{
    // Real postings are used here because the reversal works from what they leave behind. The
    // purchase comes first so that there is stock to sell.
    purchase("RK1", {line("P000001", "10", "5")});
    sale("CK1", {line("P000001", "2", "100")}, Money(50));
    // Taken before the reversal, so the day searched below is the one the sale was posted with,
    // whatever date the fixture uses.
    const QString when = db->scalar("select Date_Time from PJ_CK where id = 'CK1'").toString();
    ASSERT_TRUE(RedReversal::reverse(*db, "CK1", 4, {}, {}, "admin").posted);
    const QDate day = QDate::fromString(when.left(10), "yyyy-MM-dd");
    // The purchase of the same day remains, which shows that only the reversed sale left the first
    // page.
    EXPECT_TRUE(ids(DocumentJournal::posted(*db, period(day, day))) == QStringList({"RK1/2"}));
    const ResultSet back = DocumentJournal::reversed(*db, period(day, day));
    ASSERT_EQ(ids(back), QStringList({"CK1/4"}));
    // 2 x 100 = 200, less the 50 passed to sale().
    EXPECT_EQ(back.at(0, "qkje").toMoney(), Money(150));
    EXPECT_EQ(DocumentJournal::reversed(*db, period(day.addDays(1), day.addDays(40))).rowCount(), 0);
}

TEST_P(DocumentJournalTest, UnpostingRecordsShowTheUnpostedAndTheDeleted)
{
    purchase("RK1", {line("P000000", "1", "900", "SN100"), line("P000000", "1", "900", "SN200"), line("P000001", "10", "5")});
    sale("CK1", {line("P000000", "1", "1500", "SN100"), line("P000001", "2", "10")}, Money());
    // A fixed clock, so that the recorded times can be compared to the second.
    const QDateTime now(QDate(2024, 3, 6), QTime(9, 30, 0));
    ASSERT_TRUE(Sales::reversePosting(*db, "CK1", "admin", now).done);
    // A purchase return deleted, and a sheet held the ordinary way today.
    db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
            {"CT1", "P000001", Money(3), Money(5), "admin", QString(), "个", QString(), QString(), Money(1), QString(), QString(), QString(), 0});
    // The sheet takes the id CT1, under which the line of 3 at 5 was just staged; the payable of
    // 15 is that line's amount.
    Purchasing::PurchaseSheet s;
    s.id = "CT1";
    s.date = QDate(2024, 3, 5);
    s.supplierId = "00001";
    s.supplierName = "供货商1";
    s.warehouse = "仓库1";
    s.handler = "张三";
    s.settlement = "现金";
    s.operatorName = "admin";
    s.payable = s.owed = Money(15);
    ASSERT_TRUE(Purchasing::postReturn(*db, s, {}, {}).posted);
    // One minute after the un-posting, so the two records differ in time: 09:31:00 against
    // 09:30:00.
    ASSERT_TRUE(PurchaseCorrections::deleteDocument(*db, "CT1", "退错", "admin", now.addSecs(60)).done);
    // This held sheet has the same kind as the un-posted sale and falls on the day asked for, so
    // the count of 2 below proves that it is left out.
    db->execute("insert into TempSheet(id,Zt,Savezt,P_ID,sl,dj,dzl,W_Name,Provide_Name,Date_Time,Temp_SL,Temp_DateTime,dj_bz)"
                " values('T-20240306080000',4,0,'P000001',:v0,:v0,:v0,'仓库1','客户1','2024-03-06',:v0,'2024-03-06','')",
                {Money(1)});

    const QDate day(2024, 3, 6);
    const ResultSet all = DocumentJournal::unpostRecords(*db, day, day, 0, "");
    ASSERT_EQ(all.rowCount(), 2);
    for (int r = 0; r < all.rowCount(); ++r) {
        const bool sale = all.at(r, "zt").toInt() == 4;
        EXPECT_EQ(all.at(r, "sm").toString(), sale ? "销售单" : "采购退货单");
        EXPECT_EQ(all.at(r, "dj_bz").toString(), sale ? "反结帐单据:CK1" : "删除单据:CT1");
        EXPECT_EQ(all.at(r, "Temp_DateTime").toString(), sale ? "2024-03-06 09:30:00" : "2024-03-06 09:31:00");
        // Both lines of the sale: 1 x 1500 + 2 x 10.
        if (sale) EXPECT_EQ(all.at(r, "zje").toMoney(), Money(1520));
    }
    // The kind argument is again a list choice: 2 finds the purchase return, and 0 above takes
    // every kind.
    EXPECT_EQ(DocumentJournal::unpostRecords(*db, day, day, 2, "").rowCount(), 1);  // 采购退货单
    EXPECT_EQ(DocumentJournal::unpostRecords(*db, day.addDays(1), day.addDays(1), 0, "").rowCount(), 0);
    // A serial keeps only its line in the amount; the record's lines are all.
    const ResultSet bySerial = DocumentJournal::unpostRecords(*db, day, day, 0, "SN1");
    // "SN1" is only the start of SN100, so a part of a serial is enough. The deleted return has no
    // serial and drops out.
    ASSERT_EQ(bySerial.rowCount(), 1);
    EXPECT_EQ(bySerial.at(0, "zje").toMoney(), Money(1500));
    EXPECT_EQ(DocumentJournal::unpostLines(*db, bySerial.at(0, "id").toString()).rowCount(), 2);
}

TEST_P(DocumentJournalTest, ASerialsPathThroughEveryKind)
{
    // The first two steps are posted for real and the rest written as rows, so the history must
    // join both sorts of record. The transfer carries another serial with the same last four
    // digits, for the partial searches at the end.
    purchase("RK1", {line("P000000", "1", "900", "86001234")});
    sale("CK1", {line("P000000", "1", "1500", "86001234")}, Money());
    lines({{"XT1", 5, "销售退货", "P000000", "-1", "1500", "仓库1", "客户1", "2024-03-06 10:00:00", "", "86001234"},
           {"CK2", 4, "商品销售", "P000000", "1", "1400", "仓库1", "客户2", "2024-03-07 10:00:00", "", "86001234"},
           {"DB1", 7, "库存调出", "P000000", "-1", "900", "仓库1", "", "2024-03-08 10:00:00", "", "99991234"},
           {"DB1", 8, "库存调入", "P000000", "1", "900", "仓库2", "", "2024-03-08 10:00:00", "", "99991234"}});
    // The blanks around the serial must be trimmed, or nothing would match.
    const ResultSet one = DocumentJournal::serialHistory(*db, " 86001234 ");
    ASSERT_EQ(one.rowCount(), 4);
    Money sum;
    QStringList qty;
    for (int r = 0; r < one.rowCount(); ++r) {
        qty << one.at(r, "sl").toMoney().toString();
        sum += one.at(r, "sl").toMoney();
    }
    // Unlike ids(), this checks the order of the rows: purchase, sale, return, second sale.
    EXPECT_EQ(qty, QStringList({"1", "1", "-1", "1"}));
    // Quantities keep their stored sign, and a sale is stored as +1 just like a purchase. The sum
    // 1 + 1 - 1 + 1 = 2 is therefore not the stock on hand.
    EXPECT_EQ(sum, Money(2));
    EXPECT_EQ(one.at(1, "zje").toMoney(), Money(1500));
    EXPECT_EQ(DocumentJournal::serialHistory(*db, "9999").rowCount(), 2);
    // The shared ending finds both serials: four rows of the first and two of the transfer.
    EXPECT_EQ(DocumentJournal::serialHistory(*db, "1234").rowCount(), 6);
}
