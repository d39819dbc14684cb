/*
 * Finds stored sheets, orders and quotations, shows their lines and lets a user pick lines of one
 * to copy. search fills a tab's list and detail gives the lines of one entry; choose checks the
 * right and the row's state, then copies the lines into T_OpenTempSP under the user's name. tick,
 * tickAll and setQuantity change that working copy, chooserLines reads it back and copyChosen
 * hands over to a stored procedure. Held sheets and orders share TempSheet, where orders have Zt
 * 22 or 44; receipts and sales come from StockChange with Zt 2 and 4.
 */
#include "OpenSheet.h"

#include "core/Convert.h"
#include "db/ProcSupport.h"
#include "session/Rights.h"

#define S(x) QStringLiteral(x)

namespace OpenSheet {

namespace {

// Period and "contains" filters, all bound.
void addPeriod(QString& sql, Params& p, const QString& column, const Filter& f)
{
    if (!f.byDate) return;
    // The placeholder number is the size of p before the push, so with one value already bound the
    // two limits become :v1 and :v2. Pushing first would shift the names.
    sql += S(" and %1 >= :v%2").arg(column).arg(p.size());
    p.push_back(f.from.left(10));
    sql += S(" and %1 < :v%2").arg(column).arg(p.size());
    // The upper limit is exclusive and one day later, so times during the last day still match: a
    // period up to the 5th ends below the 6th.
    p.push_back(proc::dayAfter(f.to.left(10)));
}

// Gives one row per order by grouping the TempSheet lines by id: max picks one value for the
// header columns and sum adds the lines, so a price of 10, a quantity of 2 and a dzl of 0.9 add 18
// to zje. The left join keeps orders whose partner record is missing.
ResultSet orders(DbConnection& db, bool purchase, const Filter& f)
{
    const QString partner = purchase ? S("ProvideBasic") : S("CustomerBasic");
    const QString key = purchase ? S("p.Provide_id") : S("p.C_id");
    const QString cols = purchase ? S("max(p.Provide_Name) as Provide_Name, max(p.Provide_Linkman) as Provide_Linkman,"
                                      " max(p.Provide_Tel) as Provide_Tel, max(p.Provide_Address) as Provide_Address,"
                                      " mvalue(max(p.Provide_Money)) as Provide_Money")
                                  : S("max(p.C_Name) as C_Name, max(p.C_Linkman) as C_Linkman, max(p.C_Tel) as C_Tel,"
                                      " max(p.C_Address) as C_Address, mvalue(max(p.C_Money)) as C_Money");
    const QString name = purchase ? S("p.Provide_Name") : S("p.C_Name");
    Params p{purchase ? 22 : 44};
    QString sql = S("select t.id, max(t.W_Name) as W_Name, max(t.Provide_id) as Provide_id, max(t.Date_Time) as Date_Time,"
                    " max(t.Personnel_Name) as Personnel_Name, max(t.Settlement) as Settlement, max(t.u_name) as U_Name,"
                    " max(t.JhRQ) as JhRQ, mvalue(max(t.YFJE)) as yfje, max(t.Savezt) as SaveZT, max(t.dj_bz) as dj_bz, ")
                  + cols
                  + S(", mvalue(sum(mmul(mmul(t.dj, t.sl), t.dzl))) as zje, mvalue(sum(t.sl)) as zsl from TempSheet t left join ") + partner
                  + S(" p on ") + key + S(" = t.Provide_id where t.Zt = :v0 and coalesce(t.Savezt,0) = 0");
    addPeriod(sql, p, S("t.Date_Time"), f);
    proc::addContains(sql, p, {S("t.id")}, f.id.trimmed());
    proc::addContains(sql, p, {S("t.Provide_id"), name}, f.partner.trimmed());
    proc::addContains(sql, p, {S("t.Personnel_Name")}, f.clerk.trimmed());
    sql += S(" group by t.id order by max(t.Date_Time) desc");
    return db.select(sql, p);
}

// The condition 1 = 1 gives the optional filters a where clause to extend. In the total each part
// goes through coalesce, because one null would make the whole sum null: null, 80 and 20 give 100.
ResultSet quotations(DbConnection& db, const Filter& f)
{
    Params p;
    // Every quotation once, those with labour only included.
    QString sql = S("select id, max(Date_Time) as Date_Time, max(C_ID) as C_ID, max(C_Name) as C_Name, max(CarNO) as CarNO,"
                    " max(C_Type) as C_Type, max(Fault) as Fault, max(bz) as bz, max(Personnel_Name) as Personnel_Name,"
                    " mvalue(max(PJ_je)) as pj_je, mvalue(max(WX_je)) as wx_je, mvalue(max(Other_je)) as Other_je,"
                    " mvalue(coalesce(max(PJ_je),0) + coalesce(max(WX_je),0) + coalesce(max(Other_je),0)) as zje"
                    " from Quotations where 1 = 1");
    proc::addContains(sql, p, {S("id")}, f.id.trimmed());
    proc::addContains(sql, p, {S("C_Name")}, f.partner.trimmed());
    proc::addContains(sql, p, {S("Personnel_Name")}, f.clerk.trimmed());
    addPeriod(sql, p, S("Date_Time"), f);
    sql += S(" group by id order by max(Date_Time) desc");
    return db.select(sql, p);
}

// A column the result lacks reads as empty, not as an error, so the tests for "1" in choose simply
// do not match then.
QString cell(const ResultSet& rs, int row, const char* column)
{
    const int c = rs.indexOf(QString::fromLatin1(column));
    return c < 0 ? QString() : rs.at(row, c).toString();
}

// The inserts in buildChooser fill these columns by position; a column added here needs its value
// at the same place in all three selects.
const char* kChooserCols =
    "id,P_ID,T_P_Unit,T_P_Tm,SL,DJ,dzl,ZE,W_Name,WX_ZT,Personnel_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,zt,SaveZT,"
    "bz,Useful_Life,Chain_ID,JhRQ,YFJE,Settlement,T_SL,Select_zt,U_Name,dj_bz,CH,YS,PZ";

// Replaces the user's whole working copy with the lines of one document. Each line starts ticked
// and with T_SL equal to SL, so the full quantity is taken until the user changes it.
void buildChooser(DbConnection& db, Tab tab, const QString& id, const QString& useName)
{
    asUnit(db, [&] {
        db.execute(S("delete from T_OpenTempSP where U_Name = :v0"), {useName});
        const QString into = S("insert into T_OpenTempSP(") + QString::fromLatin1(kChooserCols) + S(") ");
        if (tab == Tab::Held) {
            // abs drops the sign from both SL and T_SL. Lines with quantity 0 are left out, and
            // the Zt condition keeps out orders under the same id.
            db.execute(into + S("select id,P_ID,T_P_Unit,T_P_Tm,abs(sl),dj,dzl,ze,W_Name,wx_zt,Personnel_Name,Provide_id,"
                                "Provide_Name,Date_Time,InvoiceNO,Zt,Savezt,bz,Useful_Life,Chain_ID,JhRQ,YFJE,Settlement,"
                                "abs(sl),1,:v0,dj_bz,CH,YS,PZ from TempSheet where id = :v1 and sl <> 0 and Zt not in (22,44)"),
                       {useName, id});
        } else if (tab == Tab::Receipts || tab == Tab::Sales) {
            db.execute(into + S("select id,P_ID,T_P_Unit,T_P_Tm,Sl,Dj,dzl,ze,W_Name,wx_zt,Personnel_Name,DW_ID,DW_Name,"
                                "Date_Time,InvoiceNO,Zt,0,bz,Useful_Life,Chain_ID,'',:v0,Settlement,Sl,1,:v1,'',ch,ys,pz"
                                " from StockChange where id = :v2 and Zt = :v3 order by Auto_ID"),
                       {Money(), useName, id, tab == Tab::Receipts ? 2 : 4});
        } else {
            db.execute(into + S("select id,P_ID,T_P_Unit,T_P_Tm,sl,dj,dzl,ze,W_Name,wx_zt,Personnel_Name,Provide_id,"
                                "Provide_Name,Date_Time,InvoiceNO,Zt,Savezt,bz,Useful_Life,Chain_ID,JhRQ,YFJE,Settlement,"
                                "sl,1,:v0,dj_bz,CH,YS,PZ from TempSheet where id = :v1 and sl <> 0 and Zt = :v2"),
                       {useName, id, tab == Tab::PurchaseOrders ? 22 : 44});
        }
    });
}

}  // namespace

// docZt and withPosted matter to held sheets only. The procedures get the period even when byDate
// is off, together with a 0 flag; orders and quotations leave the condition out in addPeriod
// instead.
ResultSet search(DbConnection& db, Tab tab, int docZt, const Filter& f)
{
    switch (tab) {
    case Tab::Held:
        return db.select(S("exec p_OpenTemp :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8"),
                         {docZt, f.id.trimmed(), f.partner.trimmed(), f.clerk.trimmed(), f.byDate ? 1 : 0, f.from, f.to,
                          f.withPosted ? 1 : 0, f.chainId});
    case Tab::Receipts:
        return db.select(S("exec p_OpenTemp2 :v0,:v1,:v2,:v3,:v4,:v5,:v6"),
                         {f.id.trimmed(), f.partner.trimmed(), f.clerk.trimmed(), f.byDate ? 1 : 0, f.from, f.to, f.chainId});
    case Tab::Sales:
        return db.select(S("exec p_OpenTemp3 :v0,:v1,:v2,:v3,:v4,:v5,:v6"),
                         {f.id.trimmed(), f.partner.trimmed(), f.clerk.trimmed(), f.byDate ? 1 : 0, f.from, f.to, f.chainId});
    case Tab::Quotations: return quotations(db, f);
    case Tab::PurchaseOrders: return orders(db, true, f);
    case Tab::SalesOrders: return orders(db, false, f);
    }
    return ResultSet();
}

ResultSet detail(DbConnection& db, Tab tab, const QString& id)
{
    // The four markers take the column names of the table in use while the aliases stay the same,
    // so the caller reads one set of names for each kind of document.
    const QString goodsCols = S("t.P_ID, b.P_Name, b.P_Type, t.T_P_Unit as P_Unit, b.P_Brand, t.%1 as ys, t.%2 as ch, t.%3 as pz,"
                                " t.%4 as dj, t.dzl, ");
    switch (tab) {
    case Tab::Quotations: return ResultSet();
    case Tab::Receipts:
    case Tab::Sales:
        return db.select(S("select ") + goodsCols.arg(S("ys"), S("ch"), S("pz"), S("Dj"))
                          + S("t.Sl as sl, mmul(mmul(t.Sl, t.Dj), t.dzl) as zje from StockChange t"
                              " left join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and t.Zt = :v1 order by t.Auto_ID"),
                      {id, tab == Tab::Receipts ? 2 : 4});
    case Tab::Held:
    case Tab::PurchaseOrders:
    case Tab::SalesOrders: {
        const QString kinds = tab == Tab::Held ? S("t.Zt not in (22,44)") : tab == Tab::PurchaseOrders ? S("t.Zt = 22") : S("t.Zt = 44");
        return db.select(S("select ") + goodsCols.arg(S("YS"), S("CH"), S("PZ"), S("dj"))
                          + S("mvalue(abs(t.sl)) as sl, mmul(mmul(abs(t.sl), t.dj), t.dzl) as zje from TempSheet t"
                              " left join PartBasic b on b.P_ID = t.P_ID where t.id = :v0 and t.sl <> 0 and ")
                          + kinds + S(" order by t.P_ID, t.CH"),
                      {id});
    }
    }
    return ResultSet();
}

QString detailTitle(Tab tab)
{
    switch (tab) {
    case Tab::Held: return S("临时保存单据明细");
    case Tab::Receipts: return S("进货单据明细");
    case Tab::Sales: return S("销售单据明细");
    case Tab::PurchaseOrders: return S("采购订单明细");
    case Tab::SalesOrders: return S("销售订单明细");
    case Tab::Quotations: break;
    }
    return QString();
}

// Only for held sheets does the right depend on docZt: 2 asks for Purchase 9, 4 for Sale 10. Where
// no right is assigned an empty Right comes back, so callers ask needed() before held().
Right chooseRight(Tab tab, int docZt)
{
    switch (tab) {
    case Tab::Held:
        switch (docZt) {
        case 2: return {Rights::Purchase, 9};
        case 3: return {Rights::Purchase, 11};
        case 4: return {Rights::Sale, 10};
        case 5: return {Rights::Sale, 12};
        case 6: return {Rights::Sale, 17};
        default: return {};
        }
    case Tab::PurchaseOrders: return {Rights::Purchase, 14};
    case Tab::SalesOrders: return {Rights::Sale, 17};
    default: return {};
    }
}

Right deleteRight(Tab tab, int docZt)
{
    switch (tab) {
    case Tab::Held: return chooseRight(tab, docZt);
    case Tab::PurchaseOrders: return {Rights::Purchase, 13};
    case Tab::SalesOrders: return {Rights::Sale, 16};
    default: return {};
    }
}

// Checks the right first, then the state of the row. An empty string means only that nothing was
// refused: it also comes back for a row out of range and for quotations, where no working copy is
// built.
QString choose(DbConnection& db, Tab tab, int docZt, const ResultSet& list, int row, const QString& useName)
{
    const Right right = chooseRight(tab, docZt);
    if (right.needed() && !Rights::held(right.group, right.pos)) return Rights::deniedText();
    if (tab == Tab::Receipts || tab == Tab::Sales) {
        if (row >= 0 && row < list.rowCount() && cell(list, row, "th_zt") == S("1")) return S("该单据已经退过货了，请选择其它单据！");
    }
    // Has to precede the lines below, which read the row from list without a range check of their
    // own.
    if (row < 0 || row >= list.rowCount()) return QString();
    if (tab == Tab::Held && cell(list, row, "SaveZT") == S("1")) return S("已过账的单据不能选中！");
    if (tab == Tab::Quotations) return QString();
    buildChooser(db, tab, cell(list, row, "id"), useName);
    return QString();
}

// Unticked lines are listed as well. zje follows the quantity to take, not the document's: with SL
// 5, T_SL 2, a price of 10 and a dzl of 1 it is 20.
ResultSet chooserLines(DbConnection& db, const QString& useName, const QString& id)
{
    return db.select(S("select t.Auto_ID, t.id, t.P_ID, b.P_Name, t.T_P_Unit, b.P_Unit, t.T_P_Tm, t.SL, t.DJ, t.dzl, t.Select_zt,"
                    " t.U_Name, t.T_SL as t_sl, mmul(mmul(t.DJ, t.T_SL), t.dzl) as zje, b.P_Type, t.CH as ch, t.YS as ys,"
                    " t.PZ as pz from T_OpenTempSP t left join PartBasic b on b.P_ID = t.P_ID"
                    " where t.U_Name = :v0 and t.id = :v1 order by t.Auto_ID"),
                  {useName, id});
}

// Unticking also undoes a changed quantity: SL 5 with T_SL 2 goes back to 5. Ticking leaves T_SL
// alone.
void tick(DbConnection& db, int64_t autoId, bool ticked)
{
    if (ticked)
        db.execute(S("update T_OpenTempSP set Select_zt = 1 where Auto_ID = :v0"), {autoId});
    else
        db.execute(S("update T_OpenTempSP set Select_zt = 0, T_SL = SL where Auto_ID = :v0"), {autoId});
}

void tickAll(DbConnection& db, const QString& useName, bool ticked)
{
    if (ticked)
        db.execute(S("update T_OpenTempSP set Select_zt = 1 where U_Name = :v0"), {useName});
    else
        db.execute(S("update T_OpenTempSP set Select_zt = 0, T_SL = SL where U_Name = :v0"), {useName});
}

// The limit is SL, the document's quantity, not the last entry, so a line cut from 5 to 2 can go
// up to 5 again. The comparison ignores signs, so 6 and -6 are both refused there.
QString setQuantity(DbConnection& db, int64_t autoId, const QString& typed)
{
    const Money value = TDMConv::VariantToFloat(Value(typed.trimmed()));
    const Value sl = db.scalar(S("select SL from T_OpenTempSP where Auto_ID = :v0"), {autoId});
    if (sl.isNull()) return QString();
    if (abs(value) > abs(sl.toMoney())) return S("数量不能大于原单据数量！");
    db.execute(S("update T_OpenTempSP set T_SL = :v0 where Auto_ID = :v1"), {value, autoId});
    return QString();
}

QString remove(DbConnection& db, Tab tab, int docZt, const QString& id)
{
    switch (tab) {
    case Tab::Receipts: return S("进货单不能删除！");
    case Tab::Sales: return S("销售单不能删除！");
    case Tab::Quotations: return S("估价单不能删除！");
    default: break;
    }
    const Right right = deleteRight(tab, docZt);
    if (right.needed() && !Rights::held(right.group, right.pos)) return Rights::deniedText();
    // All lines under the id go at once. The Zt condition keeps the deletion of a held sheet away
    // from orders with the same id, and the other way round.
    if (tab == Tab::Held)
        db.execute(S("delete from TempSheet where id = :v0 and Zt not in (22,44)"), {id});
    else
        db.execute(S("delete from TempSheet where id = :v0 and Zt = :v1"), {id, tab == Tab::PurchaseOrders ? 22 : 44});
    return QString();
}

QString deleteQuestion(Tab tab)
{
    return tab == Tab::Held ? S("是否要删除该单据?") : S("是否要删除该订单信息?");
}

// No lines are passed, so ticks and quantities must already be stored through tick, tickAll and
// setQuantity when this runs.
void copyChosen(DbConnection& db, const QString& useName, const QString& sheetId, const QString& chosenId)
{
    asUnit(db, [&] { db.execute(S("exec p_S_OpenTemp :v0,:v1,:v2"), {useName, sheetId, chosenId}); });
}

}  // namespace OpenSheet
