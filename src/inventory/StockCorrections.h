#pragma once
// Two corrections of the stock side and the alarms that feed purchasing:
//
//   串号变更 (chbg): a serial replaced on every movement line that carries
//   it, with its chbg row and the operation log line, in one unit of work;
//   库存报警: goods whose total stock lies above P_StockUp or below
//   P_StockDown, their limits, and the two temporary documents (a held
//   purchase receipt of kind 2 and a held purchase return of kind 3 in
//   TempSheet) that buy back up to the lower limits and return what exceeds
//   the upper ones.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace SerialChange {

struct Lookup {
    bool found = false;
    QString serial, goods, name, colour;
    QString documents;  // every line's document number followed by ";"
};
// The movement lines of the serial; `found` false when there is none.
Lookup lookup(DbConnection& db, const QString& serial);
// No movement line carries the serial.
bool isFree(DbConnection& db, const QString& serial);

struct Change {
    QString oldSerial, newSerial, remark, operatorName;
};
// Looks the old serial up again, refuses "要更换的串号不存在，请重新输入！",
// "更换后的串号已经存在，请重新输入！" and a document list longer than dj_bz
// holds, then writes chbg, StockChange.ch and UseLog in one unit of work.
// Checks the right (U_Kc 16) itself.
Posting::PostResult change(DbConnection& db, const Change& c, const QDateTime& now = QDateTime::currentDateTime());

// The log: id, rq, ch1, ch2, P_ID, p_name, P_Unit, ys, pz, u_name, bz, dj_bz
// of changes dated between the days, those whose serials, goods code, name
// or short name contain the text when it is not blank.
ResultSet list(DbConnection& db, const QDate& from, const QDate& to, const QString& text);
void removeLog(DbConnection& db, int64_t id);

}  // namespace SerialChange

namespace StockAlarms {

enum class Type { All, Upper, Lower };  // "所有报警", "上限报警", "下限报警"

// p_id, p_name, P_Unit, P_Type, sl, P_StockUp, P_StockDown, lx,
// Lately_PurchasePrice, P_TM: the goods with stock rows whose total is above
// a set upper limit ("超出上限") or below a set lower limit ("超出下限").
ResultSet list(DbConnection& db, Type type, const QString& text);

// 修改数量: the upper (or lower) limit of a goods, a whole number.
void setLimit(DbConnection& db, const QString& goods, bool upper, int64_t value);

// The next temporary document number of the kind (2 "RK", 3 "CT"): prefix +
// "yyyyMMddss" of now + "-" + one above the day's highest sequence of that
// kind in StockChange and TempSheet (characters 14 to 17), "0001" when none.
QString nextNumber(DbConnection& db, int kind, const QDateTime& now = QDateTime::currentDateTime());

struct Generated {
    QString receipt, purchaseReturn;
    Posting::PostResult result;
};
// 生成单据: one TempSheet line per alarm row of the list, under-limit rows
// into the receipt, over-limit rows into the return, in one unit of work.
Generated generate(DbConnection& db, const ResultSet& alarms, const QString& chainId,
                   const QDateTime& now = QDateTime::currentDateTime());

}  // namespace StockAlarms
