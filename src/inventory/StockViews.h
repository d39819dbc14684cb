#pragma once
// What the stock query (库存综合查询) and its dialogs read and the few
// corrections they make: stock per goods, the spread over the warehouses
// (the operator's work table), totals per warehouse and category, serials in
// stock and their movements, one goods' movements and distribution, the
// serial batches of a goods, the serial information edit (修改信息) and the
// average-cost adjustment (调整均价). Every typed value is bound; "contains"
// searches the text literally.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace StockViews {

// Tab 库存情况 through p_S_Stock1: one row per goods.
struct StockFilter {
    bool hideZero = false;  // 隐藏0库存商品: stock rows of 0 are left out before the sum
    QString warehouse;      // empty: every warehouse
    QString text;           // code, name, short name, model or barcode contains it
    QString categories;     // "'c1','c2'" (the tree's list); empty: every category
    QString chainId;
};
ResultSet stockByGoods(DbConnection& db, const StockFilter& f);

// Tab 库存分布情况: the operator's work table "T_" + code + "KC", rebuilt
// with every goods and five columns per chosen warehouse, named by the
// warehouse's position (F_1_sl, F_1_cb, F_1_cbzj, F_1_xsj, F_1_xszj for the
// first), then the totals sl, cbzj, xszj. Gives the table's rows, only those
// whose code, name, short name or barcode contains `text` when it is not
// blank. DbError for an operator code that cannot name a table.
QString distributionTable(const QString& operatorCode);
QString distributionField(int position, const char* suffix);  // "F_" + position + "_" + suffix
ResultSet buildDistribution(DbConnection& db, const QString& operatorCode, const QStringList& warehouses, const QString& text);

// Tab 仓库分类汇总: w_name, zsl, zcb, zje per warehouse of the list.
ResultSet warehouseTotals(DbConnection& db, const QStringList& warehouses);
// Tab 商品分类汇总: P_Specifications, NoteName, zsl, zcb, zje per category.
ResultSet categoryTotals(DbConnection& db, const QString& categories);

// Tab 串号库存情况: the serial lines in stock, with their age zl in days
// (a line of today is 1).
ResultSet serialsInStock(DbConnection& db, const QString& warehouse, const QString& text, const QString& categories,
                         const QDate& today = QDate::currentDate());
// Tab 串号变动情况: every movement line, those whose serial contains the
// text when it is not blank.
ResultSet serialMovements(DbConnection& db, const QString& text);

// 商品串号查询 (TF_Batch): the serials in stock of one goods, in one
// warehouse or all, by date.
ResultSet serialBatches(DbConnection& db, const QString& goods, const QString& warehouse);

// 商品明细 (TF_KC_MX) through p_S_KcMx; `kind` is the index of its
// document-kind box (0 every kind ... 12 客户还货).
ResultSet movementDetail(DbConnection& db, const QString& warehouse, const QString& goods, const QDate& from, const QDate& to,
                         int kind, const QString& chainId = QString());
QStringList movementKinds();  // the box's texts, index 0 to 12
// The goods' stock in the warehouse, or in all of them for an empty name.
Money stockQuantity(DbConnection& db, const QString& goods, const QString& warehouse);

// 商品分布 (TF_KC_FB): w_name, Part_SL, Part_CB, zje of the goods in the
// warehouses of the list, and its sales in the branch today, this month and
// this year.
ResultSet goodsSpread(DbConnection& db, const QString& goods, const QStringList& warehouses);
struct SalesFigures {
    Money quantity, amount, profit;
};
struct GoodsSales {
    SalesFigures day, month, year;
};
GoodsSales goodsSales(DbConnection& db, const QString& goods, const QString& chainId, const QDate& today = QDate::currentDate());

// 修改信息 (TF_xgxx): colour, configuration and unit cost of one serial line
// in stock, or of every serial line in stock of its goods, with the log line
// in the same unit of work.
struct SerialEdit {
    int64_t autoId = 0;
    QString goods, serial;
    bool allOfGoods = false;  // 同时修改本商品所有串号
    QString colour, config;
    Money cost;
    QString oldCostText, costText;  // as the dialog shows them, for the log
    QString operatorName;
};
// The log line's text.
QString serialEditLog(const SerialEdit& e);
// Checks the right (U_Kc 17) itself; r.number holds the lines changed.
Posting::PostResult editSerialInfo(DbConnection& db, const SerialEdit& e);

// 调整均价 (TF_ChangeCB): Stock.Part_CB of one goods in one warehouse, its
// CB_Change row and the log line in one unit of work.
struct CostChange {
    QString goods, warehouse;
    Money oldCost, quantity;        // as the stock list showed them
    Money newCost;                  // stored with two decimals
    QString oldCostLabel, newCostText;  // "12.5元" and "13.00" for the log
    QString operatorName;
};
QString costChangeLog(const CostChange& c);
// Checks the right (U_Other 5) itself.
Posting::PostResult changeAverageCost(DbConnection& db, const CostChange& c);

}  // namespace StockViews
