#include "SalesQuery.h"

#include "db/ProcSupport.h"

#include <QHash>

namespace Sales {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

// The period as a range: from the first day to before the day after the last.
void addPeriod(QString& sql, Params& p, const QString& column, const SalesFilter& f)
{
    sql += QStringLiteral(" and %1 >= :v%2 and %1 < :v%3").arg(column).arg(p.size()).arg(p.size() + 1);
    p.push_back(f.from.toString(kDay));
    p.push_back(f.to.addDays(1).toString(kDay));
}

void addEqual(QString& sql, Params& p, const QString& column, const QString& value)
{
    if (value.isEmpty()) return;
    sql += QStringLiteral(" and %1 = :v%2").arg(column).arg(p.size());
    p.push_back(value);
}

void addCategories(QString& sql, Params& p, const SalesFilter& f)
{
    if (f.categories.isEmpty()) return;
    sql += QStringLiteral(" and b.P_Specifications in (");
    for (int i = 0; i < f.categories.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral(":v%1").arg(p.size());
        p.push_back(f.categories[i]);
    }
    sql += QLatin1Char(')');
}

// The conditions the three movement views share.
void addLineFilters(QString& sql, Params& p, const SalesFilter& f, const QStringList& searched)
{
    addPeriod(sql, p, QStringLiteral("s.Date_Time"), f);
    addEqual(sql, p, QStringLiteral("s.DW_Name"), f.partner.trimmed());
    proc::addContains(sql, p, searched, f.text.trimmed());
    addCategories(sql, p, f);
    addEqual(sql, p, QStringLiteral("s.Chain_ID"), f.chainId);
    addEqual(sql, p, QStringLiteral("s.W_Name"), f.warehouse);
    addEqual(sql, p, QStringLiteral("s.Personnel_Name"), f.handler);
}

const QString kLineFrom = QStringLiteral(" from StockChange s join PartBasic b on b.P_ID = s.P_ID");
const QString kKinds = QStringLiteral(" where (s.Zt = 4 or s.Zt = 5)");

}  // namespace

ResultSet salesDocuments(DbConnection& db, const SalesFilter& f)
{
    Params p;
    QString sql = QStringLiteral(
        "select id, Date_Time, C_Name, W_Name, Personnel_Name, YS_je, SS_je, YH_je, mvalue(coalesce(YFK_JE,0)) as yfk_je,"
        " mvalue(YS_je - SS_je - YH_je - coalesce(YFK_JE,0)) as qk, FK_xj, FK_czk, FK_xyk, FK_djq,"
        " mvalue(YS_je - coalesce(XS_CB,0) - YH_je) as lr, Settlement, InvoiceNO, U_Name, bz, C_id, Dj_zt"
        " from PJ_CK where (Dj_zt = 1 or Dj_zt = 2)");
    addPeriod(sql, p, QStringLiteral("Date_Time"), f);
    addEqual(sql, p, QStringLiteral("C_Name"), f.partner.trimmed());
    proc::addContains(sql, p, {QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.text.trimmed());
    addEqual(sql, p, QStringLiteral("Chain_ID"), f.chainId);
    addEqual(sql, p, QStringLiteral("W_Name"), f.warehouse);
    addEqual(sql, p, QStringLiteral("Personnel_Name"), f.handler);
    sql += QStringLiteral(" order by Date_Time desc, id desc");
    return db.select(sql, p);
}

ResultSet salesDocumentLines(DbConnection& db, const QString& id)
{
    return db.select(QStringLiteral("select s.id, s.Date_Time, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, s.Dj, s.dzl,"
                                    " mvalue(case when s.Zt = 5 then -s.Sl else s.Sl end) as sl,"
                                    " mvalue(case when s.Zt = 5 then -mmul(mmul(s.Dj, s.Sl), s.dzl) else mmul(mmul(s.Dj, s.Sl), s.dzl) end)"
                                    " as zje, s.ch, s.ys, s.pz, s.bz")
                         + kLineFrom + QStringLiteral(" where s.id = :v0 order by s.Auto_ID"),
                     {id});
}

ResultSet salesSummary(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // The lines are added up per goods and unit first (through the sale
    // lines' covering index), the goods' texts joined to the sums: joining
    // each of a year's lines and grouping on the texts cost most. The goods
    // table joins the lines only when a filter reads it.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select g.P_ID, b.P_Name, g.T_P_Unit, b.P_Type, c.NoteName, mvalue(g.xssl) as xssl, mvalue(g.xscb) as xscb,"
                                 " mvalue(g.xsje) as xsje, mvalue(g.lr) as lr from (select s.P_ID, s.T_P_Unit, mvalue(sum(s.Sl)) as xssl,"
                                 " mvalue(sum(mmul(s.Sl, s.Cb))) as xscb, mvalue(sum(mmul(mmul(s.Dj, s.Sl), s.dzl))) as xsje,"
                                 " mvalue(sum(mmul(mmul(s.Dj, s.dzl) - s.Cb, s.Sl))) as lr")
                  + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("s.id"),
                    QStringLiteral("b.P_Tm")});
    sql += QStringLiteral(" group by s.P_ID, s.T_P_Unit) g join PartBasic b on b.P_ID = g.P_ID"
                          " left join Part_Class c on c.Child_Num = b.P_Specifications order by g.P_ID, g.T_P_Unit");
    return db.select(sql, p);
}

ResultSet salesFlow(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // Without a goods condition the goods' names come from one read of
    // the goods table: joining each of a year's lines costs more than the
    // lines themselves.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select s.Auto_ID, s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, ")
                  + (byGoods ? QStringLiteral("b.P_Name") : QStringLiteral("'' as P_Name"))
                  + QStringLiteral(", s.T_P_Unit, s.Dj, s.dzl, s.Sl, s.Cb, s.ch, s.ys, s.pz, s.bz, s.U_Name, s.Zt, s.Ztsm")
                  + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("s.id"),
                    QStringLiteral("b.P_Tm"), QStringLiteral("s.ch")});
    sql += QStringLiteral(" order by s.Auto_ID desc");
    ResultSet rs = db.select(sql, p);
    // The line's total and profit are worked out here, with the same
    // rounding as in SQL: a year's lines run to six figures.
    std::vector<Column> cols = rs.columns();
    for (const char* name : {"zje", "lr"}) {
        Column c;
        c.name = QString::fromLatin1(name);
        c.declType = QStringLiteral("MONEY");
        cols.push_back(c);
    }
    QHash<QString, QString> names;
    if (!byGoods && !rs.isEmpty()) {
        const ResultSet goods = db.select(QStringLiteral("select P_ID, P_Name from PartBasic"));
        names.reserve(goods.rowCount());
        for (int r = 0; r < goods.rowCount(); ++r) names.insert(goods.at(r, 0).toString(), goods.at(r, 1).toString());
    }
    ResultSet out(std::move(cols));
    out.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        std::vector<Value>& row = rs.row(r);
        if (!byGoods) row[6] = Value(names.value(row[5].toString()));
        const Money dj = row[8].toMoney(), dzl = row[9].toMoney(), sl = row[10].toMoney(), cb = row[11].toMoney();
        row.push_back(Value(dj * sl * dzl));
        row.push_back(Value((dj * dzl - cb) * sl));
        out.addRow(std::move(row));
    }
    return out;
}

std::vector<CategoryRow> salesByCategory(DbConnection& db, const SalesFilter& f)
{
    Params p;
    // Per goods and kind first, the categories joined to those sums.
    const bool byGoods = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    QString sql = QStringLiteral("select coalesce(c.NoteName,'') as splx, g.Zt, mvalue(sum(g.sl)) as sl, mvalue(sum(g.je)) as je"
                                 " from (select s.P_ID, s.Zt, mvalue(sum(s.Sl)) as sl, mvalue(sum(mmul(mmul(s.Sl, s.dzl), s.Dj))) as je")
                  + (byGoods ? kLineFrom : QStringLiteral(" from StockChange s")) + kKinds;
    addLineFilters(sql, p, f,
                   {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")});
    sql += QStringLiteral(" group by s.P_ID, s.Zt) g join PartBasic b on b.P_ID = g.P_ID left join Part_Class c on c.Child_Num = b.P_Specifications"
                          " group by c.NoteName, g.Zt order by c.NoteName, g.Zt");
    const ResultSet rs = db.select(sql, p);
    std::vector<CategoryRow> rows;
    QHash<QString, size_t> at;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString name = rs.at(r, 0).toString().left(50);
        auto it = at.find(name);
        if (it == at.end()) {
            it = at.insert(name, rows.size());
            rows.push_back({});
            rows.back().splx = name;
        }
        CategoryRow& row = rows[*it];
        const Money sl = rs.at(r, 2).toMoney();
        const Money je = rs.at(r, 3).toMoney();
        if (rs.at(r, 1).toInt() == 4) {
            row.xssl += sl;
            row.xsje += je;
            row.zsl += sl;
            row.zje += je;
        } else {
            const Money asl = sl < Money() ? -sl : sl;
            const Money aje = je < Money() ? -je : je;
            row.thsl += asl;
            row.thje += aje;
            row.zsl -= asl;
            row.zje -= aje;
        }
    }
    return rows;
}

}  // namespace Sales

namespace Sales {

ResultSet activeBranches(DbConnection& db)
{
    return db.select(QStringLiteral("select Chain_id, Chain_Name from Chain where coalesce(Chain_Stop,0) = 0 order by Chain_id"));
}

ResultSet partnersAndMembers(DbConnection& db, const QString& text)
{
    Params p;
    QString customers = QStringLiteral("select C_ID as bh, C_Name as mc, '客户' as lx, C_Tel as dh, C_Address as dz from CustomerBasic"
                                       " where coalesce(C_Stop,0) = 0");
    proc::addContains(customers, p,
                      {QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")},
                      text.trimmed());
    QString members = QStringLiteral(" union all select M_ID, M_Name, '会员', M_Tel, M_Address from Member where coalesce(M_State,0) = 0");
    proc::addContains(members, p,
                      {QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")},
                      text.trimmed());
    return db.select(customers + members + QStringLiteral(" order by 3, 1"), p);
}

}  // namespace Sales
