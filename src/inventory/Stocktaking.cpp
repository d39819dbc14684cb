/*
 * Fills StockPD with the rows of a count sheet and later corrects the warehouse's stock to them. A
 * sheet begins with newSheet(), which gives the header that the adding functions (goods picker,
 * barcode, whole warehouse, workbook) write onto their rows through the shared column list
 * kInsert. Counts and header values can then be changed with further updates. prepare() and post()
 * both read the open rows through postingRows() and judge them in prepareRows(), so the question
 * shown and the final check follow the same rules. post() does that check again under the stock
 * locks, then writes stock, movements and the posted mark in one unit of work.
 */
#include "Stocktaking.h"

#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "db/ProcedureCalls.h"
#include "db/ProcSupport.h"
#include "db/StockBatches.h"
#include "kit/SheetImport.h"
#include "kit/SheetLines.h"
#include "session/Rights.h"

#include <QHash>
#include <map>

namespace Stocktaking {

namespace {

const QString kRootCategory = QStringLiteral("00000001");

// The columns every way of adding a row writes, in this order.
const QString kInsert = QStringLiteral(
    "insert into StockPD(pd_id, W_Name, Date_Time, P_ID, P_Name, P_Type, P_Unit, Part_SL, Part_CB, PD_SL, PDZT,"
    " Personnel_Name, T_P_Unit, T_P_Tm, Unit_Connec, P_Costing, Chain_ID) ");

// One row as the posting reads it.
struct Row {
    int64_t id = 0;
    QString goods, name, lineUnit, unit, barcode;
    // count is in the line's unit and factor says how many base units one of them holds, so count
    // * factor is the figure compared with Stock.Part_SL. cost is taken per line unit too: post()
    // divides it by factor before it opens a stock row.
    Money cost, count, factor;
};

// Gives the rows not yet posted; a null PDZT counts as open. The order by id matters, because both
// serialRefusal() and the loop in post() let the later row of a goods decide.
std::vector<Row> postingRows(DbConnection& db, const Header& h)
{
    const ResultSet rs = db.select(
        QStringLiteral("select id, P_ID, P_Name, T_P_Unit, P_Unit, T_P_Tm, Part_CB, PD_SL, Unit_Connec from StockPD"
                       " where W_Name = :v0 and pd_id = :v1 and coalesce(PDZT,0) = 0 order by id"),
        {h.warehouse, h.number});
    std::vector<Row> out;
    out.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        Row row;
        row.id = rs.at(r, 0).toInt();
        row.goods = rs.at(r, 1).toString();
        row.name = rs.at(r, 2).toString();
        row.lineUnit = rs.at(r, 3).toString();
        row.unit = rs.at(r, 4).toString();
        row.barcode = rs.at(r, 5).toString();
        row.cost = rs.at(r, 6).toMoney();
        row.count = rs.at(r, 7).toMoney();
        // A row counted in another unit than the base unit counts Unit_Connec base units.
        row.factor = row.lineUnit.compare(row.unit, Qt::CaseInsensitive) != 0 ? rs.at(r, 8).toMoney() : Money(1);
        out.push_back(std::move(row));
    }
    return out;
}

// The serials still in stock of each goods whose final count is below them.
QString serialRefusal(DbConnection& db, const Header& h, const std::vector<Row>& rows)
{
    // Assigning instead of adding is what makes the later row win: rows of 5 and then 3 for one
    // goods leave 3, not 8. The key is case-folded so that two spellings of a code meet in one
    // entry, while the code as typed is kept for the message.
    std::map<QString, std::pair<QString, Money>> finalCount;  // folded code -> (code, base count); the later row wins
    for (const Row& r : rows) finalCount[r.goods.toCaseFolded()] = {r.goods, r.count * r.factor};
    // The serials in stock of the sheet's goods, in one read.
    std::map<QString, Money> inStock;  // folded code -> serials
    // The inner select also finds goods of rows already posted. That does no harm, since the loop
    // below walks finalCount, which holds the goods of the rows passed in.
    const ResultSet rs = db.select(QStringLiteral("select P_ID, mvalue(sum(T_SL)) from StockChange where W_Name = :v0"
                                                  " and P_ID in (select P_ID from StockPD where pd_id = :v1 and W_Name = :v0)"
                                                  " and coalesce(ch,'') <> '' and ")
                                       + StockBatches::inStockSql() + QStringLiteral(" group by P_ID"),
                                   {h.warehouse, h.number});
    // Added up, not assigned, because the query may return codes that differ in case as separate
    // groups and they share one folded key.
    for (int r = 0; r < rs.rowCount(); ++r) inStock[rs.at(r, 0).toString().toCaseFolded()] += rs.at(r, 1).toMoney();
    QString list;
    for (const auto& [key, v] : finalCount) {
        const auto found = inStock.find(key);
        // A goods without serials in stock stands at 0 here. With 3 serials a count of 3 passes
        // and a count of 2 is refused; with none, a final count below zero is refused as well.
        const Money serials = found == inStock.end() ? Money() : found->second;
        if (serials > v.second)
            list += QStringLiteral("商品编码：") + v.first + QStringLiteral("  在库串号：") + serials.toString() + QStringLiteral("  盘点数量：")
                    + v.second.toString() + QStringLiteral("\r");
    }
    if (list.isEmpty()) return {};
    return QStringLiteral("下列商品有串号库存，请先报损缺少的串号：") + QStringLiteral("\r") + list;
}

// The rows come in as an argument so that post() checks the very rows it is about to write. The
// checks run from header to rows to serials and stop at the first refusal; the confirming question
// is added after all of them have passed.
Posting::Preparation prepareRows(DbConnection& db, const Sheet& s, const std::vector<Row>& rows)
{
    Posting::Preparation p;
    Posting::Focus focus = Posting::Focus::None;
    const QString header = saveRefusal(db, s.header, s.handler, &focus);
    if (!header.isEmpty()) {
        p.refuse(header, focus);
        return p;
    }
    // saveRefusal() is content with rows in any state, so this is the check that stops a sheet
    // whose rows have all been posted already.
    if (rows.empty()) {
        p.refuse(QStringLiteral("请选择要盘点的商品信息！"), Posting::Focus::Grid);
        return p;
    }
    const QString serials = serialRefusal(db, s.header, rows);
    if (!serials.isEmpty()) {
        p.refuse(serials, Posting::Focus::Grid);
        return p;
    }
    p.questions << QStringLiteral("是否确认要修正库存?\r建议修正库存前先备份数据库！\r修正库存后系统会自动产生报损报溢单，可以到报损报溢查询中查看。");
    return p;
}

// Builds the named values for the movement procedure. baseDiff keeps its sign, negative for a
// shortfall; Unit_SL carries it in base units and Sl in the line's unit, while T_SL is filled for
// a surplus and zero for a shortfall. KC_sl is the stock after the correction.
NamedParams movement(const Sheet& s, const Row& r, const QString& id, bool surplus, Money baseDiff, Money baseCount, const QString& dateTime)
{
    // With 12 pieces to a box, a book stock of 72 and 5 boxes counted, baseCount is 60, baseDiff
    // is -12 and sl is -1 box. A factor of 1 needs no division, and a factor of 0 must not reach
    // it.
    const Money sl = r.factor == Money(1) || r.factor.isZero() ? baseDiff : baseDiff / r.factor;
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("Zt"), surplus ? 10 : 9},
        {QStringLiteral("Ztsm"), surplus ? QStringLiteral("盘点报溢") : QStringLiteral("盘点报损")},
        {QStringLiteral("P_ID"), r.goods},
        {QStringLiteral("Dj"), r.cost},
        {QStringLiteral("Sl"), sl},
        {QStringLiteral("Cb"), r.cost},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), s.operatorName},
        {QStringLiteral("W_Name"), s.header.warehouse},
        {QStringLiteral("DW_Name"), QString()},
        {QStringLiteral("bz"), s.note},
        {QStringLiteral("Settlement"), QString()},
        {QStringLiteral("DW_ID"), QString()},
        {QStringLiteral("Personnel_Name"), s.handler},
        {QStringLiteral("KC_sl"), baseCount},
        {QStringLiteral("InvoiceNO"), QString()},
        {QStringLiteral("T_P_Unit"), r.lineUnit},
        {QStringLiteral("T_P_Tm"), r.barcode},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), surplus ? baseDiff : Money()},
        {QStringLiteral("Unit_SL"), baseDiff},
        {QStringLiteral("Chain_ID"), s.chainId},
        {QStringLiteral("T_DJ"), r.cost},
        {QStringLiteral("tcje"), Money()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("ch"), QString()},
        {QStringLiteral("ys"), QString()},
        {QStringLiteral("pz"), QString()},
    };
}

// The stamped number of `now`, or of the next free second, taken for the
// rest of the unit of work: a number another counter took first moves on.
QString takeStamped(DbConnection& db, DocumentNumbers::Stamped kind, const QDateTime& now)
{
    QDateTime t = now;
    // The limit of 1000 tries keeps a run of taken numbers from looping for ever; after it the
    // posting fails with the error below.
    for (int i = 0; i < 1000; ++i) {
        const QString id = DocumentNumbers::nextStamped(db, kind, t);
        try {
            DocumentNumbers::checkFree(db, id);
            return id;
        } catch (const DbError& e) {
            // checkFree() reports a taken number as a DbError like any other, so its text is what
            // tells the two apart. Any other database error has to go on to the caller, or a real
            // failure would be retried as if it were a collision.
            if (QString::fromUtf8(e.what()) != DocumentNumbers::numberTakenText(id)) throw;
            // Continues from the stamp inside the refused number and not from t, since
            // nextStamped() may already have moved past t. mid(2) drops the two-character prefix;
            // a stamp ending in 235959 goes on to 000000 of the next day.
            t = QDateTime::fromString(id.mid(2), QStringLiteral("yyyyMMddhhmmss")).addSecs(1);
        }
    }
    throw DbError(QStringLiteral("无法生成单据号"));
}

QString dateOf(const QDateTime& t) { return t.date().toString(QStringLiteral("yyyy-MM-dd")); }

// Appends conditions to a statement that must already have its where clause, as each piece starts
// with "and". Placeholder numbers are taken from p.size(), so each value has to be pushed right
// after its text is added, or the later ones would bind to the wrong value.
void addSheetFilter(QString& sql, Params& p, const SheetFilter& f)
{
    if (!f.warehouse.isEmpty()) {
        sql += QStringLiteral(" and W_Name = :v%1").arg(p.size());
        p.push_back(f.warehouse);
    }
    if (!f.operatorName.isEmpty()) {
        sql += QStringLiteral(" and U_Name = :v%1").arg(p.size());
        p.push_back(f.operatorName);
    }
    if (f.from.isValid() && f.to.isValid()) {
        // A half-open range: from the 1st to the 3rd becomes ">= the 1st and < the 4th", which
        // keeps values of the last day even if they carry a time. With one of the two dates
        // invalid no date condition is set.
        sql += QStringLiteral(" and Date_Time >= :v%1 and Date_Time < :v%2").arg(p.size()).arg(p.size() + 1);
        p.push_back(f.from.toString(QStringLiteral("yyyy-MM-dd")));
        p.push_back(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Unlike the others this condition has no empty case that leaves it out: the branch is
    // compared in every query, with a null Chain_ID read as ''.
    sql += QStringLiteral(" and coalesce(Chain_ID,'') = :v%1").arg(p.size());
    p.push_back(f.chainId);
}

// yk_sl and yk_je compare the count with the book quantity stored on the row when it was added.
// The movement post() writes is measured against the stock at posting time, so the two can differ.
// Shared by rows() and history().
const QString kRowColumns = QStringLiteral(
    "id, P_ID, P_Name, Part_SL, Part_CB, mmul(Part_SL, Part_CB) as Part_zje, PD_SL, PDZT, P_Unit, P_Type, Date_Time, U_Name,"
    " mvalue(PD_SL - Part_SL) as yk_sl, mmul(PD_SL - Part_SL, Part_CB) as yk_je, T_P_Unit, T_P_Tm, Unit_Connec, P_Costing");

}  // namespace

Header newSheet(DbConnection& db, const QString& warehouse, const QDateTime& now)
{
    return {warehouse, dateOf(now), DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::Stocktake, now)};
}

ResultSet rows(DbConnection& db, const Header& h)
{
    return db.select(QStringLiteral("select ") + kRowColumns + QStringLiteral(" from StockPD where W_Name = :v0 and pd_id = :v1 order by id"),
                     {h.warehouse, h.number});
}

// Copies the staged lines of both tables and deletes them in one unit of work, so a failure can't
// leave lines both staged and added, which would double them on the next call.
int addPicked(DbConnection& db, const Header& h, const QString& chainId)
{
    int n = 0;
    asUnit(db, [&] {
        // A table name can't be a bound value, so it comes from this fixed list. T_Table1 goes
        // first; a goods staged in both tables therefore gets its T_Table row later, and that row
        // decides at posting.
        for (const char* table : {"T_Table1", "T_Table"}) {
            // The left join lets in goods that have no stock row in the warehouse, with book
            // quantity 0. The cost is the line's own price, else the stock cost, else 0.
            n += db.execute(kInsert + QStringLiteral(
                                          "select :v0, :v1, :v2, b.P_ID, b.P_Name, b.P_Type, b.P_Unit, coalesce(s.Part_SL,0),"
                                          " coalesce(t.dj, s.Part_CB, 0), coalesce(t.sl,0), 0, '', coalesce(t.T_P_Unit, b.P_Unit),"
                                          " coalesce(t.T_P_Tm,''), b.Unit_Connec, b.P_Costing, :v3 from ")
                                + QString::fromLatin1(table)
                                + QStringLiteral(" t join PartBasic b on b.P_ID = t.P_ID left join Stock s on s.P_ID = t.P_ID and s.W_Name = :v1"
                                                 " where t.id = :v0 order by t.Auto_ID"),
                            {h.number, h.warehouse, h.date, chainId});
            db.execute(QStringLiteral("delete from ") + QString::fromLatin1(table) + QStringLiteral(" where id = :v0"), {h.number});
        }
    });
    return n;
}

std::optional<Money> bookOfBarcode(DbConnection& db, const QString& warehouse, const QString& barcode)
{
    const ResultSet rs = db.select(QStringLiteral("select s.Part_SL from Stock s join PartBasic b on b.P_ID = s.P_ID"
                                                  " where b.P_Tm = :v0 and s.W_Name = :v1 limit 1"),
                                   {barcode, warehouse});
    // No stock row and a stock row of 0 are different answers: the first gives nullopt, the second
    // a value of 0.
    if (rs.isEmpty()) return std::nullopt;
    return rs.at(0, 0).toMoney();
}

// The row is written with the goods' base unit as its line unit, so postingRows() gives it a
// factor of 1 and the typed count is in base units. The inner join on Stock adds nothing for goods
// without a stock row in this warehouse, which is what false reports.
bool addByBarcode(DbConnection& db, const Header& h, const QString& barcode, Money count, const QString& chainId)
{
    return db.execute(kInsert + QStringLiteral(
                                    "select :v0, :v1, :v2, b.P_ID, b.P_Name, b.P_Type, b.P_Unit, s.Part_SL, s.Part_CB, :v3, 0, '', b.P_Unit,"
                                    " b.P_Tm, b.Unit_Connec, b.P_Costing, :v4 from Stock s join PartBasic b on b.P_ID = s.P_ID"
                                    " where b.P_Tm = :v5 and s.W_Name = :v1 limit 1"),
                      {h.number, h.warehouse, h.date, count, chainId, barcode})
           > 0;
}

// The order is part of the interface, since quantityOp and costOp are positions in this list. The
// texts also go into the SQL as they stand, so an entry must be a valid SQL comparison.
const QStringList& comparisons()
{
    static const QStringList c{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                               QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<=")};
    return c;
}

// The parts follow each other without a separator. A quantityOp of 1 gives "库存数量>" and then the
// quantity; a negative index leaves its part out.
QString rangeText(const QString& categoryName, const NewConditions& c)
{
    QString t = QStringLiteral("商品类型：") + categoryName;
    if (c.quantityOp >= 0) t += QStringLiteral("库存数量") + comparisons().value(c.quantityOp) + c.quantity.format(2);
    if (c.costOp >= 0) t += QStringLiteral("库存金额") + comparisons().value(c.costOp) + c.cost.format(2);
    return t;
}

// Takes the book quantity as the count, so a row nobody edits records no difference. It still
// fixes that figure: if a row is made at 10 and 2 are sold before posting, a count left at 10 is
// posted as a surplus of 2.
int addWarehouseGoods(DbConnection& db, const Header& h, const NewConditions& c, const QString& chainId)
{
    QString sql = kInsert + QStringLiteral(
                                "select :v0, :v1, :v2, b.P_ID, b.P_Name, b.P_Type, b.P_Unit, s.Part_SL, s.Part_CB, s.Part_SL, 0, '', b.P_Unit,"
                                " b.P_Tm, b.Unit_Connec, b.P_Costing, :v3 from Stock s join PartBasic b on b.P_ID = s.P_ID where s.W_Name = :v1");
    // These are :v0 to :v3 of the text above. The conditions that follow take their numbers from
    // p.size() and so start at :v4; a value added here needs its placeholder in that text.
    Params p{h.number, h.warehouse, h.date, chainId};
    if (!c.text.trimmed().isEmpty())
        proc::addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")},
                          c.text);
    // Compared for equality, so goods filed under another code, a subcategory's for instance, are
    // not included.
    if (!c.category.isEmpty() && c.category != kRootCategory) {
        sql += QStringLiteral(" and b.P_Specifications = :v%1").arg(p.size());
        p.push_back(c.category);
    }
    // The operator is one of the fixed six; the value is bound.
    const auto compare = [&](const char* column, int op, Money v) {
        // An index outside the list, the default -1 among them, sets no condition. The check also
        // guards the list access in the next statement.
        if (op < 0 || op >= comparisons().size()) return;
        sql += QStringLiteral(" and ") + QString::fromLatin1(column) + QLatin1Char(' ') + comparisons()[op] + QStringLiteral(" :v%1").arg(p.size());
        p.push_back(v);
    };
    compare("s.Part_SL", c.quantityOp, c.quantity);
    compare("s.Part_CB", c.costOp, c.cost);
    return db.execute(sql + QStringLiteral(" order by s.P_ID"), p);
}

// The PDZT condition keeps a posted row at the count its movement was made from. For such a row
// the update changes nothing and reports nothing.
void setCount(DbConnection& db, int64_t rowId, Money count)
{
    db.execute(QStringLiteral("update StockPD set PD_SL = :v0 where id = :v1 and coalesce(PDZT,0) = 0"), {count, rowId});
}

void removeRow(DbConnection& db, int64_t rowId) { db.execute(QStringLiteral("delete from StockPD where id = :v0"), {rowId}); }

// kInsert writes neither U_Name, PD_FW nor PD_BZ, and leaves Personnel_Name blank. Rows added
// after a save therefore need another one to carry the same header as the rest.
void save(DbConnection& db, const QString& number, const HeaderValues& v)
{
    db.execute(QStringLiteral("update StockPD set Personnel_Name = :v0, PD_FW = :v1, PD_BZ = :v2, U_Name = :v3, Chain_ID = :v4 where pd_id = :v5"),
               {v.handler, v.range, v.note, v.operatorName, v.chainId, number});
}

void saveOnClose(DbConnection& db, const QString& number, const QString& handler, const QString& range, const QString& note)
{
    db.execute(QStringLiteral("update StockPD set Personnel_Name = :v0, PD_FW = :v1, PD_BZ = :v2 where pd_id = :v3"),
               {handler, range, note, number});
}

void remove(DbConnection& db, const QString& number) { db.execute(QStringLiteral("delete from StockPD where pd_id = :v0"), {number}); }

// focus may be null and is set for the handler and the missing rows; the two checks before them
// leave it as it was. The row check looks at the database, not at the screen, and accepts rows in
// any state.
QString saveRefusal(DbConnection& db, const Header& h, const QString& handler, Posting::Focus* focus)
{
    if (h.warehouse.isEmpty()) return QStringLiteral("盘点仓库不能为空，请先新建盘点单！");
    if (h.number.isEmpty()) return QStringLiteral("请先新建盘点单！");
    if (handler.trimmed().isEmpty()) {
        if (focus) *focus = Posting::Focus::Handler;
        return QStringLiteral("请选择经办人！");
    }
    if (db.scalar(QStringLiteral("select 1 from StockPD where W_Name = :v0 and pd_id = :v1 limit 1"), {h.warehouse, h.number}).isNull()) {
        if (focus) *focus = Posting::Focus::Grid;
        return QStringLiteral("请选择要盘点的商品信息！");
    }
    return {};
}

ResultSet openSheets(DbConnection& db, const SheetFilter& f)
{
    // distinct covers all five columns, so a sheet gives one line as long as its rows agree on
    // them. If one row has a handler and another has none, the same number is listed twice.
    QString sql = QStringLiteral("select distinct pd_id as PD_ID, Date_Time, W_Name, U_Name, Personnel_Name from StockPD where coalesce(PDZT,0) = 0");
    Params p;
    addSheetFilter(sql, p, f);
    return db.select(sql + QStringLiteral(" order by pd_id"), p);
}

ResultSet history(DbConnection& db, const SheetFilter& f)
{
    QString sql = QStringLiteral("select pd_id as PD_ID, ") + kRowColumns + QStringLiteral(", W_Name from StockPD where coalesce(PDZT,0) <> 0");
    Params p;
    addSheetFilter(sql, p, f);
    return db.select(sql + QStringLiteral(" order by pd_id, id"), p);
}

namespace {
// The order is relied on in countTitles(), where at[0] is the code and at[1] the quantity.
const QStringList& countCaptions()
{
    static const QStringList c{QStringLiteral("商品编码"), QStringLiteral("数量")};
    return c;
}
}  // namespace

QStringList countTitles(const QString& path, int* codeColumn, int* quantityColumn)
{
    const SheetImport::Workbook book = SheetImport::open(path, countCaptions());
    const std::vector<int> at = SheetImport::mapByTitle(book.titles, countCaptions());
    if (codeColumn) *codeColumn = at[0];
    if (quantityColumn) *quantityColumn = at[1];
    return book.titles;
}

// Each data row is an insert of its own and no unit of work is opened here, so rows that succeed
// stay when others fail. A second import of the same workbook adds its rows again; at posting the
// later ones win.
CountImport importCounts(DbConnection& db, const Header& h, const QString& path, int codeColumn, int quantityColumn, const QString& chainId,
                         const QString& useName)
{
    CountImport out;
    const SheetImport::Workbook book = SheetImport::open(path, countCaptions());
    const QString quantityTitle = book.titles.value(quantityColumn - 1);
    // last starts at the title row, so a workbook without any data row still gives rowsBeyond() a
    // proper place to count from.
    int read = 0, last = book.titleRow;
    for (int r = book.titleRow + 1; r < book.sheet.rowCount() && r < SheetImport::kLastRow; ++r) {
        const QString code = book.sheet.cell(r, codeColumn - 1).trimmed();
        // The first row without a code ends the counts.
        if (code.isEmpty()) break;
        ++read;
        last = r;
        // Sheet rows and cells count from 0 here, while numberCell() gets r + 1 and the 1-based
        // column: index 4 is passed as row 5. Its refusal becomes the reason logged for the row,
        // and the insert is then skipped.
        const SheetImport::NumberCell n =
            SheetImport::numberCell(book.sheet.cell(r, quantityColumn - 1).trimmed(), r + 1, quantityColumn, quantityTitle, Money::fromUnits(-999999999),
                                    Money::fromUnits(999999999));
        QString why = n.refusal;
        if (why.isEmpty()) {
            try {
                // A quantity cell that is not given is written as a count of 0, which at posting
                // takes the stock of that goods down to 0.
                const int added = db.execute(
                    kInsert + QStringLiteral("select :v0, :v1, :v2, b.P_ID, b.P_Name, b.P_Type, b.P_Unit, s.Part_SL, s.Part_CB, :v3, 0, '', b.P_Unit,"
                                             " b.P_Tm, b.Unit_Connec, b.P_Costing, :v4 from Stock s join PartBasic b on b.P_ID = s.P_ID"
                                             " where s.P_ID = :v5 and s.W_Name = :v1"),
                    {h.number, h.warehouse, h.date, n.given ? n.value : Money(), chainId, code});
                // The statement inserts from a join, so a code without a match is no error but
                // simply adds no row; the count has to be looked at to report it.
                if (added == 0) why = QStringLiteral("商品在盘点仓库中没有库存");
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            }
        }
        if (why.isEmpty()) {
            out.lines << QStringLiteral("导入商品：") + code + QStringLiteral("成功");
            ++out.imported;
        } else {
            out.lines << QStringLiteral("导入商品：") + code + QStringLiteral("失败，失败原因：") + why;
            ++out.failed;
        }
    }
    out.lines << QStringLiteral("导入商品完成；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    out.lines << SheetImport::countsLine(read, out.imported, out.failed, SheetImport::rowsBeyond(book.sheet, last));
    out.useLog = QStringLiteral("导入盘点商品；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    SheetImport::writeUseLog(db, useName, out.useLog);
    return out;
}

Posting::Preparation prepare(DbConnection& db, const Sheet& s) { return prepareRows(db, s, postingRows(db, s.header)); }

// Checks first without locks, so a refusal or an open question returns before anything is written,
// then repeats the check inside the unit of work. Errors of the first part are turned into the
// result here; those of the second are left to Posting::run().
Posting::PostResult post(DbConnection& db, const Sheet& s, const Posting::Answers& answers)
{
    Posting::PostResult result;
    std::vector<Row> lines;
    QString bs, by;
    try {
        if (!Rights::postingAllowed(db, s.operatorName, Rights::Kc, 5, result)) return result;
        lines = postingRows(db, s.header);
        if (!result.accept(prepareRows(db, s, lines), answers)) return result;
    } catch (const std::exception& e) {
        Posting::failed(result, e);
        return result;
    }
    // The movements carry the sheet's date with the clock time of now. A sheet dated yesterday and
    // posted today is booked under yesterday, while its damage and overage numbers are stamped
    // from now.
    const QString dateTime = s.header.date + QLatin1Char(' ') + s.now.toString(QStringLiteral("hh:mm:ss"));
    const bool done = Posting::run(db, result, [&] {
        // Both live outside the body, so they are emptied at its start; a number from an earlier
        // run of it must not be used again.
        bs.clear();
        by.clear();
        std::vector<Posting::StockKey> keys;
        for (const Row& r : lines) keys.push_back({r.goods, s.header.warehouse});
        // The locks must come before the rows and the stock are read again, as the differences
        // below hold only while nobody else changes those stock rows.
        Posting::lockStock(db, keys);
        // The rows as they stand now: none posted or removed since the preparation.
        lines = postingRows(db, s.header);
        // Another user may have changed counts or sold serials since the first check, so the
        // re-read rows are judged again with the answers already given.
        Posting::recheck(prepareRows(db, s, lines), answers);
        for (const Row& r : lines) {
            const Money baseCount = r.count * r.factor;
            // Read inside the loop on purpose, so a second row of the same goods sees what the
            // first one wrote. With a stock of 10 and rows of 7 and 9, the first posts -3 and the
            // second +2; the stock ends at 9 and the movements add up to -1.
            const Posting::StockRow stock = Posting::stockRow(db, r.goods, s.header.warehouse);
            const Money diff = baseCount - stock.sl;
            if (!diff.isZero()) {
                // A new stock row needs a cost per base unit: a box at 120 holding 12 pieces gives
                // 10. For an existing row just the quantity is set and its cost stays.
                if (!stock.exists)
                    db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"),
                           {s.header.warehouse, r.goods, baseCount, r.factor.isZero() ? Money() : r.cost / r.factor});
                else
                    db.execute(QStringLiteral("update Stock set Part_SL = :v0 where P_ID = :v1 and W_Name = :v2"),
                               {baseCount, r.goods, s.header.warehouse});
                // number refers to bs or by, so the assignment below is kept for the following
                // rows. Each direction takes one number for the whole sheet, and takes it at its
                // first difference; a sheet without shortfalls uses no damage number.
                QString& number = diff < Money() ? bs : by;
                if (number.isEmpty())
                    number = takeStamped(db, diff < Money() ? DocumentNumbers::Stamped::StocktakeDamage : DocumentNumbers::Stamped::StocktakeOverage,
                                         s.now);
                // The movement procedure takes a shortfall out of the batches
                // without serial, oldest first; a surplus is a batch of its own.
                db.run(ProcedureCalls::insertStockSP(), {}, movement(s, r, number, diff > Money(), diff, baseCount, dateTime));
            }
            // Also done for a row without a difference. It has no movement, but it must leave the
            // open rows or the sheet would stay in openSheets().
            db.execute(QStringLiteral("update StockPD set PDZT = 1, U_Name = :v0 where id = :v1"), {s.operatorName, r.id});
        }
    });
    if (!done) return result;
    result.posted = true;
    QStringList numbers;
    // The damage number comes first. When every count matched the stock, the sheet is posted and
    // the number is empty.
    if (!bs.isEmpty()) numbers << bs;
    if (!by.isEmpty()) numbers << by;
    result.number = numbers.join(QLatin1Char(','));
    return result;
}

}  // namespace Stocktaking
