#pragma once
// The integer and text codes stored in the account-set tables, and the forms
// of document numbers.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Codes {

// Movement kinds: StockChange.Zt (and Del_StockChange.Zt).
enum MoveKind : int {
    MoveOpening = 1,
    MovePurchase = 2,
    MovePurchaseReturn = 3,
    MoveSale = 4,
    MoveSaleReturn = 5,
    MoveRepair = 6,
    MoveTransferOut = 7,
    MoveTransferIn = 8,
    MoveDamage = 9,
    MoveOverage = 10,
    MoveSplitOut = 11,
    MoveSplitIn = 12,
    MoveBundleIn = 13,
    MoveBundleOut = 14,
    MoveLoanOut = 15,
    MoveLoanReturn = 16,
};

// The texts writers store in StockChange.Ztsm.
inline const QString ZtsmOpening = QStringLiteral("期初建帐");
inline const QString ZtsmPurchase = QStringLiteral("商品进货");
inline const QString ZtsmPurchaseReturn = QStringLiteral("商品退货");
inline const QString ZtsmSale = QStringLiteral("商品销售");
inline const QString ZtsmExchangeOut = QStringLiteral("销售换货换出");
inline const QString ZtsmSaleReturn = QStringLiteral("销售退货");
inline const QString ZtsmExchangeBack = QStringLiteral("销售换货退回");
inline const QString ZtsmRepairPart = QStringLiteral("维修销售");
inline const QString ZtsmRepairLabour = QStringLiteral("维修项目");
inline const QString ZtsmTransferOut = QStringLiteral("调拔出库");
inline const QString ZtsmTransferIn = QStringLiteral("调拔入库");
inline const QString ZtsmDamage = QStringLiteral("商品报损");
inline const QString ZtsmCountShort = QStringLiteral("盘点报损");
inline const QString ZtsmOverage = QStringLiteral("商品报溢");
inline const QString ZtsmCountSurplus = QStringLiteral("盘点报溢");
inline const QString ZtsmSplitOut = QStringLiteral("拆分减少");
inline const QString ZtsmSplitIn = QStringLiteral("拆分增加");
inline const QString ZtsmBundleIn = QStringLiteral("捆绑增加");
inline const QString ZtsmBundleOut = QStringLiteral("捆绑减少");
inline const QString ZtsmLoanOut = QStringLiteral("借货出库");
inline const QString ZtsmLoanReturn = QStringLiteral("还货入库");

// The usual Ztsm text of a kind (the first of its texts); empty for an
// unknown kind.
QString ztsm(int kind);

// Kinds whose rows hold serials in stock while T_SL > 0: 1, 2, 5, 8, 10,
// 12, 16 (13 is not among them).
constexpr bool isSerialStockKind(int kind)
{
    return kind == MoveOpening || kind == MovePurchase || kind == MoveSaleReturn || kind == MoveTransferIn ||
           kind == MoveOverage || kind == MoveSplitIn || kind == MoveLoanReturn;
}
// The same set as an SQL list, for "Zt in (...)" in statement texts.
inline const QString SerialStockKindsSql = QStringLiteral("1,2,5,8,10,12,16");

// Inbound ("in") kinds of the movement detail: the serial-holding kinds
// and 13; every other known kind is "out".
constexpr bool isInboundKind(int kind) { return isSerialStockKind(kind) || kind == MoveBundleIn; }
constexpr bool isOutboundKind(int kind) { return kind >= MoveOpening && kind <= MoveLoanReturn && !isInboundKind(kind); }

// Customer-side document kinds: PJ_CK.dj_zt (and KhFk.zt).
enum CkKind : int { CkSale = 1, CkSaleReturn = 2, CkReceipt = 3, CkRepair = 4 };
// Supplier-side document kinds: PJ_RK.dj_zt (and GhsFk.zt).
enum RkKind : int { RkPurchase = 1, RkPurchaseReturn = 2, RkPayment = 3 };

// Held sheets: TempSheet.Zt (and T_OpenTempSP.zt).
enum TempKind : int {
    TempPurchase = 2,
    TempPurchaseReturn = 3,
    TempSale = 4,
    TempSaleReturn = 5,
    TempRepair = 6,
    TempPurchaseOrder = 22,
    TempSaleOrder = 44,
};
// TempSheet.Savezt.
enum TempState : int { TempOpen = 0, TempDone = 1 };

// The TempSheet.Zt of the record a reversed or deleted document leaves:
// the header's dj_zt + 3.
constexpr int reversalRecordKind(int djZt) { return djZt + 3; }

// Repair line kind: wx_zt / WX_ZT.
enum WxKind : int { WxPart = 0, WxLabour = 1 };
// CfKb.ZT.
enum RecipeKind : int { RecipeSplit = 1, RecipeBundle = 2 };
// PartBasic.P_Costing.
inline const QString CostAverage = QStringLiteral("加权平均法");
inline const QString CostFifo = QStringLiteral("先进先出法");
inline const QString CostManual = QStringLiteral("手工指定法");
// PartBasic.tc.
enum TcMode : int { TcNone = 0, TcPerPiece = 1, TcSalesPercent = 2, TcProfitPercent = 3 };
// PartBasic.Kc_SP.
enum StockKeeping : int { KcStocked = 0, KcNoStock = 1 };
// Often.zt.
enum OftenKind : int { OftenCustom = 1, OftenRecent = 2 };
// Fy_Sr_jl.zt.
enum FyKind : int { FyExpense = 0, FyIncome = 1 };
// StockPD.PDZT.
enum PdState : int { PdOpen = 0, PdPosted = 1 };
// Member.M_State, with the texts shown for it.
enum MemberState : int { MemberActive = 0, MemberDisabled = 1 };
inline const QString MemberActiveText = QStringLiteral("可用");
inline const QString MemberDisabledText = QStringLiteral("禁用");
// Member.BirState.
enum BirthKind : int { BirthSolar = 0, BirthLunar = 1 };
inline const QString BirthSolarText = QStringLiteral("公历");
inline const QString BirthLunarText = QStringLiteral("农历");
// Price levels (CustomerBasic.mrsj, the pickers' price choice).
enum PriceLevel : int { PriceRetail = 0, PriceTrade1 = 1, PriceTrade2 = 2, PriceTrade3 = 3, PriceLast = 4 };

// The root node of both category trees (Part_Class, Customer_Type).
inline const QString RootCategory = QStringLiteral("00000001");
inline const QString RootGoodsCategoryName = QStringLiteral("所有类型");
inline const QString RootCustomerTypeName = QStringLiteral("所有客户");

// Document-number prefixes.
inline const QString PrefixSale = QStringLiteral("CK");
inline const QString PrefixSaleReturn = QStringLiteral("XT");
inline const QString PrefixPurchase = QStringLiteral("RK");
inline const QString PrefixPurchaseReturn = QStringLiteral("CT");
inline const QString PrefixExchange = QStringLiteral("HH");
inline const QString PrefixLoanOut = QStringLiteral("JH");
inline const QString PrefixLoanReturn = QStringLiteral("HH");
inline const QString PrefixSaleOrder = QStringLiteral("XD");
inline const QString PrefixPurchaseOrder = QStringLiteral("CD");
inline const QString PrefixTransfer = QStringLiteral("DB");
inline const QString PrefixDamage = QStringLiteral("BS");
inline const QString PrefixOverage = QStringLiteral("BY");
inline const QString PrefixSplit = QStringLiteral("CF");
inline const QString PrefixBundle = QStringLiteral("KB");
inline const QString PrefixRepair = QStringLiteral("WX");
inline const QString PrefixQuotation = QStringLiteral("GJ");
inline const QString PrefixStocktaking = QStringLiteral("PD");
inline const QString PrefixReceipt = QStringLiteral("SK");
inline const QString PrefixPayment = QStringLiteral("FK");
inline const QString PrefixCashEntry = QStringLiteral("CR");
inline const QString PrefixCashTransfer = QStringLiteral("ZZ");
inline const QString PrefixHeld = QStringLiteral("T-");

// p_Getid kinds of the daily sequences that it serves.
enum GetidKind : int {
    GetidPurchase = 2,
    GetidPurchaseReturn = 3,
    GetidSale = 4,
    GetidSaleReturn = 5,
    GetidSplit = 11,
    GetidBundle = 13,
};

// The next daily sequence from the two last values p_Getid gives: the
// larger of the two texts plus one; 1 when both are empty.
int nextSequence(const QString& last1, const QString& last2);

// A daily number: prefix + "yyyymmdd" + operator code + "-" + "0000"
// sequence, e.g. "CK2024050101-0001".
QString dailyNumber(const QString& prefix, const QDate& date, const QString& useId, int sequence);

// prefix + "yyyymmddhhmmss" (stocktaking, receipts, payments, cash entries).
QString timestampNumber(const QString& prefix, const QDateTime& at);

// Repair order, quotation and alarm drafts: prefix + "yyyymmdd" + the
// current second "ss" + "-" + "0000" sequence.
QString secondNumber(const QString& prefix, const QDateTime& at, int sequence);

// A held sheet: "T-" + "yyyymmdd" + "hhmmss".
QString heldSheetNumber(const QDateTime& at);

}  // namespace Codes
