/*
 * Turns the rows of a customer sheet into saved customers. A ColMap, indexed by Field, links the
 * two: autoMap() proposes it from the sheet's titles, check() refuses it without a code column,
 * and run() reads each data row through it. Rows are saved one by one, so a failed row adds a line
 * and a count to the outcome while the others still go in.
 */
#include "CustomerImport.h"

#include "core/Money.h"
#include "customers/Customers.h"

#include <algorithm>

namespace CustomerImport {

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const char* const kRootType = "00000001";
}  // namespace

const QStringList& fieldCaptions()
{
    // The order must match the Field values, since autoMap() copies the matches by position into a
    // map indexed by Field.
    static const QStringList c{S("客户编号"), S("客户名称"), S("客户类型"), S("联系人"), S("联系电话"),
                               S("联系地址"), S("备注"),     S("期初金额"), S("业务员")};
    return c;
}

SheetImport::Workbook open(const QString& path) { return SheetImport::open(path, fieldCaptions()); }

ColMap autoMap(const QStringList& titles)
{
    ColMap map{};
    const std::vector<int> m = SheetImport::mapByTitle(titles, fieldCaptions());
    std::copy(m.begin(), m.end(), map.begin());
    return map;
}

SheetImport::Rows dataRows(const SheetImport::Workbook& book) { return SheetImport::dataRows(book); }

// Columns count from 1 in the map, so zero or less means that none is chosen.
QString check(const ColMap& map) { return map[Code] <= 0 ? S("请选客户编号对应字段！") : QString(); }

Outcome run(DbConnection& db, const SheetImport::Workbook& book, const ColMap& map, const QString& useName, const QDateTime& now)
{
    Outcome out;
    out.lines << S("开始导入数据");
    const SheetImport::Rows data = SheetImport::dataRows(book);
    for (int r : data.rows) {
        // A map entry of 3 reads cell column 2; an unmapped field gives a null text.
        auto text = [&](Field f) { return map[f] > 0 ? book.sheet.cell(r, map[f] - 1) : QString(); };
        Customers::CustomerRecord c;
        c.id = text(Code).trimmed();
        c.name = text(Name);
        c.linkman = text(Linkman);
        c.tel = text(Tel);
        c.address = text(Address);
        c.note = text(Note);
        c.salesman = text(Salesman);
        c.type = S(kRootType);
        // An opening that does not read as a number counts as not given.
        c.openingGiven = map[Opening] > 0 && Money::tryParse(text(Opening).trimmed(), c.opening, false);
        if (!c.openingGiven) c.opening = Money();
        c.openingNote = S("期初建账(导入)");
        QString error = SheetImport::rowProblem(book, r, std::vector<int>(map.begin(), map.end()));
        // Rows count from 0 here, so r = 4 is reported as row 5.
        if (error.isEmpty() && c.id.isEmpty()) error = S("第%1行的客户编号为空").arg(r + 1);
        if (error.isEmpty()) try {
            if (map[Type] > 0) {
                const Value t = db.scalar(S("select Child_Num from Customer_Type where NoteName = :v0 order by ID LIMIT 1"),
                                          {text(Type).trimmed()});
                // An unknown type name is no error: the customer keeps the root type set above.
                if (!t.isNull() && !t.toString().isEmpty()) c.type = t.toString();
            }
            c.typeName = c.type;
            const Customers::SaveOutcome saved = Customers::saveCustomer(db, c, true, false, QString(), useName, now);
            if (!saved.saved) error = saved.refusal.isEmpty() ? saved.error : saved.refusal;
        } catch (const std::exception& e) {
            // Caught within the loop, so an exception fails this row only and the next rows are
            // still tried.
            error = QString::fromUtf8(e.what());
        }
        if (error.isEmpty()) {
            out.lines << S("导入客户：") + c.name + S("成功");
            ++out.imported;
        } else {
            out.lines << S("导入客户：") + c.name + S("失败，失败原因：") + error;
            ++out.failed;
        }
    }
    out.blank = data.blank;
    if (data.blank > 0) out.lines << SheetImport::blankRowsLine(data.blank);
    out.lines << S("导入客户完成；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    out.useLog = S("导入客户；导入成功%1个，导入失败%2个").arg(out.imported).arg(out.failed);
    SheetImport::writeUseLog(db, useName, out.useLog);
    return out;
}

}  // namespace CustomerImport
