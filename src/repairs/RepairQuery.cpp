/*
 * Builds and runs the SELECT statements behind the repair query's lists and its filter boxes. Each
 * list function starts from a statement whose where clause pins the document kind, appends an "
 * and ..." condition for each filter that is set, then the ordering, and passes text and
 * parameters to the database together. The helpers bind filter values under names taken from their
 * position in the parameter list, so a condition and its value must be appended as a pair, before
 * anything else is bound.
 */
#include "RepairQuery.h"

#include "db/ProcSupport.h"

namespace Repairs {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The "all" entries are matched by their exact wording, so a filter box must offer the same text;
// any other non-empty text becomes a condition.
bool chosen(const QString& listText)
{
    return !listText.isEmpty() && listText != S("所有员工") && listText != S("所有类型");
}

// The placeholder number is the list size before the push: with two values already bound the
// condition reads :v2 and the value lands at index 2. The column name is spliced in as plain text,
// so it must be a name fixed in code, not user input.
void addEqual(QString& sql, Params& p, const QString& column, const QString& listText)
{
    if (!chosen(listText)) return;
    sql += S(" and %1 = :v%2").arg(column).arg(p.size());
    p.push_back(listText);
}

// The upper bound is exclusive and one day later, so the last day counts with all its times: a
// period ending 2024-03-05 asks for < 2024-03-06 and keeps an entry of 2024-03-05 17:20.
void addPeriod(QString& sql, Params& p, const QString& column, const RepairQueryFilter& f)
{
    sql += S(" and %1 >= :v%2").arg(column).arg(p.size());
    p.push_back(f.from.toString(QStringLiteral("yyyy-MM-dd")));
    sql += S(" and %1 < :v%2").arg(column).arg(p.size());
    p.push_back(proc::dayAfter(f.to.toString(QStringLiteral("yyyy-MM-dd"))));
}

}  // namespace

// Missing amounts count as zero. With YS_je 500, SS_je 300, YH_je 50 and XS_CB 320, qk is 150 and
// lr is 130.
ResultSet repairOrders(DbConnection& db, const RepairQueryFilter& f)
{
    Params p;
    QString sql = S("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je, Other_je, YS_je, SS_je, YH_je,"
                    " mvalue(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0)) as qk, HK_Date_Time, Personnel_Name,"
                    " Settlement, bz, Dj_zt, mvalue(coalesce(YS_je,0) - coalesce(XS_CB,0) - coalesce(YH_je,0)) as lr, XS_CB"
                    " from PJ_CK where Dj_zt = 4");
    proc::addContains(sql, p, {S("C_id"), S("C_Name")}, f.customer.trimmed());
    proc::addContains(sql, p, {S("CarNO")}, f.plate.trimmed());
    proc::addContains(sql, p, {S("InvoiceNO"), S("id")}, f.number.trimmed());
    addEqual(sql, p, S("Personnel_Name"), f.person);
    addEqual(sql, p, S("CType"), f.model);
    // The debt condition replaces the period. It tests for "not zero", so an order paid beyond
    // what is owed, with a negative qk, is listed too.
    if (f.debtsOnly) sql += S(" and coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) <> 0");
    else addPeriod(sql, p, S("Date_Time"), f);
    sql += S(" order by Date_Time desc, id desc");
    return db.select(sql, p);
}

// The joins are inner: a labour line without its RepairBasic item or its kind 4 header does not
// appear.
ResultSet repairLabour(DbConnection& db, const RepairQueryFilter& f)
{
    Params p;
    QString sql = S("select s.id, s.Zt as zt, s.P_ID, s.Dj as dj, s.Sl as sl, s.ze, s.Date_Time, s.U_Name, s.W_Name, s.DW_ID, s.DW_Name,"
                    " s.Personnel_Name, s.Personnel_Name_wx, s.Settlement, s.wx_zt, h.CarNO, h.CType, r.R_Name"
                    " from StockChange s join RepairBasic r on r.R_ID = s.P_ID join PJ_CK h on h.id = s.id and h.Dj_zt = 4"
                    " where s.Zt = 6 and s.wx_zt = 1");
    addPeriod(sql, p, S("s.Date_Time"), f);
    addEqual(sql, p, S("s.Personnel_Name_wx"), f.person);
    addEqual(sql, p, S("h.CType"), f.model);
    proc::addContains(sql, p, {S("s.DW_Name")}, f.customer.trimmed());
    proc::addContains(sql, p, {S("h.CarNO")}, f.plate.trimmed());
    proc::addContains(sql, p, {S("s.id")}, f.number.trimmed());
    proc::addContains(sql, p, {S("s.P_ID"), S("r.R_Name"), S("r.R_NameShort")}, f.goods.trimmed());
    sql += S(" order by s.Date_Time desc, s.id desc");
    return db.select(sql, p);
}

// A line without wx_zt counts as a part. At price 80, cost 50 and quantity 3, zje is 240 and lr is
// 90.
ResultSet repairParts(DbConnection& db, const RepairQueryFilter& f)
{
    Params p;
    QString sql = S("select s.id, s.Zt, s.Ztsm, s.P_ID, b.P_Name, b.P_Unit, h.CarNO, h.CType, s.Dj as dj, s.Sl as sl,"
                    " mmul(s.Dj, s.Sl) as zje, mmul(coalesce(s.Dj,0) - coalesce(s.Cb,0), s.Sl) as lr, s.Date_Time, s.U_Name,"
                    " s.W_Name, s.DW_Name, s.Personnel_Name"
                    " from StockChange s join PartBasic b on b.P_ID = s.P_ID join PJ_CK h on h.id = s.id and h.Dj_zt = 4"
                    " where s.Zt = 6 and coalesce(s.wx_zt,0) = 0");
    addPeriod(sql, p, S("s.Date_Time"), f);
    proc::addContains(sql, p, {S("s.DW_Name")}, f.customer.trimmed());
    proc::addContains(sql, p, {S("h.CarNO")}, f.plate.trimmed());
    proc::addContains(sql, p, {S("s.id")}, f.number.trimmed());
    proc::addContains(sql, p, {S("s.P_ID"), S("b.P_Name"), S("b.P_NameShort")}, f.goods.trimmed());
    addEqual(sql, p, S("s.Personnel_Name"), f.person);
    addEqual(sql, p, S("h.CType"), f.model);
    sql += S(" order by s.Date_Time desc, s.id desc");
    return db.select(sql, p);
}

// Reads StockChange alone, so labour lines missing from repairLabour for want of an item or header
// still count here. Of the filter, only the period and the technician apply.
ResultSet repairPerformance(DbConnection& db, const RepairQueryFilter& f)
{
    Params p;
    QString sql = S("select Personnel_Name_wx, count(*) as cs, mvalue(coalesce(sum(Sl),0)) as zsl, mvalue(coalesce(sum(ze),0)) as zje,"
                    " mvalue(coalesce(sum(tc),0)) as tcje from StockChange where Zt = 6 and wx_zt = 1");
    addPeriod(sql, p, S("Date_Time"), f);
    addEqual(sql, p, S("Personnel_Name_wx"), f.person);
    sql += S(" group by Personnel_Name_wx order by Personnel_Name_wx");
    return db.select(sql, p);
}

namespace {
// Takes the first column of each row, so the select passed in must name the wanted field first.
QStringList column(const ResultSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}
}  // namespace

QStringList repairTechnicians(DbConnection& db)
{
    // An unset stop flag counts as active, while an unset repair flag leaves the person out.
    return column(db.select(S("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0"
                              " and coalesce(Personnel_Repair,0) <> 0 order by Personnel_id")));
}

QStringList activeCustomerNames(DbConnection& db)
{
    return column(db.select(S("select C_Name from CustomerBasic where coalesce(C_Stop,0) = 0 order by C_ID")));
}

// Empty models are left out, as an empty entry would not filter anything.
QStringList repairModels(DbConnection& db)
{
    return column(db.select(S("select distinct CType from PJ_CK where Dj_zt = 4 and coalesce(CType,'') <> '' order by CType")));
}

}  // namespace Repairs
