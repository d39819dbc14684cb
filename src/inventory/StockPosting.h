#pragma once
// The posting service of the stock sheets: transfer (库存调拔, kinds 7 and 8
// through p_SaveDB), damage (报损单, kind 9) and overage (报溢单, kind 10).
// A sheet's lines stay in T_Table under its number while it is edited;
// posting turns them into movements, stock rows and batches in one unit of
// work and removes them. Screens, tests and the history generator call it
// alike. What a posting asks (the stock question, manual costs) is found by
// prepare() before anything is written and goes into post() as answers.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace Inventory {

enum class SheetKind { Transfer, Damage, Overage };

struct StockSheet {
    SheetKind kind = SheetKind::Transfer;
    QString id;  // the sheet's number
    QDate date;
    QString time;          // "hh:mm:ss" of the movements; empty: the time of posting
    QString warehouse;     // sending, damage or overage warehouse
    QString toWarehouse;   // receiving warehouse (transfer)
    QString handler;
    QString note;          // the transfer stores it in InvoiceNO; damage and overage only print it
    QString operatorName;  // UseName
    QString chainId;
};

struct PostingSettings {
    bool Fkc = false;    // stock may go out at zero
    bool CK_TS = false;  // ask when a line exceeds stock
};

using Posting::Answers;
using Posting::CostRequest;
using Posting::Focus;
using Posting::PostResult;
using Posting::Preparation;

// The header checks, the line rules, repeated serials, the stock check
// (transfer, damage), serials already in stock (overage) and the manual
// costs (overage). Reads only.
Preparation prepare(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings);

// The checks again, then one unit of work. The sheet's lines (and staged
// picker lines) are gone from T_Table when it returns posted.
PostResult post(DbConnection& db, const StockSheet& sheet, const PostingSettings& settings, const Answers& answers = {});

// The next number of the sheet's daily sequence ("DB", "BS", "BY" + date
// + operator code + "-" + four digits).
QString nextNumber(DbConnection& db, SheetKind kind, const QDate& date, const QString& operatorCode, const QString& operatorName);

// The damage sheet's line edit (输入商品数量): price, quantity, unit with its
// barcode, note. The quantity is stored as entered (posting converts an
// auxiliary unit); a serial line keeps quantity 1.
void writeDamageLine(DbConnection& db, int64_t autoId, Money price, Money quantity, const QString& unit, const QString& barcode,
                     const QString& note);

// Names of a kind in its messages: "调出" / "报损" / "报溢".
QString actionWord(SheetKind kind);
int movementKind(SheetKind kind);  // 7, 9, 10 (the transfer's in-side is 8)

}  // namespace Inventory
