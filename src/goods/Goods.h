#pragma once
// The goods record PartBasic: the editor's save with its checks and the
// automatic code, the unit pick list, the configuration and function lists,
// the goods list's query, deletion, disabling and the category refusals.

#include "db/DbConnection.h"
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <array>

struct CategoryNode;

namespace Goods {

// The nine prices in the editor's order: 计划进价1..3, 批发价格1..3,
// 零售价格, 最低售价, 会员售价.
inline constexpr int kPriceCount = 9;
const QStringList& priceColumns();  // P_PurchasePrice1 .. P_Member_Price
const QStringList& priceNames();    // 计划进价1 .. 会员售价

// The three cost modes, in the editor's list order.
const QStringList& costModes();  // 加权平均法, 先进先出法, 手工指定法

struct PartBasicRecord {
    QString P_ID, P_Name, P_NameShort, P_Type, P_Specifications, P_Tm, P_Tm1, P_Brand, P_Unit, P_A_Unit;
    int Unit_Connec = 1;
    QString P_Costing = QStringLiteral("加权平均法");
    int P_StockUp = 0, P_StockDown = 0;
    int bxq = 12;  // warranty in months, also written into P_Useful_Life
    QString P_Address, P_BZ;
    bool P_StopUse = false;
    std::array<Money, kPriceCount> prices{};
    int tc = 0;  // 0 none, 1 per piece, 2 sales percent, 3 profit percent
    Money Tc_Money;
    QString p_pz, p_gn;
    int Kc_SP = 0;  // 0 stocked goods, 1 non-stock goods
};

// "1条=10盒" when both units are named and the relation is not 0, else "".
QString unitRelationText(const QString& auxUnit, int relation, const QString& baseUnit);

// Check-list text: the chosen items in list order as "[a,b]"; "" when none
// is chosen.
QString checkListText(const QStringList& chosen);
// The items of `items` that the text names (pieces not in the list are dropped).
QStringList checkListItems(const QString& text, const QStringList& items);

// The next automatic code ("00001", "00043", "100000"), or "" when
// automatic codes are off or a goods code is not a whole number
// (NextCode). A database error reaches the caller.
QString nextGoodsCode(DbConnection& db, bool automaticCodes);

// The units of P_Unit in table order, as names or as the list's rows.
QStringList units(DbConnection& db);
ResultSet unitList(DbConnection& db);
// Adds a unit to P_Unit outside any unit of work (a unit listed already
// stays once). Errors reach the caller.
void addUnit(DbConnection& db, const QString& unit);
// The unit list editor's rename and delete. Errors reach the caller.
void renameUnit(DbConnection& db, const QString& from, const QString& to);
void deleteUnit(DbConnection& db, const QString& unit);

// The configuration (p_pz), function (p_gn) and colour (p_ys) lists of
// Sys_Setup, one item a line.
enum class SetupList { Configuration, Function, Colour };
QStringList setupList(DbConnection& db, SetupList which);
// Stores the trimmed text of the list; gives its lines.
QStringList saveSetupList(DbConnection& db, SetupList which, const QString& text);

// The check of the editor's boxes before anything is written: the message
// to show ("" when the record may be saved) and the box it concerns
// (0 code, 1 name, 2 category, kFirstPriceBox + i the price i).
inline constexpr int kFirstPriceBox = 3;
struct Refusal {
    QString message;
    int box = -1;
    bool refused() const { return !message.isEmpty(); }
};
Refusal checkRecord(const PartBasicRecord& r);

enum class SaveResult { Saved, CodeExists };
// One unit of work: the insert (adding) or the update of every column but
// the code and the last purchase price; with `wholeCategory` every goods of
// the record's category takes its commission mode and amount. An existing
// code when adding writes nothing. Database errors reach the caller with
// nothing written.
SaveResult saveRecord(DbConnection& db, const PartBasicRecord& r, bool adding, bool wholeCategory);

// The goods list's query (p_SelectSpxx): all goods or only those not
// disabled, filtered by a category list ("'00000002','00000005'") or by a
// text contained in code, name, short name, model (P_Type) or barcode.
ResultSet listGoods(DbConnection& db, bool withDisabled, const QString& categoryList, const QString& search);
// The category list of a node: its descendants' codes, then its own.
QString categoryList(const CategoryNode& node);
// The Stock rows of the goods (id, W_Name, P_ID, Part_SL, Part_CB, Part_ZJE).
ResultSet stockOf(DbConnection& db, const QString& goods);

enum class DeleteResult { Deleted, HasBusiness, OnOpenSheet };
// Goods with any movement other than opening stock are refused, as are goods
// on a line of a sheet being entered or of an open held sheet or order.
// Otherwise one unit of work removes the goods with its opening movements,
// stock rows, CfKb rows (either side), StockPD, CB_Change, Part_Money and
// Part_Money_mx rows.
DeleteResult refusalToDelete(DbConnection& db, const QString& goods);
DeleteResult deleteGoods(DbConnection& db, const QString& goods);
QString deleteMessage(DeleteResult r);

void setStopUse(DbConnection& db, const QString& goods, bool stopped);

// Reloads the program's goods category tree from Part_Class.
void reloadCategoryTree(DbConnection& db);

}  // namespace Goods
