#pragma once
// The goods analyses: the sales of a year per goods and month (商品销售月分析),
// the slow-moving goods (滞销商品查询) and the goods not sold after their last
// purchase (商品销售分析). They only read; every value is bound.

#include "db/DbConnection.h"
#include "kit/Analysis.h"

#include <QDate>
#include <functional>

namespace GoodsAnalyses {

// ---- 商品销售月分析 -------------------------------------------------------
// The sale and return lines of `year`, one row per goods: spid spmc dw gg
// zsl zje, then sl1 je1 ... sl12 je12 (net of returns), in the order the
// goods first come. The filter's warehouse, categories, partner (the
// customer's whole name) and text (code, name, short name or barcode
// contains it) set conditions; its dates are not used.
ResultSet monthlySales(DbConnection& db, const ReportFilter& f, int year);
// The twelve points of one row of monthlySales, `value` reading its fields:
// "一月" ... "十二月" with the quantities (sl1 ...) or the amounts (je1 ...).
std::vector<ChartPoint> monthPoints(const std::function<Money(const QString& field)>& value, bool quantities);

// ---- 滞销商品查询 ---------------------------------------------------------
// Per goods with an intake, a sale or a stock row (in `warehouse`, all when
// empty): p_id p_name P_Unit jhsl (openings, purchases less purchase
// returns) xssl (sales less returns) kcsl (stock) and bl, the text of
// xssl / jhsl × 100 with two decimals and "%" (0 without intake). `text`:
// code, name, barcode or short name contains it.
ResultSet slowMovers(DbConnection& db, const QString& warehouse, const QString& text);

// ---- 商品销售分析 ---------------------------------------------------------
// One row per goods and supplier of its last purchase from that supplier,
// for goods with a stock row: p_id p_name dw gg kcsl jhrq (that purchase)
// xsrq (the goods' last sale, empty when never sold) dwname bz. The first
// mode keeps a row when no sale falls within `days` days after that
// purchase, the second when no sale follows it at all.
enum class Unsold { WithinDays, SincePurchase };
ResultSet unsoldAfterPurchase(DbConnection& db, Unsold mode, int days);

}  // namespace GoodsAnalyses
