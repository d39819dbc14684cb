#pragma once
// The profit statement ("经营情况表"): fifteen lines of income, expense and
// profit, each over all time and over one month, computed on the spot from
// the posted documents, the cost adjustments and the expense and income
// records; and the rows behind a line for the month.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>
#include <array>

namespace ProfitStatement {

constexpr int kLines = 15;

struct LineDef {
    const char* caption;
    int parent;  // index of the parent line, -1 at the top
};
const std::array<LineDef, kLines>& lines();

using Amounts = std::array<Money, kLines>;
// Every line; `month` "yyyy-MM" restricts each source to that month, empty
// takes all time. Subtotals and the profit are added from their lines.
Amounts amounts(DbConnection& db, const QString& month = QString());

// "￥" followed by the amount with two decimals.
QString cell(Money m);

// The rows behind a line in the month (id, Date_Time, sm, Personnel_Name,
// je, bz); lines 12 and 14 have none (an empty, column-less result).
ResultSet lineDetail(DbConnection& db, int line, const QString& month);

// The statement as a workbook: the title row "科目名称", "累计发生金额",
// "当月发生金额", then one row a line with its caption and its two cells.
void exportXls(const Amounts& total, const Amounts& month, const QString& path);

}  // namespace ProfitStatement
