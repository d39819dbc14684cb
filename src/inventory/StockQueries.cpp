/*
 * Lists posted transfer, damage and overage movements from StockChange, summed per document. Both
 * public functions choose the kinds and hand them to grouped(), which has kindPart() write one
 * select per kind, joins these with union all and groups the outcome. The parts share one Params
 * list, so placeholder numbers run on from part to part.
 */
#include "StockQueries.h"

namespace StockQueries {

namespace {

// "Date_Time >= from and Date_Time < the day after to" for one kind; the
// kinds are read one by one (union all) so that each uses the index.
QString kindPart(int zt, const Filter& f, Params& p, const QString& columns)
{
    // The numbers come from p.size() and so must be taken before the values are pushed. With a
    // warehouse but no handler, kind 7 uses :v0 to :v2 and kind 8 uses :v3 to :v5.
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from StockChange where Zt = ") + QString::number(zt)
                  + QStringLiteral(" and Date_Time >= :v%1 and Date_Time < :v%2").arg(p.size()).arg(p.size() + 1);
    p.push_back(f.from.toString(QStringLiteral("yyyy-MM-dd")));
    p.push_back(f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    if (!f.warehouse.isEmpty()) {
        sql += QStringLiteral(" and W_Name = :v%1").arg(p.size());
        p.push_back(f.warehouse);
    }
    if (!f.handler.isEmpty()) {
        sql += QStringLiteral(" and Personnel_Name = :v%1").arg(p.size());
        p.push_back(f.handler);
    }
    return sql;
}

ResultSet grouped(DbConnection& db, const Filter& f, const std::vector<int>& kinds, bool withZt)
{
    const QString cols = QStringLiteral("id, Zt, Ztsm, Date_Time, W_Name, Personnel_Name, Sl, Dj");
    Params p;
    QStringList parts;
    for (int zt : kinds) parts << kindPart(zt, f, p, cols);
    const QString keys = withZt ? QStringLiteral("m.id, m.Zt, m.Ztsm, m.Date_Time, m.W_Name, m.Personnel_Name")
                                : QStringLiteral("m.id, m.Ztsm, m.Date_Time, m.W_Name, m.Personnel_Name");
    // Each line is multiplied before the sum, so lines with different Dj in one document keep
    // their own price.
    const QString sums = QStringLiteral("mvalue(sum(abs(m.Sl))) as zsl, mvalue(sum(mmul(abs(m.Sl), m.Dj))) as zje");
    const QString select =
        withZt ? QStringLiteral("m.id, m.Zt as zt, m.Ztsm as ztsm, ") + sums + QStringLiteral(", m.Date_Time, m.W_Name, m.Personnel_Name")
               : QStringLiteral("m.id, m.Date_Time, m.Ztsm as ztsm, m.W_Name, m.Personnel_Name, ") + sums;
    const QString sql = QStringLiteral("select ") + select + QStringLiteral(" from (") + parts.join(QStringLiteral(" union all "))
                        + QStringLiteral(") m group by ") + keys + QStringLiteral(" order by m.Date_Time, m.id, m.Ztsm");
    return db.select(sql, p);
}

}  // namespace

ResultSet transfers(DbConnection& db, const Filter& f) { return grouped(db, f, {7, 8}, false); }

ResultSet damagesAndOverages(DbConnection& db, const Filter& f, DamageType type)
{
    switch (type) {
    case DamageType::Damage: return grouped(db, f, {9}, true);
    case DamageType::Overage: return grouped(db, f, {10}, true);
    // All leaves the switch for the return below, which reads both kinds.
    case DamageType::All: break;
    }
    return grouped(db, f, {9, 10}, true);
}

}  // namespace StockQueries
