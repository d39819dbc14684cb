/*
 * Reads what is owed to suppliers out of the document headers in PJ_RK, the movement lines and the
 * GhsFk payment rows; nothing here writes. The document lists share one column expression, so a
 * remainder is split into owed and prepaid the same way wherever both are shown. Two views do part
 * of their work in memory: the per-supplier summary groups rows as they stream in, and the
 * reconciliation merges two sorted reads. The others are single statements whose filters are added
 * as bound conditions before the final order by.
 */
#include "SupplierAccounts.h"

#include "LineKeys.h"
#include "PurchaseAnalyses.h"

#include "db/BoundQuery.h"

namespace SupplierAccounts {

namespace {

// The document's remainder, on PJ_RK columns.
const QString kR = QStringLiteral("(coalesce(YF_je,0)-coalesce(SF_je,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0))");

// Asked before a handler condition is added, because the "every handler" entry is ordinary text
// and would otherwise be compared as if it were a handler's name.
bool allHandlers(const QString& h) { return h.isEmpty() || h == QStringLiteral("所有员工"); }

// With YF_je 100, SF_je 30, YH_je 5 and YFK_JE 80 the remainder is -15, so qk is 0 and yf is 15.
// At most one of the two is above zero in a row.
QString docColumns()
{
    return QStringLiteral("id, Date_Time, Sm, Personnel_Name, YF_je, SF_je, YH_je, YFK_JE as yfk_je,"
                          " mvalue(case when %1 > 0 then %1 else 0 end) as qk,"
                          " mvalue(case when %1 < 0 then -%1 else 0 end) as yf, bz as BZ, dj_zt, Provide_id, Provide_Name")
        .arg(kR);
}

}  // namespace

// The supplier condition applies with allTime too; only the period and the handler are dropped
// then. Documents with an empty or null Provide_Name are left out by the where clause.
ResultSet summary(DbConnection& db, const Filter& f)
{
    // The documents added up here per supplier id and name as they are read
    // (a grouped read sorts them on both texts); a group shows the texts of
    // its first document, in the order the grouped read gives.
    BoundQuery q(QStringLiteral("select Provide_id, Provide_Name, YF_je, SF_je, YH_je, YFK_JE from PJ_RK where Provide_Name <> ''"));
    if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier);
    if (!f.allTime) {
        q.period(QStringLiteral("Date_Time"), f.from, f.to);
        if (!allHandlers(f.handler)) q.equalsIfSet(QStringLiteral("Personnel_Name"), f.handler);
    }
    // id and name are the small keys that LineKeys hands out for the texts, so rows are matched by
    // integers. A supplier whose name differs between documents therefore gets one group per id
    // and name pair.
    struct Group {
        uint32_t id, name;
        Value idText, nameText;
        Money yf, sf, yh, yfk, qk, tyf, je;
    };
    LineKeys ids, names;
    std::vector<Group> groups;
    KeyChains chains;  // a supplier id's groups chained from it
    // The column numbers follow the select list above: 0 and 1 are the texts, 2 to 5 the amounts.
    // Changing that list means changing these reads as well.
    db.eachRow(q.text(), q.params(), [&](const RowCursor& c) {
        const uint32_t id = ids.keyOf(c, 0), name = names.keyOf(c, 1);
        const uint32_t at = chains.find(
            id, [&](uint32_t g) { return groups[g].name == name; },
            [&] { groups.push_back(Group{id, name, c.value(0), c.value(1), {}, {}, {}, {}, {}, {}, {}}); });
        // A null reads as zero, as coalesce(…, 0) makes it.
        Group& g = groups[at];
        const Money yf = c.money(2), sf = c.money(3), yh = c.money(4), yfk = c.money(5), rest = yf - sf - yh - yfk;
        g.yf += yf;
        g.sf += sf;
        g.yh += yh;
        g.yfk += yfk;
        // The split is made per document, before adding up. One document owing 40 and another
        // overpaid by 15 give qk 40 and t_yf 15, not a net 25, so this cannot be moved after the
        // loop.
        if (rest > Money()) g.qk += rest;
        if (rest < Money()) g.tyf -= rest;
        // The balance leaves YFK_JE out, unlike the remainder. The document with 100, 30, 5 and 80
        // adds 65 here while it adds 15 to t_yf.
        g.je += yf - sf - yh;
    });
    // Keys are numbered for matching, not for order, so the sort goes through the rank of each
    // text: first the id, then the name.
    const std::vector<uint32_t> idRank = ids.ranks(), nameRank = names.ranks();
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        return std::pair(idRank[a.id], nameRank[a.name]) < std::pair(idRank[b.id], nameRank[b.name]);
    });
    // The same query with no rows supplies the definitions of the two text columns. The seven sums
    // are then appended in the order in which the rows are filled below.
    std::vector<Column> cols = db.select(q.text() + QStringLiteral(" limit 0"), q.params()).columns();
    cols.resize(2);
    for (const char* name : {"YF", "SF", "YH", "yfk", "qk", "t_yf", "je"}) cols.push_back(Column::of(name, true));
    ResultSet out(std::move(cols));
    out.reserve(groups.size());
    for (const Group& g : groups) {
        auto& row = out.newRow();
        row.push_back(g.idText);
        row.push_back(g.nameText);
        for (const Money m : {g.yf, g.sf, g.yh, g.yfk, g.qk, g.tyf, g.je}) row.emplace_back(m);
    }
    return out;
}

// Selects by supplier id, so documents saved under an earlier name are still found. Of the filter
// only the period and allTime count; its supplier and handler are not looked at.
ResultSet supplierDocuments(DbConnection& db, const QString& providerId, const Filter& f)
{
    BoundQuery q(QStringLiteral("select ") + docColumns() + QStringLiteral(" from PJ_RK where 1=1"));
    q.sql(QStringLiteral(" and Provide_id = ") + q.bind(Value(providerId)));
    if (!f.allTime) q.period(QStringLiteral("Date_Time"), f.from, f.to);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q.select(db);
}

// The period applies here whatever allTime says. The id in the ordering settles documents with the
// same time, so repeated reads list them alike.
ResultSet ledger(DbConnection& db, const Filter& f, int kind)
{
    QString cols = docColumns();
    // One kind keeps the sign in qk: a remainder of -15 shows as qk -15 and a null yf, where kind
    // 0 shows qk 0 and yf 15. The null is cast so that the column still has a type, and the column
    // order stays the same for both forms.
    if (kind != 0)
        cols = QStringLiteral("id, Date_Time, Sm, Personnel_Name, YF_je, SF_je, YH_je, YFK_JE as yfk_je, mvalue(%1) as qk,"
                              " cast(null as bigint) as yf, bz as BZ, dj_zt, Provide_id, Provide_Name")
                   .arg(kR);
    BoundQuery q(QStringLiteral("select ") + cols + QStringLiteral(" from PJ_RK where 1=1"));
    q.period(QStringLiteral("Date_Time"), f.from, f.to);
    if (kind != 0) q.sql(QStringLiteral(" and dj_zt = ") + q.bind(Value(kind)));
    if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier);
    if (!allHandlers(f.handler)) q.equalsIfSet(QStringLiteral("Personnel_Name"), f.handler);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q.select(db);
}

// The total is worked out from the absolute quantity too, so a return line of -3 at price 20 shows
// 3 and 60. The inner join drops a line whose goods are no longer in PartBasic.
ResultSet documentGoods(DbConnection& db, const QString& documentId)
{
    return db.select(QStringLiteral(
                         "select c.id, c.Date_Time, c.W_Name, c.P_ID, p.P_Name, p.P_Unit, c.Dj as dj,"
                         " mvalue(case when c.Sl < 0 then -c.Sl else c.Sl end) as sl,"
                         " mmul(c.Dj, case when c.Sl < 0 then -c.Sl else c.Sl end) as zje, c.ch, c.ys, c.pz"
                         " from StockChange c join PartBasic p on p.P_ID = c.P_ID"
                         " where c.id = :v0 and not exists(select 1 from PJ_RK r where r.id = c.id and r.dj_zt = 3)"
                         " order by c.Auto_ID"),
                     {documentId});
}

// There is no condition on dj_zt, so documents of any kind come back, and allTime is not
// consulted. The columns are those of the table itself, in its order.
ResultSet paymentDocuments(DbConnection& db, const Filter& f)
{
    BoundQuery q(QStringLiteral("select * from PJ_RK where 1=1"));
    q.period(QStringLiteral("Date_Time"), f.from, f.to);
    if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("Provide_Name"), f.supplier);
    if (!allHandlers(f.handler)) q.equalsIfSet(QStringLiteral("Personnel_Name"), f.handler);
    q.sql(QStringLiteral(" order by Date_Time desc, id desc"));
    return q.select(db);
}

ResultSet reconciliation(DbConnection& db, const Filter& f)
{
    // Purchases and returns each come through the kind-and-date index in
    // its own order (newest first; the row key breaks ties) and are merged
    // here: the date index alone reads every movement of the period, a
    // sort of the year's wide rows costs more than the read. The goods
    // names are joined from one read of the goods.
    auto ofKind = [&](int kind) {
        // P_Name is an empty placeholder that keeps column 7 free for the names filled in at the
        // end. Auto_ID must stay last, since the merge finds it there and removes it.
        BoundQuery q(QStringLiteral(
            "select c.id, c.Date_Time, c.DW_Name, c.DW_ID, c.Ztsm, c.Zt, c.P_ID, '' as P_Name, c.T_P_Unit, c.ch, c.Dj as dj, c.Sl as sl,"
            " mmul(c.Dj, c.Sl) as zje, c.ys, c.pz, c.U_Name, c.W_Name, c.Personnel_Name, c.Auto_ID from StockChange c where c.Zt = %1")
                         .arg(kind));
        q.period(QStringLiteral("c.Date_Time"), f.from, f.to);
        if (!f.supplier.trimmed().isEmpty()) q.equalsIfSet(QStringLiteral("c.DW_Name"), f.supplier);
        if (!allHandlers(f.handler)) q.equalsIfSet(QStringLiteral("c.Personnel_Name"), f.handler);
        q.sql(QStringLiteral(" order by c.Date_Time desc, c.Auto_ID desc"));
        return q.select(db);
    };
    ResultSet bought = ofKind(2), returned = ofKind(3);
    std::vector<Column> cols = bought.columns();
    // Taken before the pop, while Auto_ID is still counted. The result's columns lose it, and each
    // row loses it in take, so the widths agree.
    const size_t key = cols.size() - 1;
    cols.pop_back();
    ResultSet rs(std::move(cols));
    rs.reserve(size_t(bought.rowCount() + returned.rowCount()));
    // Must order rows exactly as the two queries do, or the merge would mix them up. Times are
    // compared as text; on equal times the larger Auto_ID comes first.
    const auto later = [key](const auto& a, const auto& b) {
        const int c = a[1].toString().compare(b[1].toString());
        return c != 0 ? c > 0 : a[key].toInt() > b[key].toInt();
    };
    int i = 0, j = 0;
    // Moves the row out of its source instead of copying it, so a source row must not be read
    // again once taken.
    const auto take = [&](ResultSet& from, int& at) {
        auto& row = from.row(at++);
        row.pop_back();
        rs.addRow(std::move(row));
    };
    while (i < bought.rowCount() || j < returned.rowCount()) {
        // The bounds are tested before later is called, so an exhausted side is not read. A
        // purchase at 10:00 against a return at 10:05 takes the return first.
        if (j >= returned.rowCount() || (i < bought.rowCount() && later(bought.row(i), returned.row(j)))) take(bought, i);
        else take(returned, j);
    }
    // 6 and 7 are the positions of P_ID and P_Name in the select list above.
    PurchaseAnalyses::GoodsTable(db).fillNames(rs, 6, 7);
    return rs;
}

// Oldest first. Asked with a payment's own number, it gives the row for the part that was not
// allocated to a receipt, since postPayment files that part under the payment itself.
ResultSet paymentHistory(DbConnection& db, const QString& documentId)
{
    return db.select(QStringLiteral("select * from GhsFk where FkTo_ID = :v0 order by Date_Time, Fk_ID"), {documentId});
}

// The sums cover all kinds and dates. Payments are included, which is how money not yet allocated
// to a receipt lowers what is owed.
Totals totals(DbConnection& db, const QString& providerId)
{
    const ResultSet r = db.select(QStringLiteral("select mvalue(sum(coalesce(YF_je,0))), mvalue(sum(coalesce(SF_je,0))),"
                                                 " mvalue(sum(coalesce(YH_je,0))), mvalue(sum(coalesce(YFK_JE,0)))"
                                                 " from PJ_RK where Provide_id = :v0"),
                                  {providerId});
    Totals t;
    if (r.isEmpty()) return t;
    t.yf = r.at(0, 0).toMoney();
    t.sf = r.at(0, 1).toMoney();
    t.yh = r.at(0, 2).toMoney();
    t.yfk = r.at(0, 3).toMoney();
    return t;
}

// A null Provide_Stop counts as not stopped.
ResultSet suppliersMatching(DbConnection& db, const QString& text)
{
    BoundQuery q(QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel, Provide_Address, mr, Provide_Stop,"
                                " Provide_BZ from ProvideBasic where coalesce(Provide_Stop,0) = 0"));
    q.contains({QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
                QStringLiteral("Provide_Tel")},
               text);
    q.sql(QStringLiteral(" order by Provide_id"));
    return q.select(db);
}

}  // namespace SupplierAccounts
