/*
 * Condenses grouped sale and return rows into one row per key, and sorts result sets by a money
 * column. The merge goes over the groups once, adding each to its key's eight sums through
 * addToMerged, then writes the rows from those sums in first-seen order. Sorting is a separate
 * step that replaces the caller's rows in place.
 */
#include "Analysis.h"

#include "db/DbConnection.h"

#include <QHash>
#include <algorithm>

ResultSet saleReturnMerge(const ResultSet& groups, const QString& key, const QStringList& copied, int saleKind)
{
    std::vector<Column> cols;
    for (const QString& c : copied) cols.push_back(Column::of(c.toLatin1().constData()));
    cols.push_back(Column::of(key.toLatin1().constData()));
    for (const char* c : {"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"}) cols.push_back(Column::of(c, true));
    ResultSet out(std::move(cols));
    // Only lr may be absent. The indexes of the other columns are used unchecked, so the groups
    // must carry them.
    const int keyAt = groups.indexOf(key), zt = groups.indexOf(QStringLiteral("zt")), sl = groups.indexOf(QStringLiteral("sl")),
              je = groups.indexOf(QStringLiteral("je")), cb = groups.indexOf(QStringLiteral("cb")), lr = groups.indexOf(QStringLiteral("lr"));
    std::vector<int> copiedAt;
    for (const QString& c : copied) copiedAt.push_back(groups.indexOf(c));
    // The sums are kept as numbers and made values once, at the end.
    QHash<QString, int> at;
    at.reserve(groups.rowCount());
    std::vector<int> first;
    std::vector<MergedSums> sums;
    for (int i = 0; i < groups.rowCount(); ++i) {
        const auto& g = groups.row(i);
        const QString k = g.at(size_t(keyAt)).toString();
        auto it = at.constFind(k);
        if (it == at.constEnd()) {
            it = at.insert(k, int(first.size()));
            first.push_back(i);
            sums.emplace_back();
        }
        const Money q = g.at(size_t(sl)).toMoney(), a = g.at(size_t(je)).toMoney(), c = g.at(size_t(cb)).toMoney();
        // A sale of 10 for 100 at cost 60 and a return of -2, -20 and -12 give xssl 10, xsje 100,
        // thsl 2, thje 20, zsl 8, zje 80, cb 48, lr 32.
        addToMerged(sums[size_t(it.value())], g.at(size_t(zt)).toInt() == saleKind, q, a, c, lr >= 0 ? g.at(size_t(lr)).toMoney() : a - c);
    }
    out.reserve(first.size());
    for (size_t r = 0; r < first.size(); ++r) {
        const auto& g = groups.row(first[r]);
        auto& row = out.newRow();
        for (int c : copiedAt) row.push_back(g.at(size_t(c)));
        row.push_back(Value(g.at(size_t(keyAt)).toString()));
        for (const Money& m : sums[r]) row.push_back(m);
    }
    return out;
}

void orderRows(ResultSet& rows, const QString& column, bool ascending)
{
    const int c = rows.indexOf(column);
    if (c < 0) return;
    std::vector<std::vector<Value>> all;
    all.reserve(size_t(rows.rowCount()));
    for (int i = 0; i < rows.rowCount(); ++i) all.push_back(std::move(rows.row(i)));
    std::stable_sort(all.begin(), all.end(), [c, ascending](const auto& a, const auto& b) {
        const Money x = a[size_t(c)].toMoney(), y = b[size_t(c)].toMoney();
        // Swapping the operands keeps equal values in their incoming order when descending too;
        // reversing an ascending result would not.
        return ascending ? x < y : y < x;
    });
    ResultSet out(rows.columns());
    out.reserve(all.size());
    for (auto& r : all) out.addRow(std::move(r));
    rows = std::move(out);
}
