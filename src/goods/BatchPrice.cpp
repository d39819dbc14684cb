/*
 * Turns the rule lines into update statements once, then runs them for each goods code inside one
 * unit of work, with a log row after each update. Rules and price lists meet by position: number 1
 * is index 0.
 */
#include "BatchPrice.h"

#include "Goods.h"

namespace BatchPrice {

QString logText(const QString& goods, const Rule& rule)
{
    // Both numbers must be 1 to 9; apply() drops other rules before it gets here.
    return QStringLiteral("批量调价：商品编码：[") + goods + QLatin1Char(']') + Goods::priceNames()[rule.target - 1]
           + QLatin1Char('=') + Goods::priceNames()[rule.source - 1] + QLatin1Char('X') + QString::number(rule.percent)
           + QLatin1Char('%');
}

void apply(DbConnection& db, const QStringList& goods, const std::vector<Rule>& rules, const QString& useName,
           const QString& dateTime)
{
    // `rule` points into the caller's vector, which outlives the steps.
    struct Prepared {
        QString sql;
        Money factor;
        const Rule* rule;
    };
    std::vector<Prepared> steps;
    for (const Rule& r : rules) {
        if (r.source < 1 || r.source > Goods::kPriceCount) continue;
        if (r.target < 1 || r.target > Goods::kPriceCount) continue;
        // Both columns come from the fixed list; factor and code are values.
        const QString sql = QStringLiteral("update PartBasic set %1 = mmul(coalesce(%2,0), :v0) where P_ID = :v1")
                                .arg(Goods::priceColumns()[r.target - 1], Goods::priceColumns()[r.source - 1]);
        // 90 percent gives the factor 0.9, so a price of 20 becomes 18; an empty source price
        // counts as 0.
        steps.push_back({sql, Money(r.percent) / Money(100), &r});
    }
    if (steps.empty()) return;
    const QString log = QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)");
    asUnit(db, [&] {
        for (const QString& code : goods) {
            for (const Prepared& s : steps) {
                db.execute(s.sql, {s.factor, code});
                db.execute(log, {dateTime, useName, logText(code, *s.rule)});
            }
        }
    });
}

}  // namespace BatchPrice
