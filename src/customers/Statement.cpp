/*
 * Builds the select statements behind the receivables pages and returns their rows; nothing is
 * written. A query starts from a fixed text, and small helpers append conditions to it while
 * pushing the matching values into the same Params, so text and values have to grow together. The
 * helpers name columns through table aliases, p for PJ_CK and c for CustomerBasic, which the
 * calling query must provide. Amounts come from the header columns that Receipts posts to, so an
 * advance on a receipt header appears here as a negative open amount.
 */
#include "Statement.h"

#include "db/ProcSupport.h"

namespace Statement {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The outer brackets are needed because callers put a minus sign in front of it to turn an
// overpayment into a positive figure. It works only where PJ_CK has the alias p.
const char* const kOpen = "(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0) - coalesce(p.YFK_JE,0))";

// Returns the placeholder of the value just pushed: the first gives :v0, the next :v1. Values
// already in the list shift the numbering, so a query with a fixed :v0 must fill that place first.
QString param(Params& p, const Value& v)
{
    p.push_back(v);
    return QStringLiteral(":v%1").arg(p.size() - 1);
}

void addPeriod(QString& sql, Params& p, const Filter& f, const char* column)
{
    // The end is exclusive and lies one day after f.to, because Date_Time also carries a time. For
    // 2024-03-01 to 2024-03-31 the bound is < 2024-04-01, which keeps a document of the last
    // evening; <= 2024-03-31 would lose it.
    const QString from = f.from.toString(S("yyyy-MM-dd"));
    const QString to = proc::dayAfter(f.to.toString(S("yyyy-MM-dd")));
    const QString a = param(p, from);
    const QString b = param(p, to);
    sql += S(" and ") + S(column) + S(" >= ") + a + S(" and ") + S(column) + S(" < ") + b;
}

// The name, handler and type conditions of the top panel.
void addPartner(QString& sql, Params& p, const Filter& f, const char* nameColumn, const char* handlerColumn)
{
    if (!f.customerName.isEmpty()) sql += S(" and ") + S(nameColumn) + S(" = ") + param(p, f.customerName);
    if (!f.handler.isEmpty() && f.handler != S("所有员工")) sql += S(" and ") + S(handlerColumn) + S(" = ") + param(p, f.handler);
    // A list holding just '00000001' counts as no restriction, like an empty one. Other lists
    // filter on c.C_Type, which is why the queries using this helper join CustomerBasic as c.
    if (!f.typeList.isEmpty() && f.typeList != S("'00000001'")) proc::addCodeList(sql, p, S("c.C_Type"), f.typeList);
}

QString headerColumns(bool plainOpen)
{
    const QString open = S(kOpen);
    QString cols = S("p.id, p.Date_Time, p.C_id, p.C_Name, p.W_Name, p.InvoiceNO, p.sm, p.YS_je, p.SS_je, p.YH_je, p.YFK_JE as yfk_je, ");
    // The plain form gives one signed qk and no yf column. The split form never shows a negative:
    // an open amount of -20 becomes qk 0 and yf 20.
    if (plainOpen)
        cols += S("mvalue(") + open + S(") as qk, ");
    else
        cols += S("mvalue(case when ") + open + S(" > 0 then ") + open + S(" else 0 end) as qk, mvalue(case when ") + open
                + S(" < 0 then -") + open + S(" else 0 end) as yf, ");
    return cols + S("p.Personnel_Name, p.Settlement, p.bz, p.dj_zt as Dj_zt, p.HK_Date_Time");
}

}  // namespace

ResultSet customerBalances(DbConnection& db, const Filter& f, bool owingOnly)
{
    // qk and t_yf are split per header before summing, so debts and advances do not cancel out.
    // Headers open with 100 and -30 give qk 100 and t_yf 30, while je, with no yfk involved, nets
    // to 70. The owing filter tests je, so a customer whose advances cover the debts is left out
    // although qk is above 0.
    const QString open = S(kOpen);
    Params p;
    QString sql = S("select p.C_id, p.C_Name, mvalue(sum(coalesce(p.YS_je,0))) as YS, mvalue(sum(coalesce(p.SS_je,0))) as SS,"
                    " mvalue(sum(coalesce(p.YH_je,0))) as YH, mvalue(sum(coalesce(p.YFK_JE,0))) as yfk,"
                    " mvalue(sum(case when ")
                  + open + S(" > 0 then ") + open + S(" else 0 end)) as qk, mvalue(sum(case when ") + open + S(" < 0 then -") + open
                  + S(" else 0 end)) as t_yf,"
                    " mvalue(sum(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0))) as je"
                    " from PJ_CK p join CustomerBasic c on c.C_id = p.C_id where 1 = 1");
    addPartner(sql, p, f, "p.C_Name", "p.Personnel_Name");
    if (!f.allTime) addPeriod(sql, p, f, "p.Date_Time");
    sql += S(" group by p.C_id, p.C_Name");
    if (owingOnly) sql += S(" having sum(coalesce(p.YS_je,0) - coalesce(p.SS_je,0) - coalesce(p.YH_je,0)) > 0");
    sql += S(" order by p.C_id");
    return db.select(sql, p);
}

ResultSet customerHeaders(DbConnection& db, const QString& customerId, const Filter& f)
{
    Params p;
    // From the filter only the period is used here; name, handler and type are ignored because the
    // customer is already fixed by its number.
    QString sql = S("select ") + headerColumns(false) + S(" from PJ_CK p where p.C_id = ") + param(p, customerId);
    if (!f.allTime) addPeriod(sql, p, f, "p.Date_Time");
    sql += S(" order by p.Date_Time desc, p.id desc");
    return db.select(sql, p);
}

QString detailCaption(const QString& customerName, const Filter& f)
{
    if (f.allTime) return customerName + S("  查询时间：所有时间");
    return customerName + S("  查询时间：") + f.from.toString(S("yyyy-MM-dd")) + S("至") + f.to.toString(S("yyyy-MM-dd"));
}

ResultSet documents(DbConnection& db, const Filter& f, bool owingOnly, int kind)
{
    Params p;
    QString sql = S("select ") + headerColumns(kind != 0) + S(" from PJ_CK p join CustomerBasic c on c.C_id = p.C_id where 1 = 1");
    addPartner(sql, p, f, "p.C_Name", "p.Personnel_Name");
    // Owing documents are listed whatever their date, since an old debt is still a debt. Otherwise
    // the period applies, and f.allTime is not consulted.
    if (owingOnly)
        sql += S(" and ") + S(kOpen) + S(" > 0");
    else
        addPeriod(sql, p, f, "p.Date_Time");
    if (kind >= 1 && kind <= 3) sql += S(" and p.dj_zt = ") + param(p, kind);
    sql += S(" order by p.Date_Time desc, p.id desc");
    return db.select(sql, p);
}

ResultSet goodsLines(DbConnection& db, const QString& id, int kind)
{
    // The impossible condition gives a receipt a valid result set without rows, so the caller
    // needs no special case.
    if (kind == 3) return db.select(S("select s.Auto_ID, s.id from StockChange s where 1 = 0"));
    // Quantities are shown without their sign: Sl -3 at price 10 and rate 0.9 gives sl 3 and zje
    // 27. The left join keeps lines whose goods no longer has a PartBasic row.
    return db.select(S("select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, b.P_Name, s.T_P_Unit, s.Dj, mvalue(abs(s.Sl)) as sl,"
                       " mmul(mmul(s.Dj, abs(s.Sl)), s.dzl) as zje, s.dzl, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name,"
                       " s.Personnel_Name, s.ch, s.ys, s.pz"
                       " from StockChange s left join PartBasic b on b.P_ID = s.P_ID where s.id = :v0 order by s.Auto_ID"),
                     {id});
}

ResultSet periodHeaders(DbConnection& db, const Filter& f)
{
    Params p;
    // Reads SS and YH, where a receipt header keeps its full amounts, not SS_je and YH_je, which
    // hold its unallocated rest.
    QString sql = S("select p.id as ID, p.Date_Time, p.C_id, p.C_Name, p.Personnel_Name, p.SS as ss, p.YH as yh, p.Settlement, p.dj_zt"
                    " from PJ_CK p join CustomerBasic c on c.C_id = p.C_id where 1 = 1");
    addPartner(sql, p, f, "p.C_Name", "p.Personnel_Name");
    addPeriod(sql, p, f, "p.Date_Time");
    sql += S(" order by p.Date_Time desc, p.id desc");
    return db.select(sql, p);
}

ResultSet reconciliation(DbConnection& db, const Filter& f)
{
    Params p;
    // Unlike goodsLines the sign of Sl is kept, so lines of opposite sign offset each other when
    // zje is added up.
    QString sql = S("select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, b.P_Name, s.T_P_Unit, s.dzl, s.Dj, s.Sl as sl,"
                    " mmul(mmul(s.Dj, s.Sl), s.dzl) as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name,"
                    " s.ch, s.ys, s.pz, s.DW_ID"
                    " from StockChange s join CustomerBasic c on c.C_id = s.DW_ID left join PartBasic b on b.P_ID = s.P_ID"
                    " where s.Zt in (4,5)");
    addPartner(sql, p, f, "s.DW_Name", "s.Personnel_Name");
    addPeriod(sql, p, f, "s.Date_Time");
    sql += S(" order by s.Date_Time desc, s.Auto_ID desc");
    return db.select(sql, p);
}

ResultSet paymentRecords(DbConnection& db, const QString& documentId)
{
    // Searches by the document paid, not by the voucher that paid it. The advance record of a
    // receipt points at the receipt itself, so its own number finds that record.
    return db.select(S("select Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, zt, FkTo_ID from KhFk where FkTo_ID = :v0"
                       " order by Date_Time, Fk_ID"),
                     {documentId});
}

ResultSet header(DbConnection& db, const QString& documentId)
{
    return db.select(S("select p.id, p.Date_Time, p.C_Name, p.bz, p.YS_je, p.SS_je, p.YH_je, mvalue(") + S(kOpen)
                         + S(") as qk, p.dj_zt from PJ_CK p where p.id = :v0"),
                     {documentId});
}

ResultSet customerChoices(DbConnection& db, const QString& text)
{
    // The 0 takes place :v0 for the C_Stop test, so the search conditions must be added after it.
    // A NULL C_Stop counts as enabled.
    Params p{0};
    QString sql = S("select C_ID as id, C_Name as mc, C_Tel as dh, C_Address as dz from CustomerBasic where C_ID <> ''"
                    " and coalesce(C_Stop,0) = :v0");
    proc::addContains(sql, p, {S("C_ID"), S("C_Name"), S("C_NameShort"), S("CarNO")}, text.trimmed());
    sql += S(" order by C_ID");
    return db.select(sql, p);
}

}  // namespace Statement
