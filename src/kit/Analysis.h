#pragma once
// What every analysis screen's core shares: the filter bar's values, the
// merge of sale and return rows into one summary row per key, the summary
// order ("px") and chart points.

#include "core/Money.h"
#include "core/Value.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <vector>

// The values of an analysis screen's filter bar. Empty texts set no
// condition.
struct ReportFilter {
    QDate from, to;
    int kind = 0;            // the screen's own kind choice; 0 = every kind
    QString warehouse;       // empty = every warehouse
    QString handler;         // empty = every handler
    QStringList categories;  // chosen category ids; empty = no category filter
    QString partner;         // whole customer or supplier name; blank = every one
    QString text;            // "contains" text
};

// One point of a chart: its label and its value.
struct ChartPoint {
    QString label;
    Money value;
};

// Merges grouped rows (one per key and kind) into one row per key, in the
// order the rows come, by exact match of the key. `groups` carries the key,
// the texts in `copied` (taken from the row that inserts the key), the kind
// `zt` and the sums `sl`, `je`, `cb` and `lr` (je - cb when the groups have
// no lr), return rows with negative figures. The result has the copied texts, the key, then xssl xsje thsl
// thje zsl zje cb lr: returns show positive in thsl and thje, zsl and zje
// are net, cb and lr net of returns. Rows of any kind but `saleKind` are
// the returns.
ResultSet saleReturnMerge(const ResultSet& groups, const QString& key, const QStringList& copied, int saleKind = 4);
// The sums of one merged row, xssl xsje thsl thje zsl zje cb lr, as
// saleReturnMerge adds a group to them: a sale's or a return's quantity,
// amount, cost and profit (return figures negative as stored).
using MergedSums = std::array<Money, 8>;
inline void addToMerged(MergedSums& s, bool sale, Money sl, Money je, Money cb, Money lr)
{
    if (sale) {
        s[0] += sl;
        s[1] += je;
    } else {
        s[2] -= sl;
        s[3] -= je;
    }
    s[4] += sl;
    s[5] += je;
    s[6] += cb;
    s[7] += lr;
}

// The summary order: the rows by one money or quantity column, stably
// (equal values keep the order they came in).
void orderRows(ResultSet& rows, const QString& column, bool ascending);
// After a summary is filled: the largest net amount `zje` first, when the
// summary has rows.
inline void defaultOrder(ResultSet& rows)
{
    if (!rows.isEmpty()) orderRows(rows, QStringLiteral("zje"), false);
}

