#include "StockSummary.h"

#include "NocaseCodes.h"
#include "ProcSupport.h"

#include <QHash>

#include <algorithm>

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

// What a movement line adds to, by the range it lies in.
enum Role : unsigned {
    Period = 1,           // the period's columns, and the kinds without one
    LaterFlow = 2,        // after the period, not after today: in and out
    LaterUncolumned = 4,  // the same range: the kinds without a column
    TakenOff = 8,         // in and out, taken off the running totals
};

// Movements without a column of their own: repair part lines (6) and
// loans (15, by the part neither returned nor sold) go out, returns of lent
// goods (16) come in. They count when opening and closing are derived, so a
// row with them does not sum across.
struct Uncolumned { Money in, out; };
struct Later { Money in, out; };
struct GoodsSums {
    Later later;
    Uncolumned laterUncolumned, periodUncolumned;
};

// One movement line on its goods row. The in and out of the later sums
// count every line; the period's columns and the kinds without one leave
// out repair work (wx_zt 1).
void addLine(StockSummaryRow& row, GoodsSums& s, unsigned roles, int zt, Money sl, Money dj, Money dzl, Money unitSl, bool repairWork)
{
    if (roles & (LaterFlow | TakenOff)) {
        Money in, out;
        switch (zt) {
        case 1: case 2: case 5: case 8: case 10: case 12: case 13: in = abs(sl); break;
        case 3: case 7: case 9: case 11: case 14: out = abs(sl); break;
        case 4: out = sl; break;
        default: break;
        }
        if (roles & LaterFlow) {
            s.later.in += in;
            s.later.out += out;
        }
        if (roles & TakenOff) {
            s.later.in -= in;
            s.later.out -= out;
        }
    }
    if (repairWork) return;
    if ((roles & (Period | LaterUncolumned)) && (zt == 6 || zt == 15 || zt == 16)) {
        Uncolumned& u = (roles & Period) ? s.periodUncolumned : s.laterUncolumned;
        (zt == 16 ? u.in : u.out) += abs(unitSl);
        return;
    }
    if (!(roles & Period)) return;
    const Money asl = abs(sl);
    switch (zt) {
    case 2: row.cgsl += sl; row.cgje += sl * dj; break;
    case 5: row.xtsl += asl; row.xtje += asl * dj; break;
    case 10: row.bysl += sl; row.byje += sl * dj; break;
    case 8: row.drsl += sl; row.drje += sl * dj; break;
    case 12: row.cfrksl += sl; row.cfrkje += asl * dj; break;
    case 13: row.kbrksl += sl; row.kbrkje += asl * dj; break;
    case 4: row.xssl += sl; row.xsje += dj * sl * dzl; break;
    case 3: row.ctsl += asl; row.ctje += asl * dj; break;
    case 9: row.bssl += asl; row.bsje += asl * dj; break;
    case 7: row.dcsl += asl; row.dcje += asl * dj; break;
    case 11: row.cfcksl += asl; row.cfckje += asl * dj; break;
    case 14: row.kbcksl += asl; row.kbckje += asl * dj; break;
    default: break;
    }
}

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

std::vector<StockSummaryRow> StockMovementSummary(DbConnection& db, const TStockBD& rq, const QDate& today, LaterMovements way)
{
    std::vector<StockSummaryRow> out;
    // A goods' row by its code's number; a line's code is found as the
    // tables compare codes (the first goods of a code wins).
    NocaseCodes codes;
    std::vector<size_t> rowOf;
    const auto goodsRow = [&](QByteArrayView code) {
        const int n = codes.find(code);
        return n < 0 ? out.size() : rowOf[size_t(n)];
    };

    // 1. Goods rows.
    {
        Params p;
        QString sql = QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit from PartBasic b where 1=1");
        goodsFilter(sql, p, QStringLiteral("b.P_ID"), rq.filter);
        TextCells units(1);
        out.reserve(4096);
        db.eachRow(sql, p, [&](const RowCursor& c) {
            StockSummaryRow& row = out.emplace_back();
            row.spid = c.text(0);
            row.spmc = c.text(1);
            if (!c.isNull(2)) {
                const QByteArrayView u = c.utf8(2);
                row.dw = units.text(0, u.data(), u.size());
            }
            bool added = false;
            codes.insert(c.utf8(0), &added);
            if (added) rowOf.push_back(out.size() - 1);
        });
    }

    // 2. Current stock and average cost per goods, summed here from the
    // stock rows (each product rounded, as mmul rounds it).
    struct Current { bool found = false; Money sl, je; };
    std::vector<Current> current(out.size());
    {
        Params p;
        QString sql = QStringLiteral("select P_ID, Part_SL, Part_CB from Stock where coalesce(P_ID,'') <> ''");
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        db.eachRow(sql, p, [&](const RowCursor& c) {
            const size_t g = goodsRow(c.utf8(0));
            if (g >= out.size()) return;
            // A null quantity or cost adds nothing, as a zero one.
            Current& cur = current[g];
            cur.found = true;
            const Money sl = c.money(1);
            cur.sl += sl;
            cur.je += sl * c.money(2);
        });
    }

    // 3. The movement lines, summed per goods row here as they are read in
    // the order of the date index (grouping them in SQL would sort every
    // line of the range first, which over a year is most of the time).
    std::vector<GoodsSums> sums(out.size());
    const auto read = [&](const QString& dates, Params p, unsigned roles, const QString& kinds) {
        QString sql = QStringLiteral("select P_ID, Zt, Sl, Dj, dzl, Unit_SL, wx_zt from StockChange where ") + dates + kinds;
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        db.eachRow(sql, p, [&](const RowCursor& c) {
            const size_t g = goodsRow(c.utf8(0));
            if (g >= out.size()) return;
            addLine(out[g], sums[g], roles, int(c.integer(1)), c.money(2), c.money(3), c.money(4), c.money(5), c.integer(6) == 1);
        });
    };
    const auto day = [](const QString& t) { return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")); };
    // The lines dated from `from` up to before `before`, a month at a time
    // (on the server a read arrives whole, so none holds more than a
    // month of lines); an empty bound is the first or the last movement's
    // day.
    const auto addLines = [&](const QString& from, const QString& before, unsigned roles, const QString& kinds = QString()) {
        const QDate first = day(from.isEmpty() ? db.scalar(QStringLiteral("select min(Date_Time) from StockChange")).toString() : from);
        const QDate last = day(before.isEmpty() ? db.scalar(QStringLiteral("select max(Date_Time) from StockChange")).toString() : before);
        if (!first.isValid() || !last.isValid()) {
            // A bound that is no day: in one read, as the texts compare.
            QString dates = QStringLiteral("1=1");
            Params p;
            if (!from.isEmpty()) dates += QStringLiteral(" and Date_Time >= :v%1").arg(p.size()), p.push_back(from);
            if (!before.isEmpty()) dates += QStringLiteral(" and Date_Time < :v%1").arg(p.size()), p.push_back(before);
            read(dates, p, roles, kinds);
            return;
        }
        const QDate end = before.isEmpty() ? last.addDays(1) : last;
        for (QDate d = first; d < end;) {
            const QDate next = std::min(d.addMonths(1), end);
            read(QStringLiteral("Date_Time >= :v0 and Date_Time < :v1"), {dayText(d), dayText(next)}, roles, kinds);
            d = next;
        }
    };

    const QString from = rq.dateFrom.left(10);
    const QString after = dayAfter(rq.dateTo);
    const QString endToday = dayAfter(today.toString(QStringLiteral("yyyy-MM-dd")));
    // Later movements: after the period, not after today.
    const bool later = after < endToday;
    if (later && way == LaterMovements::Auto) way = cheaperWay(db, after, endToday);
    const bool fromTotals = later && way == LaterMovements::FromTotals;
    if (fromTotals) {
        Params p;
        // Summed here row by row: grouping them in SQL reads every row
        // through the key's index in goods order, a table look-up each.
        QString sql = QStringLiteral("select P_ID, rsl, csl from StockChange_Total where 1=1");
        wareFilter(sql, p, QStringLiteral("W_Name"), rq.warehouse);
        goodsFilter(sql, p, QStringLiteral("P_ID"), rq.filter);
        db.eachRow(sql, p, [&](const RowCursor& c) {
            const size_t g = goodsRow(c.utf8(0));
            if (g >= out.size()) return;
            sums[g].later.in += c.money(1);
            sums[g].later.out += c.money(2);
        });
    }
    // The period; from the totals, it is one of the ranges taken off them.
    if (from < after) addLines(from, after, Period | (fromTotals ? TakenOff : 0u));
    if (fromTotals) {
        // The totals hold every date: take off all but the later ones.
        addLines(QString(), std::min(from, after), TakenOff);
        read(QStringLiteral("Date_Time is null"), {}, TakenOff, QString());
        addLines(endToday, QString(), TakenOff);
        addLines(after, endToday, LaterUncolumned, QStringLiteral(" and Zt in (6,15,16)"));
    } else if (later) {
        addLines(after, endToday, LaterFlow | LaterUncolumned);
    }

    // 4. Totals, closing and opening.
    for (size_t g = 0; g < out.size(); ++g) {
        StockSummaryRow& row = out[g];
        const GoodsSums& s = sums[g];
        Money cost;
        const Current& c = current[g];
        if (c.found) {
            cost = c.sl.isZero() ? Money() : c.je / c.sl;
            row.qmsl = c.sl - s.later.in + s.later.out - s.laterUncolumned.in + s.laterUncolumned.out;
            row.qmje = cost * row.qmsl;
        }
        row.rkzsl = row.cgsl + row.xtsl + row.bysl + row.drsl + row.cfrksl + row.kbrksl;
        row.rkzje = row.cgje + row.xtje + row.byje + row.drje + row.cfrkje + row.kbrkje;
        row.ckzsl = row.xssl + row.ctsl + row.bssl + row.dcsl + row.cfcksl + row.kbcksl;
        row.ckzje = row.xsje + row.ctje + row.bsje + row.dcje + row.cfckje + row.kbckje;
        row.qcsl = row.qmsl + row.ckzsl - row.rkzsl + s.periodUncolumned.out - s.periodUncolumned.in;
        row.qcje = cost * row.qcsl;
    }
    return out;
}
