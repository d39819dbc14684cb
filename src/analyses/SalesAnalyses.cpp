#include "SalesAnalyses.h"

#include "db/BoundQuery.h"

#include <QHash>

namespace SalesAnalyses {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The sale and return lines (c), written as the partial covering index
// ix_StockChange_sale_lines is, so that the period's lines are read from
// the index alone.
const QString kSaleLines = S("(c.Zt = 4 or c.Zt = 5)");

// The sums of SaleReturnMerge over movement lines c.
const QString kAmount = S("mmul(mmul(c.Sl, c.dzl), c.Dj)");
const QString kCost = S("mmul(c.Cb, c.Sl)");
// (The profit lr = je - cb is left to the merge: one product less a line.)
QString mergeSums()
{
    return S("mvalue(sum(c.Sl)) as sl, mvalue(sum(%1)) as je, mvalue(sum(%2)) as cb").arg(kAmount, kCost);
}
// A line's amount and profit in the lists: price × quantity × discount.
const QString kLineAmount = S("mmul(mmul(c.Dj, c.Sl), c.dzl) as zje");
const QString kLineProfit = S("mmul(mmul(c.Dj, c.dzl) - c.Cb, c.Sl) as lr");

// The sale and return lines (c) with their goods (p) and `joins`, for the
// line lists: amount and profit, both units, the serial and colour.
QString saleLines(const QString& joins)
{
    return S("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, p.P_Unit, c.T_P_Unit, c.dzl, c.Dj as dj, c.Sl as sl, ") + kLineAmount
           + S(", ") + kLineProfit
           + S(", c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.bz, c.ys, c.ch from StockChange c join PartBasic p on p.P_ID = c.P_ID")
           + joins;
}

void kinds(BoundQuery& q, int kind)
{
    q.sql(S(" and ") + kSaleLines);
    if (kind == MoveSale || kind == MoveSaleReturn) q.sql(S(" and c.Zt = ") + q.bind(Value(kind)));
}

// The customer condition: the name as typed, set when it is not blank.
void partner(BoundQuery& q, const QString& column, const QString& name)
{
    if (!name.trimmed().isEmpty()) q.sql(S(" and %1 = %2").arg(column, q.bind(Value(name))));
}

void categories(BoundQuery& q, const QString& column, const QStringList& ids)
{
    if (!ids.isEmpty()) q.sql(S(" and %1 in (").arg(column) + q.bindList(ids) + QLatin1Char(')'));
}

// An empty text in `column` of every row shown as `shown`.
void nameEmpty(ResultSet& rs, const QString& column, const QString& shown)
{
    const int c = rs.indexOf(column);
    for (int i = 0; i < rs.rowCount(); ++i)
        if (rs.at(i, c).toString().isEmpty()) rs.row(i)[size_t(c)] = Value(shown);
}

ResultSet merged(const ResultSet& groups, const QString& key, const QStringList& copied)
{
    ResultSet out = saleReturnMerge(groups, key, copied);
    defaultOrder(out);
    return out;
}

}  // namespace

ResultSet summary(DbConnection& db, const ReportFilter& f, SummaryBy view)
{
    // The lines are added up per goods (and the view's key) first and only
    // then joined with their goods: a period holds many more lines than
    // goods, and a look-up of the goods for every line costs most.
    QString inner, head, groups;
    switch (view) {
    case ByGoods:
        inner = S("c.T_P_Unit, c.Zt");
        head = S("select g.P_ID as spid, p.P_Name as spmc, g.T_P_Unit as dw, p.P_Type as gg, k.NoteName as splx, g.Zt as zt, ");
        groups = S("g.P_ID, p.P_Name, p.P_Type, k.NoteName, g.T_P_Unit, g.Zt");
        break;
    case ByCategory:
        inner = S("c.Zt");
        head = S("select k.NoteName as splx, k.Child_Num as lxid, g.Zt as zt, ");
        groups = S("k.NoteName, g.Zt, k.Child_Num");
        break;
    case ByCustomer:
        break;
    case ByEmployee:
        inner = S("c.Personnel_Name, c.Zt");
        head = S("select g.Personnel_Name as ygmc, g.Zt as zt, ");
        groups = S("g.Personnel_Name, g.Zt");
        break;
    }
    auto lineFilters = [&f](BoundQuery& q) {
        q.period(S("c.Date_Time"), f.from, f.to);
        kinds(q, f.kind);
        q.equalsIfSet(S("c.W_Name"), f.warehouse);
        q.equalsIfSet(S("c.Personnel_Name"), f.handler);
        partner(q, S("c.DW_Name"), f.partner);
    };
    auto goodsFilters = [&f](BoundQuery& q, const QString& goods) {
        q.contains({goods, S("p.P_Name"), S("p.P_NameShort"), S("p.P_Tm")}, f.text);
        categories(q, S("p.P_Specifications"), f.categories);
    };
    BoundQuery q;
    const bool goodsFiltered = !f.text.trimmed().isEmpty() || !f.categories.isEmpty();
    if ((view == ByEmployee || view == ByCustomer) && !goodsFiltered) {
        // Every line counts: grouped by the view's key alone (a line's
        // goods always exist, the goods of a movement cannot be deleted).
        q.sql(view == ByEmployee ? S("select c.Personnel_Name as ygmc, c.Zt as zt, ")
                                 : S("select c.DW_ID as khid, c.DW_Name as khmc, c.Zt as zt, "));
        q.sql(mergeSums() + S(" from StockChange c where 1=1"));
        lineFilters(q);
        q.sql(view == ByEmployee ? S(" group by c.Personnel_Name, c.Zt") : S(" group by c.DW_ID, c.DW_Name, c.Zt"));
    } else if (view == ByCustomer) {
        // Customers times goods are about as many as the lines: these are
        // joined line by line.
        q.sql(S("select c.DW_ID as khid, c.DW_Name as khmc, c.Zt as zt, ") + mergeSums()
              + S(" from StockChange c join PartBasic p on p.P_ID = c.P_ID where 1=1"));
        lineFilters(q);
        goodsFilters(q, S("c.P_ID"));
        q.sql(S(" group by c.DW_ID, c.DW_Name, c.Zt"));
    } else {
        // By goods the groups are the rows already: one goods has one name
        // and one category.
        q.sql(head
              + (view == ByGoods ? S("mvalue(g.sl) as sl, mvalue(g.je) as je, mvalue(g.cb) as cb")
                                 : S("mvalue(sum(g.sl)) as sl, mvalue(sum(g.je)) as je, mvalue(sum(g.cb)) as cb"))
              + S(" from (select c.P_ID, ") + inner + S(", ") + mergeSums() + S(" from StockChange c where 1=1"));
        lineFilters(q);
        q.sql(S(" group by c.P_ID, ") + inner + S(") g join PartBasic p on p.P_ID = g.P_ID"));
        if (view == ByGoods || view == ByCategory) q.sql(S(" join Part_Class k on k.Child_Num = p.P_Specifications"));
        q.sql(S(" where 1=1"));
        goodsFilters(q, S("g.P_ID"));
        if (view != ByGoods) q.sql(S(" group by ") + groups);
    }
    ResultSet g = q.select(db);
    switch (view) {
    case ByGoods: {
        ResultSet out = saleReturnMerge(g, S("spid"), {S("spmc"), S("dw"), S("gg"), S("splx")});
        // The average price is the net amount over the net quantity.
        std::vector<Column> cols = out.columns();
        cols.push_back(Column::of("dj", true));
        ResultSet withPrice(cols);
        const int zsl = out.indexOf(S("zsl")), zje = out.indexOf(S("zje"));
        for (int i = 0; i < out.rowCount(); ++i) {
            const Money n = out.at(i, zsl).toMoney(), amount = out.at(i, zje).toMoney();
            std::vector<Value> row = std::move(out.row(i));
            row.push_back(n == Money() ? Money() : amount / n);
            withPrice.addRow(std::move(row));
        }
        defaultOrder(withPrice);
        return withPrice;
    }
    case ByCategory:
        return merged(g, S("lxid"), {S("splx")});
    case ByCustomer: {
        ResultSet out = merged(g, S("khid"), {S("khmc")});
        nameEmpty(out, S("khmc"), S("无卡会员"));
        return out;
    }
    case ByEmployee:
        nameEmpty(g, S("ygmc"), S("无经办人"));
        return merged(g, S("ygmc"), {});
    }
    return {};
}

ResultSet summaryLines(DbConnection& db, const ReportFilter& f, SummaryBy view, const QString& key)
{
    BoundQuery q(S("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, p.P_Name, p.P_Unit, c.Dj as dj, c.Sl as sl, ") + kLineAmount
                 + S(", c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Personnel_Name, c.ch, c.ys"
                     " from StockChange c join PartBasic p on p.P_ID = c.P_ID where 1=1"));
    q.period(S("c.Date_Time"), f.from, f.to);
    kinds(q, f.kind);
    switch (view) {
    case ByGoods:
        q.sql(S(" and c.P_ID = ") + q.bind(Value(key)));
        break;
    case ByCategory:
        q.sql(S(" and p.P_Specifications = ") + q.bind(Value(key)));
        break;
    case ByCustomer:
        q.sql(S(" and c.DW_ID = ") + q.bind(Value(key)));
        break;
    case ByEmployee:
        if (key == S("无经办人"))
            q.sql(S(" and coalesce(c.Personnel_Name, '') = ''"));
        else
            q.sql(S(" and c.Personnel_Name = ") + q.bind(Value(key)));
        break;
    }
    if (view == ByGoods || view == ByCategory) partner(q, S("c.DW_Name"), f.partner);
    q.equalsIfSet(S("c.W_Name"), f.warehouse);
    if (view != ByEmployee) q.equalsIfSet(S("c.Personnel_Name"), f.handler);
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

ResultSet partnersMatching(DbConnection& db, const QString& text, bool members)
{
    ResultSet out({Column::of("id"), Column::of("mc"), Column::of("lx"), Column::of("dh"), Column::of("dz")});
    BoundQuery c(S("select C_id, C_Name, C_Tel, C_Address from CustomerBasic where coalesce(C_Stop, 0) = 0"));
    c.contains({S("C_id"), S("C_Name"), S("C_NameShort"), S("C_Tel")}, text);
    c.sql(S(" order by C_id"));
    const ResultSet cs = c.select(db);
    for (int i = 0; i < cs.rowCount(); ++i) out.addRow({cs.at(i, 0), cs.at(i, 1), Value(S("客户")), cs.at(i, 2), cs.at(i, 3)});
    if (!members) return out;
    BoundQuery m(S("select M_ID, M_Name, M_Tel, M_Address from Member where coalesce(M_State, 0) = 0"));
    m.contains({S("M_ID"), S("M_Name"), S("M_NameShort"), S("M_Tel")}, text);
    m.sql(S(" order by M_ID"));
    const ResultSet ms = m.select(db);
    for (int i = 0; i < ms.rowCount(); ++i) out.addRow({ms.at(i, 0), ms.at(i, 1), Value(S("会员")), ms.at(i, 2), ms.at(i, 3)});
    return out;
}

// ---------------------------------------------------------------------------

namespace {

// Lines of back-office documents (c) in the period.
void rankingLineFilters(BoundQuery& q, const ReportFilter& f)
{
    q.sql(S(" where ") + kSaleLines + S(" and c.id not like 'LS%'"));
    q.period(S("c.Date_Time"), f.from, f.to);
    partner(q, S("c.DW_Name"), f.partner);
}

// Those lines added up per customer id and `keys` (selected as `named`) and
// matched with the existing customers (b) of the chosen types: a period
// holds many more lines than customers.
void rankingGroups(BoundQuery& q, const ReportFilter& f, const QString& named, const QString& keys)
{
    q.sql(S(" from (select c.DW_ID as khid, ") + named + S(", ") + mergeSums() + S(" from StockChange c"));
    rankingLineFilters(q, f);
    q.sql(S(" group by c.DW_ID, ") + keys + S(") g join CustomerBasic b on b.C_id = g.khid"));
}

}  // namespace

ResultSet rankingByCustomer(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(S("select g.khid, g.khmc, g.zt, mvalue(g.sl) as sl, mvalue(g.je) as je, mvalue(g.cb) as cb"));
    rankingGroups(q, f, S("c.DW_Name as khmc, c.Zt as zt"), S("c.DW_Name, c.Zt"));
    q.sql(S(" where 1=1"));
    categories(q, S("b.C_Type"), f.categories);
    return merged(q.select(db), S("khid"), {S("khmc")});
}

ResultSet rankingByType(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(S("select t.NoteName as khlx, g.zt, mvalue(sum(g.sl)) as sl, mvalue(sum(g.je)) as je, mvalue(sum(g.cb)) as cb"));
    rankingGroups(q, f, S("c.Zt as zt"), S("c.Zt"));
    q.sql(S(" join Customer_Type t on t.Child_Num = b.C_Type where 1=1"));
    categories(q, S("b.C_Type"), f.categories);
    q.sql(S(" group by t.NoteName, g.zt"));
    return merged(q.select(db), S("khlx"), {});
}

ResultSet rankingLines(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(saleLines(S(" join CustomerBasic b on b.C_id = c.DW_ID")));
    rankingLineFilters(q, f);
    categories(q, S("b.C_Type"), f.categories);
    q.sql(S(" order by c.Date_Time desc, c.Auto_ID desc"));
    return q.select(db);
}

// ---------------------------------------------------------------------------

ResultSet trackingList(DbConnection& db)
{
    const ResultSet customers = db.select(S("select b.C_id, b.C_Name, t.NoteName, b.C_Linkman, b.C_Tel, b.C_Personnel_Name, b.C_Address"
                                            " from CustomerBasic b left join Customer_Type t on t.Child_Num = b.C_Type order by b.C_id"));
    // The last purchase: sale lines of "CK" documents.
    const ResultSet last =
        db.select(S("select DW_ID, max(Date_Time) from StockChange where Zt = 4 and id like 'CK%' group by DW_ID"));
    // Spending and debt over every document kind but the POS front end's.
    const ResultSet money = db.select(
        S("select C_id, mvalue(sum(coalesce(YS_je, 0))) as xsje,"
          " mvalue(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0))) as qkje"
          " from PJ_CK where coalesce(bz, '') <> 'POS销售' group by C_id"));
    QHash<QString, QString> lastAt;
    for (int i = 0; i < last.rowCount(); ++i) lastAt.insert(last.at(i, 0).toString().toCaseFolded(), last.at(i, 1).toString());
    QHash<QString, int> moneyAt;
    for (int i = 0; i < money.rowCount(); ++i) moneyAt.insert(money.at(i, 0).toString().toCaseFolded(), i);
    ResultSet out({Column::of("c_id"), Column::of("c_name"), Column::of("khlx"), Column::of("lxr"), Column::of("lxdh"), Column::of("ywy"),
                   Column::of("lxdz"), Column::of("xsrq"), Column::of("xsje", true), Column::of("qkje", true)});
    out.reserve(size_t(customers.rowCount()));
    for (int i = 0; i < customers.rowCount(); ++i) {
        const QString id = customers.at(i, 0).toString(), k = id.toCaseFolded();
        const int m = moneyAt.value(k, -1);
        out.addRow({Value(id), customers.at(i, 1), customers.at(i, 2), customers.at(i, 3), customers.at(i, 4), customers.at(i, 5),
                    customers.at(i, 6), Value(lastAt.value(k)), m < 0 ? Money() : money.at(m, 1).toMoney(),
                    m < 0 ? Money() : money.at(m, 2).toMoney()});
    }
    return out;
}

namespace {

bool compares(Money v, const QString& op, Money amount)
{
    if (op == QLatin1String(">")) return v > amount;
    if (op == QLatin1String("<")) return v < amount;
    if (op == QLatin1String("<>")) return v != amount;
    return v == amount;
}

}  // namespace

ResultSet trackingFilter(const ResultSet& list, const Tracking& t, const QDate& today)
{
    ResultSet out(list.columns());
    const int xsrq = list.indexOf(S("xsrq")), xsje = list.indexOf(S("xsje")), qkje = list.indexOf(S("qkje"));
    const QString cutoff = today.addDays(-t.days).toString(S("yyyy-MM-dd"));
    for (int i = 0; i < list.rowCount(); ++i) {
        const QString last = list.at(i, xsrq).toString();
        bool keep = false;
        switch (t.kind) {
        case Tracking::LastPurchase:
            keep = last.isEmpty() || (!t.second && last <= cutoff);
            break;
        case Tracking::Spending:
            keep = compares(list.at(i, xsje).toMoney(), t.compare, t.amount);
            break;
        case Tracking::Debt:
            keep = t.second ? list.at(i, qkje).toMoney() <= Money() : compares(list.at(i, qkje).toMoney(), t.compare, t.amount);
            break;
        }
        if (keep) out.addRow(list.row(i));
    }
    return out;
}

// ---------------------------------------------------------------------------

QString eventText(int djZt)
{
    switch (djZt) {
    case 1:
        return S("销售出库");
    case 2:
        return S("销售退货");
    case 3:
        return S("客户付款");
    default:
        return {};
    }
}

ResultSet events(DbConnection& db, const ReportFilter& f, int kind)
{
    BoundQuery q(S("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je as Ys_je, SS_je as Ss_je, YH_je, YFK_JE,"
                   " mvalue(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0)) as qk,"
                   " Personnel_Name, Settlement, bz, dj_zt as Dj_zt, sm from PJ_CK where 1=1"));
    q.period(S("Date_Time"), f.from, f.to);
    if (kind >= 1 && kind <= 3) q.sql(S(" and dj_zt = ") + q.bind(Value(kind)));
    partner(q, S("C_Name"), f.partner);
    q.sql(S(" order by Date_Time desc, id desc"));
    const ResultSet rs = q.select(db);
    std::vector<Column> cols = rs.columns();
    cols.push_back(Column::of("sjlx"));
    ResultSet out(cols);
    out.reserve(size_t(rs.rowCount()));
    const int zt = rs.indexOf(S("Dj_zt"));
    for (int i = 0; i < rs.rowCount(); ++i) {
        std::vector<Value> row = rs.row(i);
        row.push_back(Value(eventText(int(rs.at(i, zt).toInt()))));
        out.addRow(std::move(row));
    }
    return out;
}

// ---------------------------------------------------------------------------

ResultSet salesReport(DbConnection& db, const QDate& from, const QDate& to, bool monthly, const QString& operatorName)
{
    // The whole months of the range on the monthly report.
    const QDate a = monthly ? QDate(from.year(), from.month(), 1) : from;
    const QDate b = monthly ? QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1) : to;
    const QString key = monthly ? S("substr(%1, 1, 7)") : S("substr(%1, 1, 10)");
    BoundQuery lines(S("select %1 as rq, mvalue(sum(c.Sl)) as xssl, mvalue(sum(%2)) as xsje, mvalue(sum(%3)) as xscb"
                       " from StockChange c where %4")
                         .arg(key.arg(S("c.Date_Time")), kAmount, kCost, kSaleLines));
    lines.period(S("c.Date_Time"), a, b);
    lines.equalsIfSet(S("c.U_Name"), operatorName);
    lines.sql(S(" group by ") + key.arg(S("c.Date_Time")));
    const ResultSet sold = lines.select(db);
    BoundQuery docs(S("select %1 as rq, mvalue(sum(YS_je)) as ysje, mvalue(sum(SS_je)) as ssje, mvalue(sum(YH_je)) as yhje,"
                      " mvalue(sum(coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0))) as qkje,"
                      " mvalue(sum(YFK_JE)) as yfkje, mvalue(sum(FK_xj)) as xj, mvalue(sum(FK_czk)) as czk, mvalue(sum(FK_xyk)) as xyk,"
                      " mvalue(sum(FK_djq)) as djq, mvalue(sum(FK_JF)) as jf from PJ_CK where dj_zt in (1, 2)")
                        .arg(key.arg(S("Date_Time"))));
    docs.period(S("Date_Time"), a, b);
    docs.equalsIfSet(S("U_Name"), operatorName);
    docs.sql(S(" group by ") + key.arg(S("Date_Time")));
    const ResultSet paid = docs.select(db);
    QHash<QString, int> soldAt, paidAt;
    for (int i = 0; i < sold.rowCount(); ++i) soldAt.insert(sold.at(i, 0).toString(), i);
    for (int i = 0; i < paid.rowCount(); ++i) paidAt.insert(paid.at(i, 0).toString(), i);

    std::vector<Column> cols{Column::of("rq"), Column::of("xssl", true)};
    for (const char* c : {"xsje", "xscb", "xslr", "ysje", "ssje", "yhje", "qkje", "yfkje", "xj", "czk", "xyk", "djq", "jf"})
        cols.push_back(Column::of(c, true));
    ResultSet out(cols);
    // One pass over the calendar from the end back to the start: the end
    // period first.
    const QString format = monthly ? S("yyyy-MM") : S("yyyy-MM-dd");
    for (QDate d = monthly ? QDate(to.year(), to.month(), 1) : to; d >= a; d = monthly ? d.addMonths(-1) : d.addDays(-1)) {
        const QString k = d.toString(format);
        std::vector<Value> row(15, Value(Money()));
        row[0] = Value(k);
        if (const int s = soldAt.value(k, -1); s >= 0) {
            row[1] = sold.at(s, 1).toMoney();
            row[2] = sold.at(s, 2).toMoney();
            row[3] = sold.at(s, 3).toMoney();
            row[4] = sold.at(s, 2).toMoney() - sold.at(s, 3).toMoney();
        }
        if (const int p = paidAt.value(k, -1); p >= 0)
            for (int c = 1; c <= 10; ++c) row[size_t(4 + c)] = paid.at(p, c).toMoney();
        out.addRow(std::move(row));
    }
    return out;
}

ResultSet salesReportLines(DbConnection& db, const QString& key)
{
    const QDate day = QDate::fromString(key.left(10), S("yyyy-MM-dd"));
    const QDate month = QDate::fromString(key.left(7) + S("-01"), S("yyyy-MM-dd"));
    const QDate a = key.size() > 7 ? day : month, b = key.size() > 7 ? day : month.addMonths(1).addDays(-1);
    BoundQuery q(S("select c.id, c.Date_Time, c.DW_Name, c.W_Name, c.P_ID, p.P_Name, c.T_P_Unit, c.Dj as dj, c.dzl, c.Sl as sl, ")
                 + kLineAmount + S(", c.bz from StockChange c join PartBasic p on p.P_ID = c.P_ID where ") + kSaleLines);
    q.period(S("c.Date_Time"), a, b);
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return a.isValid() ? q.select(db) : ResultSet();
}

// ---------------------------------------------------------------------------

namespace {

void staffFilters(BoundQuery& q, const ReportFilter& f)
{
    q.sql(S(" where ") + kSaleLines);
    q.period(S("c.Date_Time"), f.from, f.to);
    categories(q, S("p.P_Specifications"), f.categories);
    q.equalsIfSet(S("c.Personnel_Name"), f.handler);
}

}  // namespace

ResultSet staffSummary(DbConnection& db, const ReportFilter& f)
{
    ReportFilter g;
    g.from = f.from;
    g.to = f.to;
    g.categories = f.categories;
    g.handler = f.handler;
    return summary(db, g, ByEmployee);
}

ResultSet staffLines(DbConnection& db, const ReportFilter& f)
{
    BoundQuery q(saleLines(QString()));
    staffFilters(q, f);
    q.sql(S(" order by c.Date_Time desc, c.Auto_ID desc"));
    return q.select(db);
}

ResultSet commissionLines(DbConnection& db, const QDate& from, const QDate& to, const QString& employee)
{
    BoundQuery q(S("select c.P_ID, p.P_Name, p.P_Unit, c.Dj as dj, c.Sl as sl, ") + kLineAmount
                 + S(", c.tcje from StockChange c join PartBasic p on p.P_ID = c.P_ID where ") + kSaleLines);
    q.period(S("c.Date_Time"), from, to);
    q.sql(S(" and c.Personnel_Name = ") + q.bind(Value(employee)));
    q.sql(S(" order by c.Date_Time, c.Auto_ID"));
    return q.select(db);
}

}  // namespace SalesAnalyses
