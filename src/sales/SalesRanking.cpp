#include "SalesRanking.h"

#include "db/ProcSupport.h"

namespace SalesRanking {

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

const QString kSums = S("mvalue(sum(s.Sl)) as xssl, mvalue(sum(mmul(mmul(s.Sl, s.Dj), s.dzl))) as xsje,"
                        " mvalue(sum(mmul(s.Cb, s.Sl))) as xscb, mvalue(sum(mmul(mmul(s.Dj, s.dzl) - s.Cb, s.Sl))) as lr");

// Conditions and their values, numbered as they are added.
struct Where {
    QStringList parts;
    Params values;
    QString mark(const Value& v)
    {
        values.push_back(v);
        return S(":v%1").arg(values.size() - 1);
    }
    void add(const QString& cond) { parts << cond; }
    QString in(const QString& column, const QStringList& list)
    {
        QStringList marks;
        for (const QString& v : list) marks << mark(v);
        return column + S(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString text() const { return parts.isEmpty() ? QString() : S(" where ") + parts.join(S(" and ")); }
};

void period(Where& w, const QDate& from, const QDate& to)
{
    const QString last = to.toString(S("yyyy-MM-dd"));
    w.add(S("s.Date_Time >= ") + w.mark(from.toString(S("yyyy-MM-dd"))));
    w.add(S("s.Date_Time < ") + w.mark(proc::dayAfter(last)));
}

Where goodsWhere(const GoodsFilter& f, Where w = {})
{
    period(w, f.from, f.to);
    switch (f.kind) {
    case Kind::All: w.add(S("(s.Zt = 4 or s.Zt = 5)")); break;
    case Kind::Sales: w.add(S("s.Zt = 4")); break;
    case Kind::Returns: w.add(S("s.Zt = 5")); break;
    }
    if (!f.partner.isEmpty()) w.add(S("s.DW_Name = ") + w.mark(f.partner));
    if (!f.goods.isEmpty()) {
        const QString m = w.mark(S("%") + f.goods + S("%"));
        w.add(S("(s.P_ID like ") + m + S(" or b.P_Name like ") + m + S(" or b.P_NameShort like ") + m + S(" or b.P_Tm like ") + m
              + QLatin1Char(')'));
    }
    if (!f.categories.isEmpty()) w.add(w.in(S("b.P_Specifications"), f.categories));
    if (!f.warehouse.isEmpty()) w.add(S("s.W_Name = ") + w.mark(f.warehouse));
    if (!f.handler.isEmpty()) w.add(S("s.Personnel_Name = ") + w.mark(f.handler));
    return w;
}

const QString kGoodsFrom = S(" from StockChange s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications");

Where customerWhere(const CustomerFilter& f, bool withText)
{
    Where w;
    period(w, f.from, f.to);
    w.add(S("(s.Zt = 4 or s.Zt = 5)"));
    if (withText && !f.text.isEmpty()) {
        const QString m = w.mark(S("%") + f.text + S("%"));
        w.add(S("(s.DW_ID like ") + m + S(" or s.DW_Name like ") + m + S(" or k.C_Tel like ") + m + S(" or k.C_NameShort like ") + m
              + QLatin1Char(')'));
    }
    if (!f.types.isEmpty()) w.add(w.in(S("k.C_Type"), f.types));
    return w;
}

}  // namespace

ResultSet goods(DbConnection& db, const GoodsFilter& f)
{
    // Marks number in the order they appear in the text; the margin is
    // worked out once over the grouped sums.
    Where first;
    const QString hundred = first.mark(Money(100));
    const Where w = goodsWhere(f, first);
    return db.select(S("select q.P_ID, q.P_Name, q.T_P_Unit, q.P_Type, q.NoteName, mvalue(q.xssl) as xssl, mvalue(q.xsje) as xsje,"
                       " mvalue(q.xscb) as xscb, mvalue(q.lr) as lr,"
                       " mvalue(case when q.xsje = 0 then 0 else mdiv(mmul(q.lr, ")
                         + hundred + S("), q.xsje) end) as ll from (select s.P_ID, b.P_Name, s.T_P_Unit, b.P_Type, c.NoteName, ")
                         + kSums + kGoodsFrom + w.text() + S(" group by s.P_ID, b.P_Name, b.P_Type, c.NoteName, s.T_P_Unit) q"),
                     w.values);
}

ResultSet goodsCategories(DbConnection& db, const GoodsFilter& f)
{
    const Where w = goodsWhere(f);
    return db.select(S("select b.P_Specifications, c.NoteName, ") + kSums + kGoodsFrom + w.text()
                         + S(" group by b.P_Specifications, c.NoteName"),
                     w.values);
}

ResultSet customers(DbConnection& db, const CustomerFilter& f)
{
    const Where w = customerWhere(f, true);
    return db.select(S("select s.DW_ID, s.DW_Name, ") + kSums + S(" from StockChange s join CustomerBasic k on k.C_id = s.DW_ID")
                         + w.text() + S(" group by s.DW_ID, s.DW_Name"),
                     w.values);
}

ResultSet customerTypes(DbConnection& db, const CustomerFilter& f)
{
    const Where w = customerWhere(f, false);
    return db.select(S("select k.C_Type, t.NoteName, ") + kSums
                         + S(" from StockChange s join CustomerBasic k on k.C_id = s.DW_ID join Customer_Type t on t.Child_Num = k.C_Type")
                         + w.text() + S(" group by k.C_Type, t.NoteName"),
                     w.values);
}

ResultSet employees(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    Where w;
    period(w, from, to);
    w.add(S("(s.Zt = 4 or s.Zt = 5)"));
    w.add(S("substr(s.id, 1, 2) <> 'LS'"));
    if (!text.isEmpty()) {
        const QString m = w.mark(S("%") + text + S("%"));
        w.add(S("s.Personnel_Name in (select Personnel_Name from PersonnelBasic where Personnel_id like ") + m
              + S(" or Personnel_Name like ") + m + S(" or Personnel_NameShort like ") + m + QLatin1Char(')'));
    }
    return db.select(S("select s.Personnel_Name, ") + kSums + S(" from StockChange s") + w.text()
                         + S(" group by s.Personnel_Name order by xssl desc"),
                     w.values);
}

ResultSet treeNodes(DbConnection& db, bool customerTypes)
{
    return db.select(customerTypes ? S("select Child_Num, NoteName, Father_Num from Customer_Type order by id")
                                   : S("select Child_Num, NoteName, Father_Num from Part_Class order by ID"));
}

QStringList withDescendants(const ResultSet& nodes, const QString& code)
{
    QStringList out{code};
    for (int i = 0; i < out.size(); ++i)
        for (int r = 0; r < nodes.rowCount(); ++r)
            if (nodes.at(r, 2).toString() == out[i] && !out.contains(nodes.at(r, 0).toString())) out << nodes.at(r, 0).toString();
    return out;
}

}  // namespace SalesRanking
