/*
 * Handles a repair order from its open lines to its posting. Lines live in T_Table under the
 * sheet's number, where wx_zt 1 means labour and 0 or null means a part, and the setters change
 * them by Auto_ID. prepareRepair gathers refusals and questions; postRepair repeats those checks,
 * then writes the order, the customer's balance, the payment, the stock and the movements in one
 * unit and clears the lines. holdRepair parks a sheet in TempSheet and openHeld brings it back,
 * while openQuotation fills one from a saved quotation.
 */
#include "RepairOrder.h"

#include "Quotation.h"

#include "db/DocumentNumbers.h"
#include "db/PostingUnit.h"
#include "db/StockBatches.h"
#include "inventory/StockCheck.h"
#include "kit/SheetLines.h"
#include "session/Rights.h"

#include <QTime>
#include <map>

namespace Repairs {

namespace {

const QString kCr = QStringLiteral("\r");

QStringList firstColumn(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// One line of the sheet as the posting reads it.
struct Line {
    // For a part the technician stays empty, and ze and tc below stay zero.
    QString goods, name, note, technician;
    // Price, quantity, labour fee and the item's R_FetchMoney. readParts and readLabour fill the
    // struct by position, so a new or moved field must be changed in both.
    Money dj, sl, ze, tc;
};

// ze is left at zero because a part's amount is always price times quantity, worked out where it
// is needed.
std::vector<Line> readParts(DbConnection& db, const QString& id)
{
    const ResultSet rs = partLines(db, id);
    std::vector<Line> lines;
    for (int r = 0; r < rs.rowCount(); ++r)
        lines.push_back({rs.at(r, "P_ID").toString(), rs.at(r, "P_Name").toString(), rs.at(r, "bz").toString(), QString(),
                         rs.at(r, "dj").toMoney(), rs.at(r, "sl").toMoney(), Money(), Money()});
    return lines;
}

// tc comes from RepairBasic at the time of reading, so a commission changed after the item was put
// on the sheet applies to the posting.
std::vector<Line> readLabour(DbConnection& db, const QString& id)
{
    const ResultSet rs = labourLines(db, id);
    std::vector<Line> lines;
    for (int r = 0; r < rs.rowCount(); ++r)
        lines.push_back({rs.at(r, "P_ID").toString(), rs.at(r, "R_Name").toString(), rs.at(r, "bz").toString(),
                         rs.at(r, "Personnel_Name").toString(), rs.at(r, "dj").toMoney(), rs.at(r, "sl").toMoney(),
                         rs.at(r, "ze").toMoney(), rs.at(r, "R_FetchMoney").toMoney()});
    return lines;
}

// Runs the checks from cheap to costly: the sheet's fields, then stock, then minimum prices. A
// refusal ends it at once, while questions pile up for the user to answer together. It writes
// nothing, which lets postRepair run it once before its unit of work and again inside.
Preparation prepare(DbConnection& db, const RepairSheet& sheet, const PostingSettings& settings, const std::vector<Line>& parts)
{
    Preparation p = saveRefusal(db, sheet);
    if (!p.ok()) return p;
    // Only part lines take stock; labour codes never count against goods.
    std::map<QString, Money> taken;
    // Lines of the same goods are added up first: two lines of 2 and 3 are checked as 5, where
    // each alone might still fit the stock.
    for (const Line& l : parts) taken[l.goods] += l.sl;
    const StockCheck::Outcome o =
        StockCheck::check(db, taken, sheet.warehouse, settings.Fkc, settings.CK_TS, QStringLiteral("销售"), QStringLiteral("配件"));
    if (!o.refusal.isEmpty()) {
        p.refuse(o.refusal, Posting::Focus::Grid);
        return p;
    }
    if (!o.question.isEmpty()) p.questions << o.question;
    if (settings.P_MinimumPrice_TS) {
        // The wx_zt test keeps out a labour line whose code happens to equal a goods code. Goods
        // without a minimum price are not listed, since a comparison with null is not true.
        const ResultSet rs = db.select(QStringLiteral("select b.P_Name, b.P_MinimumPrice, t.DJ from T_Table t join PartBasic b on b.P_ID = t.P_ID"
                                                      " where t.id = :v0 and coalesce(t.wx_zt,0) = 0 and t.DJ < b.P_MinimumPrice"
                                                      " order by t.Auto_ID"),
                                       {sheet.id});
        QString list;
        for (int r = 0; r < rs.rowCount(); ++r)
            list += QStringLiteral("配件名称：") + rs.at(r, 0).toString() + QStringLiteral("  最低售价：") + rs.at(r, 1).toMoney().toString()
                    + QStringLiteral("元  本次售价：") + rs.at(r, 2).toMoney().toString() + QStringLiteral("元") + kCr;
        if (!list.isEmpty()) p.questions << QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过帐？") + kCr + list;
    }
    return p;
}

}  // namespace

// Parts are multiplied out from price and quantity, but labour adds up the stored fee because that
// can be set by hand. Part lines of 2 × 50 and 1 × 30 with one labour fee of 120 give parts 130
// and labour 120.
Totals totals(DbConnection& db, const QString& id, Money other)
{
    const ResultSet rs = db.select(QStringLiteral("select mvalue(coalesce(sum(case when coalesce(wx_zt,0) = 0 then mmul(DJ, SL) else 0 end),0)),"
                                                  " mvalue(coalesce(sum(case when wx_zt = 1 then ze else 0 end),0))"
                                                  " from T_Table where id = :v0"),
                                   {id});
    Totals t;
    // Row 0 exists even for a sheet without lines: a sum without group by returns one row, and
    // coalesce turns its null into 0.
    t.parts = rs.at(0, 0).toMoney();
    t.labour = rs.at(0, 1).toMoney();
    t.other = other;
    return t;
}

QString nextRepairOrderNo(DbConnection& db, const QDate& date, const QDateTime& now)
{
    // The day comes from the sheet's date but the seconds from the clock, so a backdated order
    // still gets the current seconds.
    return DocumentNumbers::nextDaily(db, DocumentNumbers::Sequence::Repair, date, now.toString(QStringLiteral("ss")), QString());
}

QString reserveRepairOrderNo(DbConnection& db, const QDate& date, const QDateTime& now)
{
    return DocumentNumbers::reserve(db, DocumentNumbers::Sequence::Repair, date, now.toString(QStringLiteral("ss")), QString());
}

ResultSet partLines(DbConnection& db, const QString& id)
{
    // A null wx_zt counts as a part here, in totals and in hasParts; the three tests have to stay
    // alike, or the amount would differ from the lines shown.
    return db.select(QStringLiteral("select t.Auto_ID, t.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Specifications, b.P_Brand, b.P_Address,"
                                    " b.P_Import, t.DJ as dj, t.SL as sl, mmul(t.DJ, t.SL) as zje, t.bz, t.Replace_ZT"
                                    " from T_Table t join PartBasic b on b.P_ID = t.P_ID"
                                    " where t.id = :v0 and coalesce(t.wx_zt,0) = 0 order by t.Auto_ID"),
                     {id});
}

ResultSet labourLines(DbConnection& db, const QString& id)
{
    // P_ID holds an R_ID on a labour line, hence the join with RepairBasic instead of PartBasic.
    return db.select(QStringLiteral("select t.Auto_ID, t.P_ID, r.R_Name, t.DJ as dj, t.SL as sl, t.ze, t.bz, t.Personnel_Name,"
                                    " r.R_FetchMoney from T_Table t join RepairBasic r on r.R_ID = t.P_ID"
                                    " where t.id = :v0 and t.wx_zt = 1 order by t.Auto_ID"),
                     {id});
}

bool hasParts(DbConnection& db, const QString& id)
{
    return !db.scalar(QStringLiteral("select 1 from T_Table where id = :v0 and coalesce(wx_zt,0) = 0 LIMIT 1"), {id}).isNull();
}

// Gives the refusal to show, or an empty text once the price is written; a price of zero is
// accepted. The other setters that return a text work the same way.
QString setPartPrice(DbConnection& db, int64_t autoId, Money price)
{
    if (price < Money()) return QStringLiteral("单价不能为负数！");
    db.execute(QStringLiteral("update T_Table set DJ = :v0 where Auto_ID = :v1"), {price, Value(autoId)});
    return {};
}

QString setPartQuantity(DbConnection& db, int64_t autoId, Money quantity)
{
    if (quantity < Money()) return QStringLiteral("数量不能为负数！");
    // 2.5 differs from its whole part 2 and is refused. Labour hours have no such test, so 1.5
    // hours are accepted there.
    if (SheetLines::wholePart(quantity) != quantity)
        return QStringLiteral("配件数量只能是整数！");
    db.execute(QStringLiteral("update T_Table set SL = :v0 where Auto_ID = :v1"), {quantity, Value(autoId)});
    return {};
}

QString setLabourHours(DbConnection& db, int64_t autoId, Money hours)
{
    if (hours < Money()) return QStringLiteral("标准工时不能为负数！");
    // The fee follows the hours at the line's own charge, 1.5 × 80 = 120, and replaces a fee set
    // through setLabourFee.
    const Money dj = db.scalar(QStringLiteral("select DJ from T_Table where Auto_ID = :v0"), {Value(autoId)}).toMoney();
    db.execute(QStringLiteral("update T_Table set SL = :v0, ze = :v1 where Auto_ID = :v2"), {hours, dj * hours, Value(autoId)});
    return {};
}

QString setLabourFee(DbConnection& db, int64_t autoId, Money fee)
{
    if (fee < Money()) return QStringLiteral("工时费不能为负数！");
    // Price and hours stay as they are, so the fee may differ from their product; totals and the
    // posting use the fee.
    db.execute(QStringLiteral("update T_Table set ze = :v0 where Auto_ID = :v1"), {fee, Value(autoId)});
    return {};
}

void setTechnician(DbConnection& db, int64_t autoId, const QString& name)
{
    // Cut to 50 characters after trimming. postRepair carries the name into Personnel_Name_wx of
    // the labour movement.
    db.execute(QStringLiteral("update T_Table set Personnel_Name = :v0 where Auto_ID = :v1"), {name.trimmed().left(50), Value(autoId)});
}

void setLineNote(DbConnection& db, int64_t autoId, const QString& note)
{
    db.execute(QStringLiteral("update T_Table set bz = :v0 where Auto_ID = :v1"), {note.trimmed(), Value(autoId)});
}

void setReplace(DbConnection& db, int64_t autoId, bool on)
{
    // saveQuotation stores this flag with a part line. readParts does not look at it, so a part is
    // posted whether it is set or not.
    db.execute(QStringLiteral("update T_Table set Replace_ZT = :v0 where Auto_ID = :v1"), {Value(on), Value(autoId)});
}

void deleteLine(DbConnection& db, int64_t autoId)
{
    db.execute(QStringLiteral("delete from T_Table where Auto_ID = :v0"), {Value(autoId)});
}

// Reports the first failing check only, together with the field that should get the focus. The
// amount comes last because it needs the lines and the sums from the database. prepare starts with
// this function, so saving and posting share these rules.
Preparation saveRefusal(DbConnection& db, const RepairSheet& sheet)
{
    Preparation p;
    using Posting::Focus;
    if (db.scalar(QStringLiteral("select 1 from T_Table where id = :v0 LIMIT 1"), {sheet.id}).isNull())
        p.refuse(QStringLiteral("请选择待换配件或维修项目！"), Focus::Grid);
    else if (sheet.customerId.isEmpty())
        p.refuse(QStringLiteral("请选择客户！"), Focus::Partner);
    else if (sheet.warehouse.isEmpty())
        p.refuse(QStringLiteral("请选择出货仓库！"), Focus::Warehouse);
    else if (sheet.handler.isEmpty())
        p.refuse(QStringLiteral("请选择经办人！"), Focus::Handler);
    else if (sheet.settlement.isEmpty())
        p.refuse(QStringLiteral("请选择付款方式！"), Focus::Settlement);
    else if (totals(db, sheet.id, sheet.other).owed(sheet.paid, sheet.discount) < Money())
        p.refuse(QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Focus::Amount);
    return p;
}

// Lets the caller show refusals and collect the answers before postRepair is called with them.
Preparation prepareRepair(DbConnection& db, const RepairSheet& sheet, const PostingSettings& settings)
{
    return prepare(db, sheet, settings, readParts(db, sheet.id));
}

// Works in two stages. The first checks rights, lines and answers outside the unit of work and
// returns early without having written anything. The second repeats the checks under lock and
// writes everything in one unit, so the order is posted whole or not at all.
PostResult postRepair(DbConnection& db, const RepairSheet& sheet, const PostingSettings& settings, const Answers& answers)
{
    PostResult result;
    std::vector<Line> parts, labour;
    try {
        if (!Rights::postingAllowed(db, sheet.operatorName, Rights::Kc, 2, result)) return result;
        parts = readParts(db, sheet.id);
        labour = readLabour(db, sheet.id);
        // Stops here when there is a refusal or when the answers do not cover the questions
        // raised.
        if (!result.accept(prepare(db, sheet, settings, parts), answers)) return result;
    } catch (const std::exception& e) {
        // A database failure in this first stage is handed back as text in the result and does not
        // reach the caller as an exception.
        result.error = QString::fromUtf8(e.what());
        return result;
    }

    // One moment serves the order, the payment and the movements, so their rows agree on the time.
    const QString dateTime = dayText(sheet.date) + QLatin1Char(' ')
                             + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
    const Totals t = totals(db, sheet.id, sheet.other);
    const Money owed = t.owed(sheet.paid, sheet.discount);
    const bool done = Posting::run(db, result, [&] {
        // Comes before the first insert, so a number already in use stops the posting while
        // nothing has been written.
        DocumentNumbers::checkFree(db, sheet.id);
        std::vector<Posting::StockKey> keys;
        // One key per part line; labour takes no stock and adds none.
        for (const Line& l : parts) keys.push_back({l.goods, sheet.warehouse});
        Posting::lockStock(db, keys);
        // The lines are read afresh and checked again after the lock, because stock or lines may
        // have changed since the first check. The user's answers are reused for this second round.
        Posting::recheck(prepare(db, sheet, settings, readParts(db, sheet.id)), answers);

        // A repayment date makes sense only with a debt, so a fully paid order stores an empty one
        // even if the box is ticked.
        const bool repay = sheet.repaymentDateTicked && !owed.isZero();
        // The 33 values below match the columns by position. The paid amount goes in three times,
        // as SS_je, SS and FK_xj, and the discount twice, as YH_je and YH. XS_CB starts at zero
        // because the cost is known only after the part lines are posted.
        db.execute(QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                                  "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je,XS_CB,"
                                  "U_Name,YFK_JE,FK_xj,FK_czk,FK_xyk,FK_djq,Chain_ID)"
                                  " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,"
                                  ":v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27,:v28,:v29,:v30,:v31,:v32)"),
                   {sheet.id, dateTime, sheet.customerId, sheet.customerName, sheet.warehouse, sheet.invoice, t.total(), sheet.paid,
                    sheet.discount, sheet.handler, sheet.remark, kCkRepair, sheet.settlement, sheet.paid,
                    QStringLiteral("维修销售:[") + sheet.settlement + QStringLiteral("]收款于[") + sheet.customerName + QStringLiteral("]")
                        + sheet.paid.format(2) + QStringLiteral("元"),
                    repay ? dayText(sheet.repaymentDate) : QString(), sheet.discount, sheet.plate, sheet.other, sheet.contact,
                    sheet.phone, sheet.carType, dayText(sheet.handOver), t.parts, t.labour, Money(), sheet.operatorName, Money(),
                    sheet.paid, Money(), Money(), Money(), sheet.chainId});
        if (!owed.isZero())
            db.execute(QStringLiteral("update CustomerBasic set C_Money = coalesce(C_Money,0) + :v0 where C_ID = :v1"),
                       {owed, sheet.customerId});
        if (!sheet.paid.isZero())
            db.execute(QStringLiteral("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"
                                      " values(:v0,:v1,:v2,:v3,:v0,1,:v4,:v5,:v6,:v7)"),
                       {sheet.id, dateTime, sheet.paid, sheet.settlement, sheet.customerId, sheet.customerName, sheet.discount,
                        sheet.handler});
        // Shared by part and labour movements, which differ in the values they pass. The 24 values
        // go by position, so a change of column affects both calls below.
        const QString insertLine = QStringLiteral(
            "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,bz,Settlement,Personnel_Name,"
            "KC_sl,wx_zt,InvoiceNO,T_SL,Unit_SL,Chain_ID,ze,tc,Personnel_Name_wx)"
            " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,:v20,:v21,:v22,:v23)");
        Money cost;
        for (const Line& l : parts) {
            // Read anew for every line, after the lines before it have changed the stock. From a
            // stock of 10, two lines of the same goods with 3 and 2 record 7 and then 5 in KC_sl.
            const Posting::StockRow row = Posting::stockRow(db, l.goods, sheet.warehouse);
            Money unitCost;
            if (!row.exists) {
                // Costed at its repair price, as a transfer does.
                unitCost = l.dj;
                // The quantity is passed negative, so the new row starts below zero by what the
                // repair used.
                db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -l.sl, l.dj});
            } else {
                unitCost = row.cb;
                // Passes the row's own cost and not the selling price; the same cost goes into the
                // movement and the order's total.
                db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {sheet.warehouse, l.goods, -l.sl, row.cb});
            }
            // Takes the quantity as a positive number, unlike the two procedures above.
            StockBatches::UpdataStock(db, l.goods, sheet.warehouse, l.sl, Money());
            db.execute(insertLine, {sheet.id, kMoveRepair, QStringLiteral("维修销售"), l.goods, l.dj, l.sl, unitCost, dateTime,
                                    sheet.operatorName, sheet.warehouse, sheet.customerName, sheet.customerId, l.note, sheet.settlement,
                                    sheet.handler, row.sl - l.sl, kWxPart, sheet.invoice, l.sl, l.sl, sheet.chainId, Money(), Money(),
                                    QString()});
            // Two pieces at a cost of 30 and one at 50 make 110. It uses the unit cost of this
            // line, so the sum agrees with the Cb values of the movements.
            cost += unitCost * l.sl;
        }
        // Replaces the zero written with the order. Labour adds no cost, so this can run before
        // its rows.
        db.execute(QStringLiteral("update PJ_CK set XS_CB = :v0 where id = :v1"), {cost, sheet.id});
        // Labour writes zero for cost and the stock quantities, and fills the last columns with
        // fee, commission and technician, which parts leave zero or empty.
        for (const Line& l : labour)
            db.execute(insertLine, {sheet.id, kMoveRepair, QStringLiteral("维修项目"), l.goods, l.dj, l.sl, Money(), dateTime,
                                    sheet.operatorName, sheet.warehouse, sheet.customerName, sheet.customerId, l.note, sheet.settlement,
                                    sheet.handler, Money(), kWxLabour, sheet.invoice, Money(), Money(), sheet.chainId, l.ze, l.tc,
                                    l.technician});
        // Marks the held copy as saved if the sheet was ever held; otherwise no row matches. It
        // works by number, which is why openHeld continues under the held one.
        db.execute(QStringLiteral("update TempSheet set Savezt = 1 where id = :v0"), {sheet.id});
        // The open and staged lines go last and in the same unit, so a failed posting leaves the
        // sheet as it was for another try.
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheet.id});
        db.execute(QStringLiteral("delete from T_Table1 where id = :v0"), {sheet.id});
    });
    // The result already holds what Posting::run reported; posted and number are set only after
    // the unit has succeeded.
    if (!done) return result;
    result.posted = true;
    result.number = sheet.id;
    return result;
}

void holdRepair(DbConnection& db, const RepairSheet& sheet)
{
    asUnit(db, [&] {
        // Holding a reopened sheet again replaces its earlier copy; without this delete its lines
        // would be there twice.
        db.execute(QStringLiteral("delete from TempSheet where id = :v0"), {sheet.id});
        // Placeholders are numbered in the order they appear.
        db.execute(QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,bz,ze,wx_zt,W_Name,Provide_id,Provide_Name,Zt,Date_Time,InvoiceNO,"
                                  "Savezt,Personnel_Name,CarNO,Chain_ID)"
                                  " select id, P_ID, SL, DJ, bz, ze, coalesce(wx_zt,0), :v0, :v1, :v2, :v3, :v4, :v5, 0, :v6, :v7, :v8"
                                  " from T_Table where id = :v9 order by Auto_ID"),
                   {sheet.warehouse, sheet.customerId, sheet.customerName, kMoveRepair, dayText(sheet.date), sheet.invoice,
                    sheet.handler, sheet.plate, sheet.chainId, sheet.id});
        // Only after the copy above, which reads these rows.
        db.execute(QStringLiteral("delete from T_Table where id = :v0"), {sheet.id});
    });
}

HeldHead heldHead(DbConnection& db, const QString& heldId)
{
    // Any row will do, as holdRepair repeats the header on each. The 6 has to equal the
    // kMoveRepair that holdRepair writes into Zt, here and in openHeld.
    const ResultSet rs = db.select(QStringLiteral("select id, Provide_id, W_Name, Personnel_Name, InvoiceNO, CarNO, Date_Time from TempSheet"
                                                  " where id = :v0 and Zt = 6 LIMIT 1"),
                                   {heldId});
    HeldHead h;
    if (rs.isEmpty()) return h;
    h.found = true;
    h.id = rs.at(0, 0).toString();
    h.customerId = rs.at(0, 1).toString();
    h.warehouse = rs.at(0, 2).toString();
    h.handler = rs.at(0, 3).toString();
    h.invoice = rs.at(0, 4).toString();
    h.plate = rs.at(0, 5).toString();
    h.date = QDate::fromString(rs.at(0, 6).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return h;
}

// The lines come back under heldId and not under currentId, so the sheet has to go on with the
// held number. The rows in TempSheet stay until the sheet is held again or postRepair marks them.
void openHeld(DbConnection& db, const QString& currentId, const QString& heldId, const QString& userName)
{
    asUnit(db, [&] {
        // Lines a stopped program left under the held number go too.
        db.execute(QStringLiteral("delete from T_Table where id = :v0 or id = :v1"), {currentId, heldId});
        // Read first and written in their held order.
        const ResultSet held = db.select(QStringLiteral("select P_ID, sl, dj, bz, ze, coalesce(wx_zt,0) from TempSheet"
                                                        " where id = :v0 and Zt = 6 order by rowid"),
                                         {heldId});
        for (int r = 0; r < held.rowCount(); ++r)
            db.execute(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,bz,ze,wx_zt,U_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                       {heldId, held.at(r, 0), held.at(r, 1).toMoney(), held.at(r, 2).toMoney(), held.at(r, 3), held.at(r, 4).toMoney(),
                        held.at(r, 5).toInt(), userName});
    });
}

QString openQuotation(DbConnection& db, const QString& currentId, const QString& quotationId, const QString& newId,
                      const QString& userName)
{
    QString customerId;
    asUnit(db, [&] {
        // Has to come before the copy, since it also clears newId, the number the copied lines
        // get.
        db.execute(QStringLiteral("delete from T_Table where id = :v0 or id = :v1"), {currentId, newId});
        quotationToRepairLines(db, quotationId, newId, userName);
        // The customer id is the same on each row of a quotation, so one is enough. It stays empty
        // when the quotation has no rows. The quotation itself is left unchanged.
        customerId = db.scalar(QStringLiteral("select C_ID from Quotations where id = :v0 LIMIT 1"), {quotationId}).toString();
    });
    return customerId;
}

// Belongs with balanceShown: the sign is told by the caption and the amount is shown without it. A
// balance of -120 reads "客户预付：" and 120, while zero counts as "客户欠款：".
QString Customer::balanceCaption() const
{
    return balance < Money() ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款：");
}

Money Customer::balanceShown() const { return balance < Money() ? -balance : balance; }

// An empty or unknown id gives a Customer with found false, which callers have to test;
// saveQuotation then keeps the name on the sheet.
Customer customer(DbConnection& db, const QString& id)
{
    Customer c;
    if (id.isEmpty()) return c;
    const ResultSet rs =
        db.select(QStringLiteral("select C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Money from CustomerBasic where C_ID = :v0"), {id});
    if (rs.isEmpty()) return c;
    c.found = true;
    c.id = rs.at(0, 0).toString();
    c.name = rs.at(0, 1).toString();
    c.contact = rs.at(0, 2).toString();
    c.phone = rs.at(0, 3).toString();
    c.plate = rs.at(0, 4).toString();
    c.balance = rs.at(0, 5).toMoney();
    return c;
}

QStringList plates(DbConnection& db, const QString& customerId)
{
    return firstColumn(db.select(QStringLiteral("select C_CarNO from C_CarBasic where C_ID = :v0 order by C_CarNO"), {customerId}));
}

// The plate is trimmed before the lookup, and a blank one is not looked up at all. An unknown
// plate leaves found false.
Vehicle vehicle(DbConnection& db, const QString& plate)
{
    Vehicle v;
    if (plate.trimmed().isEmpty()) return v;
    const ResultSet rs = db.select(QStringLiteral("select C_ID, CarType from C_CarBasic where C_CarNO = :v0 LIMIT 1"), {plate.trimmed()});
    if (rs.isEmpty()) return v;
    v.found = true;
    v.customerId = rs.at(0, 0).toString();
    v.carType = rs.at(0, 1).toString();
    return v;
}

QStringList warehouseNames(DbConnection& db)
{
    return firstColumn(db.select(QStringLiteral("select W_Name from WareBasic order by W_Name")));
}

}  // namespace Repairs
