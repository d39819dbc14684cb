/*
 * Checks and posts transfer, damage and overage sheets whose lines wait in T_Table. prepare()
 * reads the lines and reports a refusal, questions or costs to ask; post() runs the same checks,
 * opens one unit of work, locks the stock rows, checks again and only then writes. A transfer goes
 * to a stored procedure as a whole, while damage and overage change the stock row and write a
 * movement line by line. The stock checks read T_Table by sheet id and not the lines in memory, so
 * the sheet must stay there until the last check has run.
 */
#include "StockPosting.h"

#include "session/Rights.h"
#include "StockCheck.h"
#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "db/ProcedureCalls.h"
#include "kit/SheetLines.h"

#include <QTime>

namespace Inventory {

namespace {

const QString kCr = QStringLiteral("\r");
// Compared with the goods' P_Costing text, so both constants must match the stored wording
// character by character.
const QString kFifo = QStringLiteral("先进先出法");
const QString kManual = QStringLiteral("手工指定法");

// `sl` and `dj` are in the line's own unit, stock is in base units, and factor() leads from one to
// the other: 2 boxes of 12 give a baseQuantity() of 24. A serial line is 1 whatever its unit.
struct StockLine {
    QString goods, name, lineUnit, unit, auxUnit, barcode, brand, type, costing;
    QString note, serial, colour, config;
    Money dj, sl, unitConnec;
    bool isSerial() const { return SheetLines::isSerialLine(serial); }
    Money factor() const { return SheetLines::unitFactor(lineUnit, auxUnit, unitConnec); }
    Money baseQuantity() const { return isSerial() ? Money(1) : sl * factor(); }
};

std::vector<StockLine> readLines(DbConnection& db, const QString& id)
{
    const ResultSet rs = db.select(QStringLiteral("exec p_OpenSpxx :id"), {id});
    std::vector<StockLine> lines;
    lines.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const auto f = [&](const char* c) { return rs.at(r, QString::fromLatin1(c)); };
        StockLine l;
        l.goods = f("P_ID").toString();
        l.name = f("P_Name").toString();
        l.lineUnit = f("T_P_Unit").toString();
        l.unit = f("P_Unit").toString();
        l.auxUnit = f("P_A_Unit").toString();
        l.barcode = f("T_P_Tm").toString();
        l.brand = f("P_Brand").toString();
        l.type = f("P_Type").toString();
        l.costing = f("P_Costing").toString();
        l.note = f("bz").toString();
        // Trimmed here so that the duplicate test and the comparison with existing serials do not
        // miss a match because of blanks around the text.
        l.serial = f("CH").toString().trimmed();
        l.colour = f("YS").toString();
        l.config = f("PZ").toString();
        l.dj = f("dj").toMoney();
        l.sl = f("sl").toMoney();
        l.unitConnec = f("Unit_Connec").toMoney();
        lines.push_back(std::move(l));
    }
    return lines;
}

using Posting::StockRow;
using Posting::stockRow;

// A sheet without a time takes the clock's time but keeps its own date, so a sheet dated to an
// earlier day stays on that day.
QString movementTime(const StockSheet& sheet)
{
    return sheet.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
}

QString warehouseWord(SheetKind k)
{
    switch (k) {
    case SheetKind::Transfer: return QStringLiteral("发货仓库");
    case SheetKind::Damage: return QStringLiteral("报损仓库");
    case SheetKind::Overage: return QStringLiteral("报溢仓库");
    }
    return QString();
}

bool refuse(Preparation& p, const QString& text, Focus f, int line = -1) { return p.refuse(text, f, line); }

// The first failing test wins, and its focus tells the screen where to go. The result true ends
// the chain of tests in prepareLines().
bool headerRefusal(const StockSheet& sheet, const std::vector<StockLine>& lines, Preparation& p)
{
    if (lines.empty()) return refuse(p, QStringLiteral("请选择商品信息！"), Focus::Grid);
    if (sheet.warehouse.trimmed().isEmpty())
        return refuse(p, QStringLiteral("请选择") + warehouseWord(sheet.kind) + QStringLiteral("！"), Focus::Warehouse);
    if (sheet.kind == SheetKind::Transfer) {
        if (sheet.toWarehouse.trimmed().isEmpty()) return refuse(p, QStringLiteral("请选择收货仓库！"), Focus::ToWarehouse);
        // Blanks at the ends and letter case do not make two warehouses different: "a1" and "A1 "
        // are the same one.
        if (sheet.toWarehouse.trimmed().compare(sheet.warehouse.trimmed(), Qt::CaseInsensitive) == 0)
            return refuse(p, QStringLiteral("发货仓库与收货仓库不能相同！"), Focus::ToWarehouse);
    }
    if (sheet.handler.trimmed().isEmpty()) return refuse(p, QStringLiteral("请选择经办人！"), Focus::Handler);
    return false;
}

// A serial line moves exactly one handset.
bool serialQuantityRefusal(const std::vector<StockLine>& lines, Preparation& p)
{
    for (int i = 0; i < int(lines.size()); ++i) {
        const StockLine& l = lines[size_t(i)];
        // baseQuantity() counts a serial line as 1 without looking at `sl`, while the movement
        // records `sl` itself; any other quantity would make the two disagree.
        if (l.isSerial() && l.sl != Money(1))
            return refuse(p, QStringLiteral("[%1]串号[%2]的数量只能是1。").arg(l.name, l.serial), Focus::Grid, i);
    }
    return false;
}

// Each repeated serial is listed once, however often it occurs, and the focus goes to the first
// occurrence of the one whose repeat is met first. For the serials A, B, B, A the text lists B
// then A, and the line is index 1.
bool duplicateRefusal(const std::vector<StockLine>& lines, Preparation& p)
{
    QStringList dup;
    QHash<QString, int> first;
    int line = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString& ch = lines[size_t(i)].serial;
        if (ch.isEmpty()) continue;
        auto it = first.find(ch);
        if (it == first.end()) {
            first.insert(ch, i);
        } else if (!dup.contains(ch)) {
            dup << ch;
            if (line < 0) line = it.value();
        }
    }
    if (dup.isEmpty()) return false;
    return refuse(p, QStringLiteral("下列商品串号出现重复，请重新输入。") + kCr + dup.join(kCr) + kCr, Focus::Grid, line);
}

// Shared by prepare() and both passes of post(), so the screen and the posting judge a sheet by
// the same rules. The tests that need no database come first.
Preparation prepareLines(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings,
                         const std::vector<StockLine>& lines)
{
    Preparation p;
    if (headerRefusal(sheet, lines, p) || serialQuantityRefusal(lines, p) || duplicateRefusal(lines, p)) return p;
    // An overage brings goods in, so shortages do not matter. What counts is that its serials are
    // not there yet and that new stock rows get a cost.
    if (sheet.kind == SheetKind::Overage) {
        const ResultSet rs = db.select(QStringLiteral("exec p_Select_Table_CH :id"), {sheet.id});
        if (!rs.isEmpty()) {
            QString list;
            int line = -1;
            for (int r = 0; r < rs.rowCount(); ++r) {
                const QString ch = rs.at(r, 0).toString();
                list += ch + kCr;
                // Of all the lines that hold a listed serial, the topmost gets the focus; it stays
                // -1 when none matches.
                for (int i = 0; i < int(lines.size()); ++i)
                    if (lines[size_t(i)].serial == ch && (line < 0 || i < line)) line = i;
            }
            refuse(p, QStringLiteral("下列串号已经存在，请重新输入：") + kCr + list, Focus::Grid, line);
            return p;
        }
        QStringList asked;
        for (const StockLine& l : lines) {
            // A cost is asked once per goods, with the price of its first line in the request.
            // Goods that have a stock row in the warehouse are passed over, as postOverageLine()
            // only adds to the quantity of such a row.
            if (l.costing != kManual || asked.contains(l.goods)) continue;
            if (stockRow(db, l.goods, sheet.warehouse).exists) continue;
            asked << l.goods;
            p.costs.push_back({l.goods, l.name, l.unit, l.brand + QLatin1Char(' ') + l.type, l.dj});
        }
        return p;
    }
    // Comes before the Fkc check because permission to go below zero does not lift this refusal.
    const QString serials = StockCheck::serialRefusal(db, StockCheck::plainTaken(db, sheet.id), sheet.warehouse);
    if (!serials.isEmpty()) {
        refuse(p, serials, Focus::Grid);
        return p;
    }
    const StockCheck::Outcome check =
        StockCheck::check(db, sheet.id, sheet.warehouse, settings.Fkc, settings.CK_TS, actionWord(sheet.kind));
    if (!check.refusal.isEmpty()) refuse(p, check.refusal, Focus::None);
    // A question is no refusal: the preparation goes back to the caller, and post() weighs it
    // against the answers.
    if (!check.question.isEmpty()) p.questions << check.question;
    return p;
}

// `sl` is signed and in the line's unit, `q` is the unsigned base quantity, `unitSl` the same with
// its sign, and `kcSl` the stock after the line. Damaging 2 boxes of 12 from a stock of 100 passes
// Sl -2, T_SL 24, Unit_SL -24 and KC_sl 76; an overage of the same size passes 2, 24, 24 and 124.
NamedParams movement(const StockSheet& sheet, const StockLine& l, int zt, const QString& ztsm, Money sl, Money kcSl, Money q,
                     Money unitSl, const QString& dateTime)
{
    return {
        {QStringLiteral("id"), sheet.id},
        {QStringLiteral("Zt"), zt},
        {QStringLiteral("Ztsm"), ztsm},
        {QStringLiteral("P_ID"), l.goods},
        {QStringLiteral("Dj"), l.dj},
        {QStringLiteral("Sl"), sl},
        {QStringLiteral("Cb"), l.dj},
        {QStringLiteral("Date_Time"), dateTime},
        {QStringLiteral("U_Name"), sheet.operatorName},
        {QStringLiteral("W_Name"), sheet.warehouse},
        {QStringLiteral("DW_Name"), QString()},
        {QStringLiteral("bz"), l.note},
        {QStringLiteral("Settlement"), QString()},
        {QStringLiteral("DW_ID"), QString()},
        {QStringLiteral("Personnel_Name"), sheet.handler},
        {QStringLiteral("KC_sl"), kcSl},
        {QStringLiteral("InvoiceNO"), QString()},
        {QStringLiteral("T_P_Unit"), l.lineUnit},
        {QStringLiteral("T_P_Tm"), l.barcode},
        {QStringLiteral("Useful_Life"), QString()},
        {QStringLiteral("T_SL"), q},
        {QStringLiteral("Unit_SL"), unitSl},
        {QStringLiteral("Chain_ID"), sheet.chainId},
        {QStringLiteral("T_DJ"), l.dj},
        {QStringLiteral("tcje"), Money()},
        {QStringLiteral("dzl"), Money(1)},
        {QStringLiteral("ch"), l.serial},
        {QStringLiteral("ys"), l.colour},
        {QStringLiteral("pz"), l.config},
    };
}

// One damage line: the checks against the stock as the earlier lines left
// it, the stock row, the batches (a serial from its own batch of these goods
// in this warehouse; other goods oldest batch first, through the movement
// procedure) and the movement.
void postDamageLine(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings, const StockLine& l,
                    const QString& dateTime)
{
    const StockRow row = stockRow(db, l.goods, sheet.warehouse);
    const Money q = l.baseQuantity();
    if (!settings.Fkc && q > row.sl) throw Posting::Refused(QStringLiteral("[%1]库存数量小于报损数量。").arg(l.name));
    // Goods costed first in, first out may not go below their stock even when Fkc is on.
    if (l.costing == kFifo && q > row.sl)
        throw Posting::Refused(QStringLiteral("[%1]使用的是先进先出法，库存数量小于报损数量不能继续操作。").arg(l.name));
    // Without a stock row the goods start at a negative quantity. The price is brought down to the
    // base unit: 120 for a box of 12 becomes a cost of 10.
    if (!row.exists)
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -q, l.dj / l.factor()});
    else
        db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"),
                   {-q, l.goods, sheet.warehouse});
    // `row` was read before the stock changed, so the stock after this line is row.sl - q; reading
    // it again here would subtract the quantity twice.
    db.run(ProcedureCalls::insertStockSP(), {},
           movement(sheet, l, 9, QStringLiteral("商品报损"), -l.sl, row.sl - q, q, -q, dateTime));
}

void postOverageLine(DbConnection& db, const StockSheet& sheet, const Answers& answers, const StockLine& l, const QString& dateTime)
{
    const StockRow row = stockRow(db, l.goods, sheet.warehouse);
    const Money q = l.baseQuantity();
    // The cost is fixed by the first line that creates the row. A second line of the same goods
    // finds the row and adds its quantity without touching Part_CB.
    if (!row.exists) {
        Money c = l.dj / l.factor();
        if (l.costing == kManual) {
            // post() has already looked for the costs its first check asked for, but a stock row
            // that vanished since then makes a cost necessary that nobody was asked for. The throw
            // stops the posting instead of storing a made-up cost.
            if (!answers.costs.contains(l.goods)) throw DbError(QStringLiteral("用户取消操作！"));
            c = answers.costs.value(l.goods);
        }
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, q, c});
    } else {
        db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"),
                   {q, l.goods, sheet.warehouse});
    }
    db.run(ProcedureCalls::insertStockSP(), {},
           movement(sheet, l, 10, QStringLiteral("商品报溢"), l.sl, row.sl + q, q, q, dateTime));
}

}  // namespace

// A serial line keeps the quantity it has in T_Table and the given one is ignored, while price,
// unit, barcode and note change on both sorts of line. A line that no longer exists is passed over
// silently.
void writeDamageLine(DbConnection& db, int64_t autoId, Money price, Money quantity, const QString& unit, const QString& barcode,
                     const QString& note)
{
    const ResultSet line = db.select(QStringLiteral("select coalesce(CH,''), SL from T_Table where Auto_ID = :v0"), {autoId});
    if (line.isEmpty()) return;
    const Money sl = SheetLines::isSerialLine(line.at(0, 0).toString()) ? line.at(0, 1).toMoney() : quantity;
    db.execute(QStringLiteral("update T_Table set DJ = :v0, SL = :v1, T_P_Unit = :v2, T_P_Tm = :v3, bz = :v4 where Auto_ID = :v5"),
               {price, sl, unit, barcode, note, autoId});
}

QString actionWord(SheetKind kind)
{
    switch (kind) {
    case SheetKind::Transfer: return QStringLiteral("调出");
    case SheetKind::Damage: return QStringLiteral("报损");
    case SheetKind::Overage: return QStringLiteral("报溢");
    }
    return QString();
}

// The 9 and 10 here are also written out in postDamageLine() and postOverageLine(), and they have
// to stay equal.
int movementKind(SheetKind kind)
{
    switch (kind) {
    case SheetKind::Transfer: return 7;
    case SheetKind::Damage: return 9;
    case SheetKind::Overage: return 10;
    }
    return 0;
}

QString nextNumber(DbConnection& db, SheetKind kind, const QDate& date, const QString& operatorCode, const QString& operatorName)
{
    using DocumentNumbers::Sequence;
    const Sequence s = kind == SheetKind::Transfer ? Sequence::Transfer : kind == SheetKind::Damage ? Sequence::Damage : Sequence::Overage;
    return DocumentNumbers::nextDaily(db, s, date, operatorCode, operatorName);
}

Preparation prepare(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings)
{
    return prepareLines(db, sheet, settings, readLines(db, sheet.id));
}

// A failure before the unit of work comes back in the result, so the caller reads the result and
// need not catch errors of the checks. `posted` and `number` are set at the very end.
PostResult post(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<StockLine> lines;
    try {
        // Each kind of sheet has its own right: 1 for transfer, 2 for damage, 3 for overage.
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Kc,
                                                 sheet.kind == SheetKind::Transfer ? 1 : sheet.kind == SheetKind::Damage ? 2 : 3, result)) return result;
        lines = readLines(db, sheet.id);
        const Preparation p = prepareLines(db, sheet, settings, lines);
        if (!result.accept(p, answers)) return result;
        // A missing cost stops the posting here, before any row is locked.
        for (const CostRequest& c : p.costs) {
            if (!answers.costs.contains(c.goods)) {
                result.error = QStringLiteral("用户取消操作！");
                return result;
            }
        }
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    // Every line of the posting shares one time.
    const QString dateTime = movementTime(sheet);
    const bool done = Posting::run(db, result, [&] {
            DocumentNumbers::checkFree(db, sheet.id);
            std::vector<Posting::StockKey> keys = Posting::sheetStock(db, sheet.id, sheet.warehouse);
            // A transfer also changes the stock of the receiving warehouse, so those rows join the
            // lock; the keys from sheetStock() are asked for the sending warehouse.
            if (sheet.kind == SheetKind::Transfer)
                for (const StockLine& l : lines) keys.push_back({l.goods, sheet.toWarehouse});
            // Locking has to come before the recheck. The other way round, another posting could
            // take the stock between the check and the update.
            Posting::lockStock(db, keys);
            // The stock may have changed since the first check, so the answers are held against a
            // fresh preparation. T_Table must still hold the lines at this point.
            Posting::recheck(prepareLines(db, sheet, settings, lines), answers);
            switch (sheet.kind) {
            case SheetKind::Transfer:
                // The procedure is given the sheet id and both warehouses, not the lines in
                // memory, so the lines must still be in T_Table when it is called.
                db.run(QStringLiteral("exec p_SaveDB :id,:Date_Time,:W_Name_C,:W_Name_R,:Personnel_Name,:U_Name,:bz,:Chain_ID"),
                       {sheet.id, dateTime, sheet.warehouse, sheet.toWarehouse, sheet.handler, sheet.operatorName, sheet.note,
                        sheet.chainId});
                break;
            case SheetKind::Damage:
                // The order matters when goods repeat: each line reads the stock row the previous
                // one left. With 10 in stock, lines of 6 and 3 record 4 and then 1 as the stock
                // after them.
                for (const StockLine& l : lines) postDamageLine(db, sheet, settings, l, dateTime);
                SheetLines::clearLines(db, sheet.id);
                break;
            case SheetKind::Overage:
                for (const StockLine& l : lines) postOverageLine(db, sheet, answers, l, dateTime);
                SheetLines::clearLines(db, sheet.id);
                break;
            }
            // Done for all three kinds and inside the unit, so it belongs to the same piece of
            // work as the stock changes.
            SheetLines::dropStaged(db, sheet.id);
        });
    if (!done) return result;
    result.posted = true;
    result.number = sheet.id;
    return result;
}

}  // namespace Inventory
