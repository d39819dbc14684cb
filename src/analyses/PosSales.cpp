/*
 * Each query starts from a fixed select, takes its conditions through BoundQuery, then its order
 * or grouping, and runs last. The select texts that use kPosNumber end in a bare column name,
 * which that fragment completes, so it must be joined on before any other condition.
 */
#include "PosSales.h"

#include "db/BoundQuery.h"

namespace PosSales {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The POS documents are those the front end numbers "LS…".
const QString kPosNumber = S(" like 'LS%'");

// The inner join drops lines whose goods have no PartBasic row. zje is price times quantity, then
// times dzl: 10 × 3 × 0.9 gives 27.
const QString kLineColumns = S(
    "select c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, c.T_P_Unit, c.Dj as dj, c.Sl as sl, mmul(mmul(c.Dj, c.Sl), c.dzl) as zje, c.Date_Time,"
    " c.U_Name, c.W_Name, c.DW_Name, c.dzl, c.DW_id, c.Personnel_Name from StockChange c join PartBasic p on p.P_ID = c.P_ID");

// The columns are passed in because the header queries use bare names and the line queries need
// the c. prefix.
void people(BoundQuery& q, const QString& employeeColumn, const QString& cashierColumn, const PosFilter& f)
{
    q.equalsIfSet(employeeColumn, f.employee);
    q.equalsIfSet(cashierColumn, f.cashier);
}

}  // namespace

ResultSet documents(DbConnection& db, const PosFilter& f)
{
    // lr takes cost and YH_je off YS_je: 100 - 60 - 5 gives 35.
    BoundQuery q(S("select id, Date_Time, C_id, C_Name, W_Name, mvalue(YS_je - XS_CB - YH_je) as lr, YS_je, SS_je, YH_je, Personnel_Name,"
                   " bz, Dj_zt, FK_Xj, FK_Czk, FK_Xyk, FK_Djq, fk_jf, U_Name from PJ_CK where Dj_zt = 1 and id")
                 + kPosNumber);
    q.period(S("Date_Time"), f.from, f.to);
    q.contains({S("C_id"), S("id"), S("C_Name")}, f.text);
    people(q, S("Personnel_Name"), S("U_Name"), f);
    q.sql(S(" order by Date_Time desc"));
    return q.select(db);
}

ResultSet documentLines(DbConnection& db, const QString& id)
{
    BoundQuery q(kLineColumns + S(" where c.id = "));
    q.sql(q.bind(Value(id)));
    return q.select(db);
}

ResultSet soldLines(DbConnection& db, const PosFilter& f)
{
    // Zt 4 leaves out the return lines (Zt 5), which cashierLines keeps.
    BoundQuery q(kLineColumns + S(" where c.Zt = 4 and c.id") + kPosNumber);
    q.period(S("c.Date_Time"), f.from, f.to);
    q.contains({S("c.P_ID"), S("p.P_Name"), S("p.P_NameShort"), S("c.id"), S("p.P_Tm"), S("c.DW_id"), S("c.DW_Name")}, f.text);
    people(q, S("c.Personnel_Name"), S("c.U_Name"), f);
    q.sql(S(" order by c.Date_Time desc"));
    return q.select(db);
}

ResultSet cashierTotals(DbConnection& db, const PosFilter& f)
{
    // Without a Dj_zt condition, these sums can differ from the total of the rows documents lists.
    BoundQuery q(S("select U_Name as u_name, mvalue(sum(YS_je)) as ys, mvalue(sum(SS_je)) as ss, mvalue(sum(YH_je)) as yh,"
                   " mvalue(sum(FK_Xj)) as xj, mvalue(sum(FK_Czk)) as czk, mvalue(sum(FK_Xyk)) as xyk, mvalue(sum(FK_Djq)) as djq,"
                   " mvalue(sum(fk_jf)) as jf from PJ_CK where id")
                 + kPosNumber);
    q.period(S("Date_Time"), f.from, f.to);
    people(q, S("Personnel_Name"), S("U_Name"), f);
    q.sql(S(" group by U_Name order by U_Name"));
    return q.select(db);
}

ResultSet cashierLines(DbConnection& db, const QString& cashier, const QDate& from, const QDate& to)
{
    BoundQuery q(kLineColumns + S(" where c.id") + kPosNumber);
    // Set unconditionally, unlike in people: an empty name does not widen the result to every
    // cashier.
    q.sql(S(" and c.U_Name = ") + q.bind(Value(cashier)));
    q.period(S("c.Date_Time"), from, to);
    return q.select(db);
}

}  // namespace PosSales
