#include "PurchaseQuery.h"

#include <QHash>

namespace PurchaseQuery {

namespace {

Column col(const char* name, bool money = false)
{
    Column c;
    c.name = QString::fromLatin1(name);
    c.declType = money ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
    return c;
}

const QString kAbsSl = QStringLiteral("abs(c.Sl)");

// What the three line views share over StockChange c joined with PartBasic
// p: the period, the branch, warehouse and handler, the whole supplier name,
// the categories and the text over the view's own columns.
void lineFilters(BoundQuery& q, const Filter& f, const QStringList& searched)
{
    q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
    q.equalsIfSet(QStringLiteral("c.Chain_ID"), f.chainId);
    q.equalsIfSet(QStringLiteral("c.W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("c.Personnel_Name"), f.handler);
    q.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier.trimmed());
    if (!f.categories.isEmpty())
        q.sql(QStringLiteral(" and p.P_Specifications in (") + q.bindList(f.categories) + QLatin1Char(')'));
    q.contains(searched, f.text);
}

const QString kLines = QStringLiteral(" from StockChange c join PartBasic p on p.P_ID = c.P_ID");
const QString kWithCategory = QStringLiteral(" left join Part_Class k on k.Child_Num = p.P_Specifications");
const QString kKinds = QStringLiteral(" where c.Zt in (2, 3)");

}  // namespace

BoundQuery documentsQuery(const Filter& f)
{
    BoundQuery q(QStringLiteral(
        "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, U_Name as u_name, YF_je, SF_je, YH_je,"
        " mvalue(coalesce(YFK_JE, 0)) as yfk_je,"
        " mvalue(coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0)) as qk,"
        " Personnel_Name, Settlement, bz, dj_zt as Dj_zt from PJ_RK where dj_zt in (1, 2)"));
    q.period(QStringLiteral("Date_Time"), f.from, f.to);
    q.equalsIfSet(QStringLiteral("Chain_ID"), f.chainId);
    q.equalsIfSet(QStringLiteral("W_Name"), f.warehouse);
    q.equalsIfSet(QStringLiteral("Personnel_Name"), f.handler);
    q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier.trimmed());
    q.contains({QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.text);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q;
}

ResultSet documents(DbConnection& db, const Filter& f) { return documentsQuery(f).select(db); }

ResultSet documentLines(DbConnection& db, const QString& id)
{
    return db.select(QStringLiteral("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, p.P_Unit, c.Dj, mvalue(%1) as sl,"
                                    " mmul(c.Dj, %1) as zje, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.Compare_ZW,"
                                    " c.ch, c.ys, c.pz, c.bz")
                         .arg(kAbsSl)
                         + kLines + QStringLiteral(" where c.id = :v0 order by c.Auto_ID"),
                     {id});
}

ResultSet summary(DbConnection& db, const Filter& f)
{
    BoundQuery q(QStringLiteral("select c.P_ID, p.P_Name, c.T_P_Unit, p.P_Type, k.NoteName, mvalue(sum(c.Sl)) as rksl,"
                                " mvalue(case when sum(%1) = 0 then 0 else mdiv(sum(mmul(c.Dj, %1)), sum(%1)) end) as rkje,"
                                " mvalue(sum(mmul(c.Dj, c.Sl))) as zje")
                     .arg(kAbsSl)
                 + kLines + kWithCategory + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("p.P_Tm")});
    q.sql(QStringLiteral(" group by c.P_ID, p.P_Name, p.P_Type, k.NoteName, c.T_P_Unit order by c.P_ID, c.T_P_Unit"));
    return q.select(db);
}

ResultSet flow(DbConnection& db, const Filter& f)
{
    BoundQuery q(QStringLiteral("select c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, c.T_P_Unit, c.Dj, c.Sl as sl, mmul(c.Dj, c.Sl) as zje,"
                                " c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.ch, c.ys, c.pz")
                 + kLines + kKinds);
    lineFilters(q, f,
                {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("c.id"),
                 QStringLiteral("c.ch"), QStringLiteral("p.P_Tm")});
    q.sql(QStringLiteral(" order by c.Auto_ID desc"));
    return q.select(db);
}

ResultSet byCategory(DbConnection& db, const Filter& f)
{
    BoundQuery q(QStringLiteral("select coalesce(k.NoteName, '') as splx, c.Zt, mvalue(sum(%1)) as sl,"
                                " mvalue(sum(mmul(mmul(%1, c.dzl), c.Dj))) as je")
                     .arg(kAbsSl)
                 + kLines + kWithCategory + kKinds);
    lineFilters(q, f, {QStringLiteral("c.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")});
    q.sql(QStringLiteral(" group by k.NoteName, c.Zt order by k.NoteName, c.Zt"));
    const ResultSet groups = q.select(db);

    // The table keeps its rows in the order their categories first arrive;
    // a category name holds 50 characters.
    ResultSet out({col("splx"), col("jhsl", true), col("jhje", true), col("thsl", true), col("thje", true), col("zsl", true),
                   col("zje", true)});
    QHash<QString, int> at;
    for (int i = 0; i < groups.rowCount(); ++i) {
        const QString splx = groups.at(i, 0).toString().left(50);
        int r = at.value(splx, -1);
        if (r < 0) {
            r = out.rowCount();
            at.insert(splx, r);
            out.addRow({Value(splx), Money(), Money(), Money(), Money(), Money(), Money()});
        }
        std::vector<Value>& row = out.row(r);
        const Money sl = groups.at(i, 2).toMoney(), je = groups.at(i, 3).toMoney();
        const bool received = groups.at(i, 1).toInt() == 2;
        const size_t qty = received ? 1 : 3, amount = received ? 2 : 4;
        row[qty] = row[qty].toMoney() + sl;
        row[amount] = row[amount].toMoney() + je;
        row[5] = received ? row[5].toMoney() + sl : row[5].toMoney() - sl;
        row[6] = received ? row[6].toMoney() + je : row[6].toMoney() - je;
    }
    return out;
}

}  // namespace PurchaseQuery
