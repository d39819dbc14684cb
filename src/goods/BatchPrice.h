#pragma once
// The batch price change: any of the nine prices of the listed goods
// recomputed as a percentage of one of the nine prices.

#include "db/DbConnection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace BatchPrice {

// One rule line: target and source are 1..9 in the order of
// Goods::priceColumns(); the percentage is a whole number.
struct Rule {
    int target = 0;
    int source = 0;  // 0: the line is not applied
    int percent = 100;
};

// The operation-log text of one applied rule for one goods:
// "批量调价：商品编码：[00012]计划进价1=零售价格X90%".
QString logText(const QString& goods, const Rule& rule);

// One unit of work: for every goods in the given order, every rule with a
// source in line order sets target := source × (percent ÷ 100), each rule
// reading what the earlier ones wrote, with one UseLog row per applied rule.
// Any failure leaves every price and log row as before.
void apply(DbConnection& db, const QStringList& goods, const std::vector<Rule>& rules, const QString& useName,
           const QString& dateTime);

}  // namespace BatchPrice
