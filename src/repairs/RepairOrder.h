#pragma once
// The repair order: its number, its two line lists in T_Table (parts
// wx_zt 0, labour wx_zt 1, under the sheet's number), their rules and
// totals, holding and opening, and the posting service. Screens, tests and
// the history generator call it alike. What the posting has to ask (stock
// shortage, prices below the minimum) is found by prepareRepair before
// anything is written and goes into postRepair as answers.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Repairs {

using Posting::Answers;
using Posting::PostResult;
using Posting::Preparation;

constexpr int kWxPart = 0;    // wx_zt of a part line
constexpr int kWxLabour = 1;  // wx_zt of a labour line
constexpr int kMoveRepair = 6;  // StockChange.Zt and TempSheet.Zt
constexpr int kCkRepair = 4;    // PJ_CK.dj_zt

// The header of a repair order as the sheet shows it.
struct RepairSheet {
    QString id;
    QDate date;
    QString time;  // "hh:mm:ss" of the posting; empty: the time of posting
    QString customerId, customerName, contact, phone;
    QString plate, carType;
    QString warehouse, handler, settlement, invoice, remark;
    QDate handOver;
    Money other, paid, discount;
    bool repaymentDateTicked = false;
    QDate repaymentDate;
    QString operatorName, chainId;
};

struct PostingSettings {
    bool Fkc = false;                // stock may go out at zero
    bool CK_TS = false;              // ask when a part exceeds stock
    bool P_MinimumPrice_TS = false;  // ask when a price is below the minimum price
};

// Totals of a sheet: parts = Σ dj × sl of the part lines, labour = Σ ze of
// the labour lines.
struct Totals {
    Money parts, labour, other;
    Money total() const { return parts + labour + other; }
    Money owed(Money paid, Money discount) const { return total() - paid - discount; }
};
Totals totals(DbConnection& db, const QString& id, Money other);

// "WX" + yyyymmdd + the seconds of `now` + "-" + the next sequence of the
// date (posted and held repair orders of that date, and lines still in
// T_Table or T_Table1 under a number of that date).
QString nextRepairOrderNo(DbConnection& db, const QDate& date, const QDateTime& now = QDateTime::currentDateTime());
// The same number, reserved for an open sheet of this program until
// DocumentNumbers::release.
QString reserveRepairOrderNo(DbConnection& db, const QDate& date, const QDateTime& now = QDateTime::currentDateTime());

// The line lists the sheet shows.
ResultSet partLines(DbConnection& db, const QString& id);
ResultSet labourLines(DbConnection& db, const QString& id);
bool hasParts(DbConnection& db, const QString& id);

// Line rules. Parts: price and a whole, non-negative quantity. Labour: new
// hours set the fee to hours × the line's charge; the fee and the
// technician are written as given. Refusals come back as the text to show
// (empty: written).
QString setPartPrice(DbConnection& db, int64_t autoId, Money price);
QString setPartQuantity(DbConnection& db, int64_t autoId, Money quantity);
QString setLabourHours(DbConnection& db, int64_t autoId, Money hours);
QString setLabourFee(DbConnection& db, int64_t autoId, Money fee);
void setTechnician(DbConnection& db, int64_t autoId, const QString& name);
void setLineNote(DbConnection& db, int64_t autoId, const QString& note);
// 确认更换 of a parts line.
void setReplace(DbConnection& db, int64_t autoId, bool on);
void deleteLine(DbConnection& db, int64_t autoId);

// The sheet's own checks before the save prompt, in order: lines,
// customer, warehouse, handler, settlement account, a negative debt.
Preparation saveRefusal(DbConnection& db, const RepairSheet& sheet);

// The posting's checks before the unit of work (stock of the part lines,
// minimum prices), reading only.
Preparation prepareRepair(DbConnection& db, const RepairSheet& sheet, const PostingSettings& settings);
// The checks again, then one unit of work: header, balance, payment, part
// lines with their stock and batches, labour lines, the held copies done,
// the sheet's lines gone.
PostResult postRepair(DbConnection& db, const RepairSheet& sheet, const PostingSettings& settings, const Answers& answers);

// Holds the sheet under its number in one unit of work (TempSheet kind 6,
// replacing an earlier hold of the number); its T_Table lines go.
void holdRepair(DbConnection& db, const RepairSheet& sheet);

// What a held repair order brings back when it is opened.
struct HeldHead {
    bool found = false;
    QString id, customerId, warehouse, handler, invoice, plate;
    QDate date;
};
HeldHead heldHead(DbConnection& db, const QString& heldId);
// One unit of work: the current sheet's lines and those left under the
// held number go, the held order's rows come back into T_Table under its
// number (the held rows stay until it is posted or held again).
void openHeld(DbConnection& db, const QString& currentId, const QString& heldId, const QString& userName);
// One unit of work: the current sheet's lines go, the quotation's rows come
// into T_Table under `newId`. Gives the quotation's customer id.
QString openQuotation(DbConnection& db, const QString& currentId, const QString& quotationId, const QString& newId,
                      const QString& userName);

// The customer as the sheet shows it.
struct Customer {
    bool found = false;
    QString id, name, contact, phone, plate;
    Money balance;  // C_Money
    // "客户欠款：" with the balance, or "客户预付：" with it negated.
    QString balanceCaption() const;
    Money balanceShown() const;
};
Customer customer(DbConnection& db, const QString& id);
// The plates of a customer's vehicles, and the vehicle of a plate.
QStringList plates(DbConnection& db, const QString& customerId);
struct Vehicle {
    bool found = false;
    QString customerId, carType;
};
Vehicle vehicle(DbConnection& db, const QString& plate);
// Every warehouse the parts may leave from.
QStringList warehouseNames(DbConnection& db);

}  // namespace Repairs
