/*
 * Edits, adds and removes document lines in T_Table and the staged ones in T_Table1. Single-line
 * edits of price, quantity and discount first read the line, then ask the refusal functions, which
 * return a message or an empty string when the value is allowed, and only then update. Lines that
 * isSerialLine() accepts have their quantity held at 1 or -1. Scanned and returned serials are
 * looked up first and then inserted as new lines through one shared procedure call.
 */
#include "SheetLines.h"

#include "core/Convert.h"
#include "db/ProcedureCalls.h"

// QStringLiteral builds its data at compile time, so S() takes string literals only, not
// variables.
#define S(x) QStringLiteral(x)

namespace SheetLines {

namespace {

// Table and column names are the program's own, never typed text.
QString tableName(Table t) { return t == Table::Sheet ? S("T_Table") : S("T_Table1"); }

// SQL identifiers cannot be bound as parameters, so setLineValue() joins these names into its
// statement. A Field value without a case here would give an empty name and an invalid update.
QString columnName(Field f)
{
    switch (f) {
    case Field::Price: return S("dj");
    case Field::Quantity: return S("sl");
    case Field::Discount: return S("dzl");
    }
    return QString();
}

}  // namespace

// The rate is a factor, with 0 and 1 both allowed: 0.9 passes, while 90 is refused as greater than
// 1.
QString discountRefusal(Money rate)
{
    if (rate > Money(1)) return S("折扣率不能大于1！");
    if (rate < Money()) return S("折扣率不能小于0！");
    return QString();
}

// A negative quantity is allowed only on a line that is already negative: -3 is refused where the
// line holds 2 and accepted where it holds -1. A negative price is refused whatever the current
// value, and discounts are left to discountRefusal().
QString negativeRefusal(Field field, Money value, Money current)
{
    if (value >= Money()) return QString();
    if (field == Field::Price) return S("单价不能小于0！");
    if (field == Field::Quantity && current >= Money()) return S("数量不能小于0！");
    return QString();
}

Money serialQuantity(bool returnedSide) { return returnedSide ? Money(-1) : Money(1); }

Money wholePart(Money quantity) { return Money::fromUnits(quantity.raw() / Money::Scale); }

// How many base units one line unit stands for. The factor applies only when the line uses the
// auxiliary unit and the factor is at least 1, so a factor of 0 cannot wipe out a quantity. With a
// factor of 12, baseQuantity() makes 24 of 2 auxiliary units and leaves 2 base units at 2.
Money unitFactor(const QString& lineUnit, const QString& auxUnit, Money unitConnec)
{
    if (!auxUnit.trimmed().isEmpty() && lineUnit.trimmed() == auxUnit.trimmed() && unitConnec >= Money(1)) return unitConnec;
    return Money(1);
}

Money baseQuantity(Money quantity, const QString& lineUnit, const QString& auxUnit, Money unitConnec)
{
    return quantity * unitFactor(lineUnit, auxUnit, unitConnec);
}

EditResult setLineValue(DbConnection& db, Table table, int64_t autoId, Field field, Money value)
{
    // ch decides whether the quantity is locked, and the stored sl is the current value that
    // negativeRefusal() compares with.
    const ResultSet line = db.select(S("select ch, sl from ") + tableName(table) + S(" where Auto_ID = :v0"), {autoId});
    if (line.rowCount() == 0) return {EditOutcome::NoLine, QString()};
    // Only the quantity of a serial line is fixed; its price and discount can still be edited.
    if (field == Field::Quantity && isSerialLine(line.at(0, 0).toString())) return {EditOutcome::ReadOnly, QString()};
    const QString refusal = field == Field::Discount ? discountRefusal(value) : negativeRefusal(field, value, line.at(0, 1).toMoney());
    if (!refusal.isEmpty()) return {EditOutcome::Refused, refusal};
    db.execute(S("update ") + tableName(table) + S(" set ") + columnName(field) + S(" = :v0 where Auto_ID = :v1"),
               {value, autoId});
    return {};
}

EditResult editLine(DbConnection& db, Table table, int64_t autoId, Field field, const QString& typed)
{
    // Empty text gives 0; text that is no number throws (the grid's number
    // editor lets none through).
    return setLineValue(db, table, autoId, field, TDMConv::VariantToFloat(Value(typed.trimmed())));
}

// Writes all editable values of a T_Table line in one update, so a refusal of any of them leaves
// the line untouched. The discount is checked first because that needs nothing from the database.
EditResult writeBack(DbConnection& db, int64_t autoId, const LineValues& v)
{
    QString refusal = discountRefusal(v.dzl);
    if (!refusal.isEmpty()) return {EditOutcome::Refused, refusal};
    const ResultSet line = db.select(S("select SL, CH from T_Table where Auto_ID = :v0"), {autoId});
    if (line.rowCount() == 0) return {EditOutcome::NoLine, QString()};
    refusal = negativeRefusal(Field::Price, v.dj);
    // Price comes before quantity, and the first refusal is the one reported.
    if (refusal.isEmpty()) refusal = negativeRefusal(Field::Quantity, v.sl, line.at(0, 0).toMoney());
    if (!refusal.isEmpty()) return {EditOutcome::Refused, refusal};
    // For a serial line the sign of the stored quantity decides, not the edited number: a line
    // stored as -1 stays -1 even if v.sl is 5.
    Money sl = v.sl;
    // A serial line (before or after the edit) is one handset.
    if (isSerialLine(line.at(0, 1).toString()) || isSerialLine(v.ch)) sl = serialQuantity(line.at(0, 0).toMoney() < Money());
    db.execute(S("update T_Table set DJ = :v0, SL = :v1, dzl = :v2, CH = :v3, YS = :v4, bz = :v5, PZ = :v6 where Auto_ID = :v7"),
               {v.dj, sl, v.dzl, v.ch.trimmed(), v.ys, v.bz, v.pz, autoId});
    return {};
}

void setLineText(DbConnection& db, Table table, int64_t autoId, TextField field, const QString& text)
{
    // Whatever is neither Colour nor Configuration goes to bz, so a further TextField value would
    // land there unless it gets its own branch.
    const QString column = field == TextField::Colour ? S("ys") : field == TextField::Configuration ? S("pz") : S("bz");
    db.execute(S("update ") + tableName(table) + S(" set ") + column + S(" = :v0 where Auto_ID = :v1"), {text, autoId});
}

void dropStaged(DbConnection& db, const QString& docId)
{
    db.execute(S("delete from T_Table1 where id = :v0"), {docId});
}

bool hasStaged(DbConnection& db, const QString& docId)
{
    // Only the existence of a row matters, so one constant from the first match is enough; a null
    // scalar means no staged line.
    return !db.scalar(S("select 1 from T_Table1 where id = :v0 limit 1"), {docId}).isNull();
}

void renumber(DbConnection& db, const QString& from, const QString& to)
{
    // Both tables carry the document id, so they are changed in one asUnit() call; updating one
    // alone would part the sheet from its staged lines.
    asUnit(db, [&] {
        db.execute(QStringLiteral("update T_Table set id = :v0 where id = :v1"), {to, from});
        db.execute(QStringLiteral("update T_Table1 set id = :v0 where id = :v1"), {to, from});
    });
}

void deleteLine(DbConnection& db, int64_t autoId)
{
    db.execute(QStringLiteral("delete from T_Table where Auto_ID = :v0"), {autoId});
}

ResultSet lines(DbConnection& db, const QString& docId) { return db.select(QStringLiteral("exec p_OpenSpxx :id"), {docId}); }

void deleteStagedLine(DbConnection& db, int64_t autoId)
{
    db.execute(QStringLiteral("delete from T_Table1 where Auto_ID = :v0"), {autoId});
}

void clearLines(DbConnection& db, const QString& docId) { db.run(QStringLiteral("exec p_Delete_T_Table :id"), {docId}); }

void setSheetDiscount(DbConnection& db, const QString& docId, Money rate)
{
    db.execute(QStringLiteral("update T_Table set dzl = :v0 where id = :v1"), {rate, docId});
}

namespace {

// Adds one unit of the scanned goods to the document. A null price means the retail price from the
// lookup. False means either that the serial is already on the sheet or that the lookup found
// nothing; serialRefusal() works out the message.
bool scanned(DbConnection& db, const QString& docId, const QString& serial, const QString& warehouse, const QString& userName,
             Money discount, const Money* price)
{
    if (serialOnSheet(db, docId, serial)) return false;
    const ResultSet rs = db.select(QStringLiteral("exec p_S_SpTm :P_Tm,:W_Name"), {serial, warehouse});
    if (rs.isEmpty()) return false;
    const auto f = [&rs](const char* name) { return rs.at(0, QString::fromLatin1(name)); };
    // The scanned code and the ch the lookup returns can differ, so the check is repeated with the
    // ch that will be stored.
    if (serialOnSheet(db, docId, f("ch").toString())) return false;
    // The values go by position, so their order has to match the parameters of insertTable().
    db.run(ProcedureCalls::insertTable(),
           {docId, f("P_ID"), Money(1), price ? *price : f("P_RetailPrice").toMoney(), userName, QString(), f("P_Unit"), f("P_Tm"),
            QString(), discount, f("ch"), f("ys"), f("pz"), 0});
    return true;
}

}  // namespace

bool serialOnSheet(DbConnection& db, const QString& docId, const QString& serial)
{
    const QString ch = serial.trimmed();
    // An empty serial counts as not on the sheet. Goods without a ch can therefore be scanned more
    // than once, instead of being taken for duplicates of other lines without a serial.
    if (ch.isEmpty()) return false;
    return !db.scalar(S("select 1 from T_Table where id = :v0 and CH = :v1 limit 1"), {docId, ch}).isNull();
}

QString serialOnSheetText() { return S("该串号已经录入过了！"); }

// Picks the message for a serial that could not be added: already on the sheet, already sold, or
// unknown. Each path returns a text, so a result from here does not by itself mean that the serial
// is bad; call it after adding has failed.
QString serialRefusal(DbConnection& db, const QString& docId, const QString& typed, const QString& warehouse)
{
    QString ch = typed.trimmed();
    // Repeats the lookup of scanned() to get the stored ch, so a code that differs from it is
    // still recognised as a duplicate. Without a warehouse, only the typed text is checked.
    if (!warehouse.isEmpty()) {
        const ResultSet rs = db.select(QStringLiteral("exec p_S_SpTm :P_Tm,:W_Name"), {ch, warehouse});
        if (!rs.isEmpty() && serialOnSheet(db, docId, rs.at(0, S("ch")).toString())) return serialOnSheetText();
    }
    if (serialOnSheet(db, docId, ch)) return serialOnSheetText();
    // The serial's last movement tells where it went: a sale (4) that no
    // return has undone.
    const ResultSet last = db.select(S("select Zt, DW_Name, id, Date_Time from StockChange where ch = :v0"
                                       " order by Auto_ID desc limit 1"),
                                     {ch});
    // Passing the three texts to a single arg() call fills them in one pass, so a name that itself
    // contains "%2" is not expanded. left(10) is enough for a yyyy-MM-dd date.
    if (!last.isEmpty() && last.at(0, 0).toInt() == 4)
        return S("该串号已经销售给“%1”了！（单号：%2，日期：%3）")
            .arg(last.at(0, 1).toString(), last.at(0, 2).toString(), last.at(0, 3).toString().left(10));
    return S("串号不存在，请重新输入！");
}

bool addScannedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& warehouse,
                      const QString& userName, Money discount)
{
    return scanned(db, docId, serial, warehouse, userName, discount, nullptr);
}

bool addScannedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& warehouse,
                      const QString& userName, Money discount, Money price)
{
    // The price goes as a pointer so that a price of 0 stays distinct from no price given, which
    // the other overload marks with nullptr.
    return scanned(db, docId, serial, warehouse, userName, discount, &price);
}

// Adds a serial as a return line with quantity -1 and discount 1. The goods come from the earliest
// movement of that serial with Zt 4 and a positive T_SL, and the price is the retail price in
// PartBasic, not the one it was sold at. Returns false when there is no such movement.
bool addReturnedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& userName)
{
    const ResultSet rs = db.select(QStringLiteral("select s.P_ID, b.P_RetailPrice, b.P_Unit, b.P_Tm, s.ch, s.ys, s.pz from StockChange s"
                                                  " join PartBasic b on b.P_ID = s.P_ID where s.ch = :v0 and s.Zt = 4 and s.T_SL > 0"
                                                  " order by s.Auto_ID LIMIT 1"),
                                   {serial});
    if (rs.isEmpty()) return false;
    db.run(ProcedureCalls::insertTable(), {docId, rs.at(0, 0), serialQuantity(true), rs.at(0, 1).toMoney(), userName, QString(),
                                           rs.at(0, 2), rs.at(0, 3), QString(), Money(1), rs.at(0, 4), rs.at(0, 5), rs.at(0, 6), 0});
    return true;
}

// Copies row r of a result set into l. Columns are read by name, so their order in the query does
// not matter, but renaming one there means changing it here.
void readPostingLine(const ResultSet& rs, int r, PostingLine& l)
{
    l.goods = rs.at(r, QStringLiteral("P_ID")).toString();
    l.name = rs.at(r, QStringLiteral("P_Name")).toString();
    l.lineUnit = rs.at(r, QStringLiteral("T_P_Unit")).toString();
    l.unit = rs.at(r, QStringLiteral("P_Unit")).toString();
    l.auxUnit = rs.at(r, QStringLiteral("P_A_Unit")).toString();
    l.barcode = rs.at(r, QStringLiteral("T_P_Tm")).toString();
    l.brand = rs.at(r, QStringLiteral("P_Brand")).toString();
    l.type = rs.at(r, QStringLiteral("P_Type")).toString();
    l.costing = rs.at(r, QStringLiteral("P_Costing")).toString();
    l.note = rs.at(r, QStringLiteral("bz")).toString();
    // Trimmed like the serials written by writeBack() and compared by serialOnSheet(), so padding
    // does not make two equal serials differ.
    l.serial = rs.at(r, QStringLiteral("CH")).toString().trimmed();
    l.colour = rs.at(r, QStringLiteral("YS")).toString();
    l.config = rs.at(r, QStringLiteral("PZ")).toString();
    l.life = rs.at(r, QStringLiteral("Useful_Life")).toString();
    // The flag is inverted: Kc_SP 0 makes keepsStock true, and any other number makes it false.
    l.keepsStock = rs.at(r, QStringLiteral("Kc_SP")).toInt() == 0;
    l.tc = int(rs.at(r, QStringLiteral("Tc")).toInt());
    l.tcMoney = rs.at(r, QStringLiteral("Tc_Money")).toMoney();
    l.dj = rs.at(r, QStringLiteral("dj")).toMoney();
    l.sl = rs.at(r, QStringLiteral("sl")).toMoney();
    l.dzl = rs.at(r, QStringLiteral("dzl")).toMoney();
    l.zje = rs.at(r, QStringLiteral("zje")).toMoney();
    // Together with lineUnit and auxUnit this is what unitFactor() needs to convert the line's
    // quantity to base units.
    l.unitConnec = rs.at(r, QStringLiteral("Unit_Connec")).toMoney();
}

}  // namespace SheetLines
