#pragma once
// The sales and returns query: posted sales and returns (headers of kinds 1
// and 2, movement lines of kinds 4 and 5) over a period, as documents with
// their lines, a summary by goods, the flow of lines and a summary by goods
// category. Every filter is bound; the period is a range on Date_Time that
// an index serves.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace Sales {

struct SalesFilter {
    QDate from, to;        // both included
    QString text;          // contains; what it searches depends on the view
    QString chainId;       // empty: every branch
    QString warehouse;     // empty: every warehouse
    QString handler;       // empty: every employee
    QStringList categories;  // goods category codes (views by goods); empty: all
    QString partner;       // the whole customer or member name; empty: all
};

// Headers, newest first, with qk (debt) and lr (profit).
ResultSet salesDocuments(DbConnection& db, const SalesFilter& f);
// The lines of one document; a return's quantity and total without sign.
ResultSet salesDocumentLines(DbConnection& db, const QString& id);
// By goods, net of returns.
ResultSet salesSummary(DbConnection& db, const SalesFilter& f);
// The movement lines, newest first.
ResultSet salesFlow(DbConnection& db, const SalesFilter& f);

struct CategoryRow {
    QString splx;
    Money xssl, thsl, zsl;
    Money xsje, thje, zje;
};
// Per category: sales, returns (positive) and the net of both.
std::vector<CategoryRow> salesByCategory(DbConnection& db, const SalesFilter& f);

}  // namespace Sales

namespace Sales {

// Branches not stopped (id, name), for the branch filter.
ResultSet activeBranches(DbConnection& db);
// Customers not stopped and members in good standing together: 编号, 名称,
// 类型 ("客户"/"会员"), phone and address; with a text, those whose id,
// name, short name or phone contain it.
ResultSet partnersAndMembers(DbConnection& db, const QString& text = QString());

}  // namespace Sales
