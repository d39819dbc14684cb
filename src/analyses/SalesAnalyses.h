#pragma once
// The sales and customer analyses: the sales summary by goods, category,
// customer and employee with its drill-downs, the customers' purchasing
// ranking, the customer sales tracking, the customer events, the daily and
// monthly sales reports and the employee sales views. They only read.
// Every value is bound; category ids are bound as a list; periods compare
// the date-time text so that an index can serve them.

#include "db/DbConnection.h"
#include "kit/Analysis.h"

#include <QDate>

namespace SalesAnalyses {

// Movement kinds of the sales analyses.
enum { MoveSale = 4, MoveSaleReturn = 5 };

// ---- 销售汇总报表 ---------------------------------------------------------
// The filter's kind: 0 sales and returns, 4 sales only, 5 returns only.
enum SummaryBy { ByGoods = 0, ByCategory = 1, ByCustomer = 2, ByEmployee = 3 };
// View by goods: spid spmc dw gg splx xssl xsje thsl thje zsl zje cb lr dj
// (dj = zje / zsl, 0 when zsl is 0); by category: splx lxid ...; by
// customer: khmc khid ...; by employee: ygmc ygid ... . Largest amount first.
ResultSet summary(DbConnection& db, const ReportFilter& f, SummaryBy view);
// The movement lines behind a summary row: by goods the goods id, by
// category its id, by customer the customer id, by employee the name
// ("无经办人" for lines without one). Each view applies its own filters;
// never the goods text or the category chooser.
ResultSet summaryLines(DbConnection& db, const ReportFilter& f, SummaryBy view, const QString& key);
// The customer picker's rows (id mc lx dh dz): customers not stopped whose
// code, name, short name or telephone contains `text`, then, with
// `members`, the members in use matched the same way.
ResultSet partnersMatching(DbConnection& db, const QString& text, bool members);

// ---- 客户消费能力排行 -----------------------------------------------------
// Back-office documents of existing customers only (no "LS" numbers). The
// filter's categories are customer-type ids, its partner the customer name.
// By customer: khmc khid xssl ...; by type: khlx khid(empty) xssl ... .
ResultSet rankingByCustomer(DbConnection& db, const ReportFilter& f);
ResultSet rankingByType(DbConnection& db, const ReportFilter& f);
// The lines themselves, newest first.
ResultSet rankingLines(DbConnection& db, const ReportFilter& f);

// ---- 客户销售跟踪分析 -----------------------------------------------------
// Every customer: c_id c_name khlx lxr lxdh ywy lxdz xsrq xsje qkje.
ResultSet trackingList(DbConnection& db);
struct Tracking {
    enum Kind { LastPurchase = 0, Spending = 1, Debt = 2 } kind = LastPurchase;
    bool second = false;  // 从未消费过的客户 / 无欠款的客户
    int days = 0;
    QString compare = QStringLiteral("=");  // "=", ">", "<", "<>"
    Money amount;
};
// The rows of the list that the condition keeps, in the list's order.
ResultSet trackingFilter(const ResultSet& list, const Tracking& t, const QDate& today);

// ---- 客户事件跟踪 ---------------------------------------------------------
// kind 0 every document, 1 sales, 2 returns, 3 receipts; newest first.
ResultSet events(DbConnection& db, const ReportFilter& f, int kind);
// The event text of a document kind ("" for repairs and others).
QString eventText(int djZt);

// ---- 销售日报 / 销售月报 --------------------------------------------------
// One row a day (month) from `to` back to `from`: rq xssl xsje xscb xslr
// ysje ssje yhje qkje yfkje xj czk xyk djq jf. `operatorName` empty: every
// operator.
ResultSet salesReport(DbConnection& db, const QDate& from, const QDate& to, bool monthly, const QString& operatorName);
// The sale and return lines of one day ("yyyy-mm-dd") or month ("yyyy-mm").
ResultSet salesReportLines(DbConnection& db, const QString& key);

// ---- 员工销售能力分析 -----------------------------------------------------
// The filter's handler is the employee name, its categories goods categories.
// Summary: ygmc xssl xsje thsl thje zsl zje cb lr; lines newest first.
ResultSet staffSummary(DbConnection& db, const ReportFilter& f);
ResultSet staffLines(DbConnection& db, const ReportFilter& f);
// The goods lines behind a per-goods commission (P_ID P_Name P_Unit dj sl
// zje tcje) of one employee in the period.
ResultSet commissionLines(DbConnection& db, const QDate& from, const QDate& to, const QString& employee);

}  // namespace SalesAnalyses
