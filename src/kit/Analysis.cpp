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
    const int keyAt = groups.indexOf(key), zt = groups.indexOf(QStringLiteral("zt")), sl = groups.indexOf(QStringLiteral("sl")),
              je = groups.indexOf(QStringLiteral("je")), cb = groups.indexOf(QStringLiteral("cb")), lr = groups.indexOf(QStringLiteral("lr"));
    std::vector<int> copiedAt;
    for (const QString& c : copied) copiedAt.push_back(groups.indexOf(c));
    const int n = int(copied.size());
    QHash<QString, int> at;
    for (int i = 0; i < groups.rowCount(); ++i) {
        const QString k = groups.at(i, keyAt).toString();
        int r = at.value(k, -1);
        if (r < 0) {
            r = out.rowCount();
            at.insert(k, r);
            std::vector<Value> row;
            for (int c : copiedAt) row.push_back(groups.at(i, c));
            row.push_back(Value(k));
            for (int f = 0; f < 8; ++f) row.push_back(Money());
            out.addRow(std::move(row));
        }
        auto& row = out.row(r);
        auto add = [&](int field, Money v) { row[size_t(n + 1 + field)] = row[size_t(n + 1 + field)].toMoney() + v; };
        const Money q = groups.at(i, sl).toMoney(), a = groups.at(i, je).toMoney();
        if (groups.at(i, zt).toInt() == saleKind) {
            add(0, q);
            add(1, a);
        } else {
            add(2, -q);
            add(3, -a);
        }
        add(4, q);
        add(5, a);
        add(6, groups.at(i, cb).toMoney());
        add(7, lr >= 0 ? groups.at(i, lr).toMoney() : a - groups.at(i, cb).toMoney());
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
        return ascending ? x < y : y < x;
    });
    ResultSet out(rows.columns());
    out.reserve(all.size());
    for (auto& r : all) out.addRow(std::move(r));
    rows = std::move(out);
}
