#pragma once
// The goods pickers' core: the goods lists of the three pickers (sale side,
// purchase side, stock out), the goods a partner dealt in, the serial lists
// of the quantity dialogs, the price menus, staging into T_Table1 and the
// save that moves the staged lines of a document into T_Table.
//
// Every picker owns its result sets; nothing here keeps state between
// calls. Typed filters are bound values ("contains" searches literally).

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Pickers {

enum class Side { Sale, Purchase, StockOut };

// The public fields a calling sheet sets before the search.
struct Fields {
    QString DocID;
    QString DwName;
    QString DwID;
    QString WName;  // sale side: empty selects return mode
    Money DefaultDzl = Money(1);
    int PriceLevel = 0;  // 0 retail, 1..3 trade, 4 last price to DwID
    int Tag = 0;         // sale side: 0 save, 4 lending, 10 exchange taken back;
                         // stock out: 0 return, 1 damage, 3 transfer, 4 stocktaking
    QString UseName;     // operator, U_Name of the staged lines
};

inline bool returnMode(const Fields& f) { return f.WName.isEmpty(); }

// The list of the tab "所有商品". Sale side: the goods of the warehouse with
// their stock plus the goods kept without stock (quantity 0), or in return
// mode every goods not disabled, those without stock included. Purchase
// side: stocked goods not disabled. Stock out: goods stocked in the
// warehouse. `hideZero` leaves out goods with no stock in the warehouse
// (goods kept without stock stay).
ResultSet searchGoods(DbConnection& db, Side side, const Fields& f, const QString& categoryList, const QString& text,
                      bool hideZero);

// Goods not disabled that the partner bought (sale side, Zt 4) or delivered
// (Zt 2), with their category name (cx) and the date of the last such
// movement (rq), narrowed by category and by code, name, short name or
// either barcode containing the text.
ResultSet partnerGoods(DbConnection& db, Side side, const QString& partner, const QString& categoryList, const QString& text);

// The movement history of one goods for the history tab: sales and returns
// (sale side), purchases, or returns to suppliers; newest first, with
// zje = dj x sl.
ResultSet goodsHistory(DbConnection& db, Side side, const QString& goods);

// The staged lines of a document (p_SelectSP).
ResultSet stagedLines(DbConnection& db, const QString& docId);

// One serial row of a quantity dialog.
struct SerialRow {
    QString ch;
    Money dj;
    QString ys, pz;
    bool xz = false;
    // Return mode: the sale the serial came from.
    bool sold = false;
    Money dzl = Money(1);
    QString dwId, dwName;
};

// Serials in stock in the warehouse (the one in-stock rule), oldest first,
// each priced `price`.
std::vector<SerialRow> serialsInStock(DbConnection& db, const QString& goods, const QString& warehouse, Money price);
// Return mode: serials sold and not yet returned, newest first, at the price
// and discount paid.
std::vector<SerialRow> serialsSold(DbConnection& db, const QString& goods);
// The question to ask before a serial sold to another customer is taken
// back ("" when it was sold to this one, or is no sold serial).
QString otherCustomerQuestion(const SerialRow& row, const QString& customerId);

// Purchase side: the goods were bought before with serials.
bool hasSerialHistory(DbConnection& db, const QString& goods);

// Prices of a goods row.
struct PriceEntry {
    QString name;
    Money price;
};
// The entries of the price choice and of the dialog's price menu: sale side
// 批发价格1..3, 零售价格, 最近售价 (last price to the customer); purchase side
// 计划进价1..3, 最近进价; stock out 计划进价1..3.
std::vector<PriceEntry> priceEntries(DbConnection& db, Side side, const QString& goods, const QString& customer);
// The price a new sale-side line starts with for the price level.
Money levelPrice(DbConnection& db, const QString& goods, int level, const QString& customer);
// The price a purchase line starts from: the last purchase price, or the
// goods' 计划进价1 while it has none.
Money purchaseStartPrice(const ResultSet& goodsRows, int row);
// The price a stock-out line starts with in the mode (0 last purchase price,
// 1 retail price, 3 none, 4 the stock cost of the warehouse).
Money stockOutPrice(DbConnection& db, const QString& goods, int mode, const QString& warehouse);

// What the quantity dialog gives back on OK.
struct Picked {
    QString goods;
    QString unit;  // T_P_Unit, the goods' P_Unit
    Money price;
    Money dzl = Money(1);
    Money quantity;
    QString note;
    bool serialPart = false;  // the serial part was shown
    std::vector<SerialRow> serials;
    bool priceBoxEnabled = true;
};

// Stages the picked goods under the document: one line per ticked serial
// (quantity 1) when the serial part is shown and holds rows, else one line
// with the whole-number part of the quantity. Serial rows in the warehouse
// take the price box's value when the operator may not set prices; sold
// serials keep the price and discount paid. Gives the lines staged.
int stage(DbConnection& db, const Fields& f, const Picked& p);

enum class SaveOutcome { Saved, NothingStaged };
// The save of the picker: mode 0 moves the staged lines with p_S_Table;
// mode 10 copies them into T_Table with quantities negated and removes
// them; other modes leave them to the caller. One unit of work.
SaveOutcome save(DbConnection& db, const QString& docId, int tag);
QString nothingStagedText();  // "还没有选择商品，请先选择商品再保存！"
QString exitQuestion();       // "已经选择了商品，是否要退出?"

}  // namespace Pickers
