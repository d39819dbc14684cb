#include "StockSummary.h"

#include "ProcSupport.h"

#include <QHash>

#include <algorithm>
#include <functional>

using namespace proc;

namespace {

// " and <col> in (goods matching the filter)" with the pattern bound per column.
void goodsFilter(QString& sql, Params& p, const QString& col, const QString& filter)
{
    if (filter.isEmpty()) return;
    sql += QStringLiteral(" and ") + col + QStringLiteral(" in (select b.P_ID from PartBasic b where 1=1");
    addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"),
                         QStringLiteral("b.P_Tm"), QStringLiteral("b.P_Type"), QStringLiteral("b.P_Brand")},
                filter);
    sql += QLatin1Char(')');
}

void wareFilter(QString& sql, Params& p, const QString& col, const QString& ware)
{
    if (ware.isEmpty()) return;
    sql += QStringLiteral(" and ") + col + QStringLiteral(" = :v%1").arg(p.size());
    p.push_back(ware);
}

// The way that reads fewer movements: straight, those from `after` up to
// today; from the totals, those before `after`, without a date, and after
// today. Both sides are counted through the date index up to a limit that
// grows until one side is found smaller, so the counting costs about as
// much as the smaller side.
LaterMovements cheaperWay(DbConnection& db, const QString& after, const QString& endToday)
{
    const QString direct = QStringLiteral(
        "select count(*) from (select 1 from StockChange where Date_Time >= :v0 and Date_Time < :v1 limit :v2)");
    const QString totals = QStringLiteral(
        "select count(*) from (select 1 from StockChange where Date_Time < :v0"
        " union all select 1 from StockChange where Date_Time is null"
        " union all select 1 from StockChange where Date_Time >= :v1 limit :v2)");
    for (qint64 cap = 4096;; cap *= 8) {
        const qint64 d = db.scalar(direct, {after, endToday, cap}).toInt();
        const qint64 t = db.scalar(totals, {after, endToday, cap}).toInt();
        if (d < cap || t < cap) return t < d ? LaterMovements::FromTotals : LaterMovements::Direct;
    }
}

// Movements without a column of their own: repair part lines (6) and
// loans (15, by the part neither returned nor sold) go out, returns of lent
// goods (16) come in. They count when opening and closing are derived, so a
// row with them does not sum across. Per goods row, those dated
// from `from` up to before `before`.
struct Uncolumned { Money in, out; };
std::vector<Uncolumned> uncolumnedMovements(DbConnection& db, const TStockBD& rq, const QString& from, const QString& before,
                                            size_t rows, const std::function<size_t(const QString&)>& rowOf)
{
    Params p{from, before};
    QString sql = QStringLiteral(
        "select P_ID, mvalue(sum(case when Zt = 16 then abs(Unit_SL) else 0 end)),"
        " mvalue(sum(case when Zt in (6,15) then abs(Unit_SL) else 0 end))"
        " from StockChange where Zt in (6,15,16) and Date_Time >= :v0 and Date_Time < :v1 and coalesce(wx_zt,0) <> 1");
    wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
    goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
    const ResultSet rs = db.select(sql + QStringLiteral(" group by P_ID"), p);
    std::vector<Uncolumned> out(rows);
    for (int r = 0; r < rs.rowCount(); ++r) {
        const size_t g = rowOf(rs.at(r, 0).toString());
        if (g >= rows) continue;
        out[g].in += rs.at(r, 1).toMoney();
        out[g].out += rs.at(r, 2).toMoney();
    }
    return out;
}

}  // namespace

std::vector<StockSummaryRow> StockMovementSummary(DbConnection& db, const TStockBD& rq, const QDate& today, LaterMovements way)
{
    std::vector<StockSummaryRow> out;
    // The goods row of a goods code as the database gives it back: by the
    // code itself, and only where a movement or stock row spells a code in
    // other letter case (the codes compare without case) by the folded one.
    QHash<QString, size_t> index;
    QHash<QString, size_t> folded;
    const auto rowOf = [&](const QString& id) -> size_t {
        const auto it = index.constFind(id);
        if (it != index.constEnd()) return it.value();
        if (folded.isEmpty())
            for (auto g = index.cbegin(); g != index.cend(); ++g) folded.insert(g.key().toCaseFolded(), g.value());
        return folded.value(id.toCaseFolded(), out.size());
    };

    // 1. Goods rows.
    {
        Params p;
        QString sql = QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit from PartBasic b where 1=1");
        goodsFilter(sql, p, QStringLiteral("b.P_ID"), rq.filter);
        const ResultSet rs = db.select(sql, p);
        out.resize(size_t(rs.rowCount()));
        for (int r = 0; r < rs.rowCount(); ++r) {
            StockSummaryRow& row = out[size_t(r)];
            row.spid = rs.at(r, 0).toString();
            row.spmc = rs.at(r, 1).toString();
            row.dw = rs.at(r, 2).toString();
            index.insert(row.spid, size_t(r));
        }
    }

    // 2. Current stock and average cost per goods.
    struct Current { bool found = false; Money sl, cb; };
    std::vector<Current> current(out.size());
    {
        Params p;
        QString sql = QStringLiteral("select P_ID, mvalue(sum(Part_SL)), mvalue(sum(mmul(Part_SL, Part_CB))) from Stock where coalesce(P_ID,'') <> ''");
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        sql += QStringLiteral(" group by P_ID");
        const ResultSet rs = db.select(sql, p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const Money sl = rs.at(r, 1).toMoney();
            const Money je = rs.at(r, 2).toMoney();
            const size_t g = rowOf(rs.at(r, 0).toString());
            if (g < out.size()) current[g] = {true, sl, sl.isZero() ? Money() : je / sl};
        }
    }

    // 3. Later movements: after the period, not after today.
    struct Later { Money in, out; };
    std::vector<Later> later(out.size());
    const QString after = dayAfter(rq.dateTo);
    const QString endToday = dayAfter(today.toString(QStringLiteral("yyyy-MM-dd")));
    // Adds (sign +1) or takes off (-1) the in and out sums of the movements
    // matching `dates` (bound from :v0 on). Taken off, the groups are formed
    // on `P_ID || ''` so that a one-sided date range is read through the date
    // index rather than the whole goods index in goods order; the groups may
    // then split by letter case, which the sums per goods below merge again.
    const auto sumMovements = [&](const QString& dates, Params p, int sign) {
        QString sql = QStringLiteral(
                          "select P_ID, mvalue(sum(case when Zt in (1,2,5,8,10,12,13) then abs(Sl) else 0 end)),"
                          " mvalue(sum(case when Zt in (3,7,9,11,14) then abs(Sl) when Zt = 4 then Sl else 0 end))"
                          " from StockChange where ")
                      + dates;
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        sql += sign > 0 ? QStringLiteral(" group by P_ID") : QStringLiteral(" group by P_ID || ''");
        const ResultSet rs = db.select(sql, p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const size_t g = rowOf(rs.at(r, 0).toString());
            if (g >= out.size()) continue;
            Later& l = later[g];
            const Money in = rs.at(r, 1).toMoney(), out = rs.at(r, 2).toMoney();
            l.in += sign > 0 ? in : -in;
            l.out += sign > 0 ? out : -out;
        }
    };
    if (after < endToday) {
        if (way == LaterMovements::Auto) way = cheaperWay(db, after, endToday);
        if (way == LaterMovements::FromTotals) {
            Params p;
            QString sql = QStringLiteral("select P_ID, mvalue(sum(rsl)), mvalue(sum(csl)) from StockChange_Total where 1=1");
            wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
            goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
            sql += QStringLiteral(" group by P_ID");
            const ResultSet rs = db.select(sql, p);
            for (int r = 0; r < rs.rowCount(); ++r) {
                const size_t g = rowOf(rs.at(r, 0).toString());
                if (g >= out.size()) continue;
                later[g].in += rs.at(r, 1).toMoney();
                later[g].out += rs.at(r, 2).toMoney();
            }
            // The totals hold every date: take off all but the later ones.
            sumMovements(QStringLiteral("Date_Time < :v0"), {after}, -1);
            sumMovements(QStringLiteral("Date_Time is null"), {}, -1);
            sumMovements(QStringLiteral("Date_Time >= :v0"), {endToday}, -1);
        } else {
            sumMovements(QStringLiteral("Date_Time >= :v0 and Date_Time < :v1"), {after, endToday}, +1);
        }
    }

    std::vector<Uncolumned> laterUncolumned(out.size());
    if (after < endToday) laterUncolumned = uncolumnedMovements(db, rq, after, endToday, out.size(), rowOf);
    const std::vector<Uncolumned> periodUncolumned = uncolumnedMovements(db, rq, rq.dateFrom.left(10), after, out.size(), rowOf);

    // 4 and 5. The period's sums per kind.
    {
        Params p{rq.dateFrom.left(10), dayAfter(rq.dateTo)};
        QString sql = QStringLiteral(
            "select P_ID, Zt, mvalue(sum(Sl)), mvalue(sum(abs(Sl))), mvalue(sum(mmul(Sl, Dj))), mvalue(sum(mmul(abs(Sl), Dj))),"
            " mvalue(sum(mmul(mmul(Dj, Sl), dzl)))"
            " from StockChange where Date_Time >= :v0 and Date_Time < :v1 and coalesce(wx_zt,0) <> 1"
            " and Zt in (2,3,4,5,7,8,9,10,11,12,13,14)");
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        sql += QStringLiteral(" group by P_ID, Zt");
        const ResultSet rs = db.select(sql, p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            const size_t g = rowOf(rs.at(r, 0).toString());
            if (g >= out.size()) continue;
            StockSummaryRow& row = out[g];
            const Money sl = rs.at(r, 2).toMoney();
            const Money asl = rs.at(r, 3).toMoney();
            const Money slDj = rs.at(r, 4).toMoney();
            const Money aslDj = rs.at(r, 5).toMoney();
            const Money sale = rs.at(r, 6).toMoney();
            switch (int(rs.at(r, 1).toInt())) {
            case 2: row.cgsl += sl; row.cgje += slDj; break;
            case 5: row.xtsl += asl; row.xtje += aslDj; break;
            case 10: row.bysl += sl; row.byje += slDj; break;
            case 8: row.drsl += sl; row.drje += slDj; break;
            case 12: row.cfrksl += sl; row.cfrkje += aslDj; break;
            case 13: row.kbrksl += sl; row.kbrkje += aslDj; break;
            case 4: row.xssl += sl; row.xsje += sale; break;
            case 3: row.ctsl += asl; row.ctje += aslDj; break;
            case 9: row.bssl += asl; row.bsje += aslDj; break;
            case 7: row.dcsl += asl; row.dcje += aslDj; break;
            case 11: row.cfcksl += asl; row.cfckje += aslDj; break;
            case 14: row.kbcksl += asl; row.kbckje += aslDj; break;
            default: break;
            }
        }
    }

    // 6. Totals, closing and opening.
    for (size_t g = 0; g < out.size(); ++g) {
        StockSummaryRow& row = out[g];
        Money cost;
        const Current& c = current[g];
        if (c.found) {
            const Later& l = later[g];
            const Uncolumned& u = laterUncolumned[g];
            row.qmsl = c.sl - l.in + l.out - u.in + u.out;
            row.qmje = c.cb * row.qmsl;
            cost = c.cb;
        }
        row.rkzsl = row.cgsl + row.xtsl + row.bysl + row.drsl + row.cfrksl + row.kbrksl;
        row.rkzje = row.cgje + row.xtje + row.byje + row.drje + row.cfrkje + row.kbrkje;
        row.ckzsl = row.xssl + row.ctsl + row.bssl + row.dcsl + row.cfcksl + row.kbcksl;
        row.ckzje = row.xsje + row.ctje + row.bsje + row.dcje + row.cfckje + row.kbckje;
        const Uncolumned& u = periodUncolumned[g];
        row.qcsl = row.qmsl + row.ckzsl - row.rkzsl + u.out - u.in;
        row.qcje = cost * row.qcsl;
    }
    return out;
}
