#pragma once
// Money that moves outside the documents: expense and other-income records
// (Fy_Sr_jl, zt 0 / 1), deposits and withdrawals (Xj_Yh_jl, "CR" numbers)
// and transfers between accounts (two Xj_Yh_jl rows under one "ZZ"
// number). Every save checks the operator's right itself and writes the
// row, the account's balance after it (dqje) and its log line in one unit
// of work on the posting road; the accounts it touches are taken first, so
// that two counters never store the same balance twice.
//
// The lists of the screens (summaries, details, the cash statement) are
// read here too.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace MoneyRecords {

using Posting::PostResult;

enum Kind { Expense = 0, Income = 1 };

// The texts that differ between the twins.
struct KindTexts {
    QString itemWord;       // "费用" / "收入" (Fy_Sr.zt)
    QString emptyItem;      // "费用名称不能为空，请选择！"
    QString emptyAccount;   // "付款方式不能为空，请选择！"
    QString editLog;        // "修改费用支出"
    QString deleteQuestion; // "是否要删除该费用支出记录?"
    int addRight, editRight, deleteRight;  // U_Money positions
};
const KindTexts& texts(Kind k);
QString emptyEmployeeText();  // "经办人不能为空，请选择！"

// One expense or income record as the dialog gives it. id 0: a new record.
struct Record {
    qint64 id = 0;
    Kind kind = Expense;
    QString item, employee, account, remark;
    Money amount;
    QDate date;
    QString operatorName;
};

// The checks of the dialog, in its order: "" when it may be saved.
QString checkRecord(const Record& r);

// A new record: dqje = the account's balance after it. An edit keeps zt and
// U_Name, takes the date with the time of `now`, then stores the balance of
// the account over all records (the edited one included) and writes the log
// line. The item (of the kind), the employee (not disabled) and the account
// must exist. Rights: U_Money 1 / 2 for a new record, 5 / 7 for an edit.
PostResult saveRecord(DbConnection& db, const Record& r, const QDateTime& now);
// Deletes the record with its log line; U_Money 6 / 8.
PostResult deleteRecord(DbConnection& db, Kind kind, qint64 id, const QString& operatorName, const QDateTime& now);

// The lists: records of the kind whose day lies in from..to (both
// included), of one item unless `item` is empty.
ResultSet recordSummary(DbConnection& db, Kind kind, const QDate& from, const QDate& to, const QString& item);  // mc, zje
ResultSet recordDetail(DbConnection& db, Kind kind, const QDate& from, const QDate& to, const QString& item);   // newest first

// ---------------------------------------------------------------------------
// Cash and bank.

// A deposit or a withdrawal. tId empty: a new one.
struct Movement {
    QString tId;
    bool deposit = true;
    QString account, employee, remark;
    Money amount;  // unsigned, as typed
    QDateTime when;
    QString operatorName;
};
QString checkMovement(const Movement& m);  // "账户名称不能为空，请选择！", "经办人不能为空，请选择！"
// New: number "CR" + the time of `now` (the next free second), dqje the
// account's balance after it. Edit: every row of the number updated, then
// its balance stored on the account it now names. Rights: U_Money 3 new,
// 9 edit.
PostResult saveMovement(DbConnection& db, const Movement& m, const QDateTime& now);

struct Transfer {
    QString tId;  // the transfer being edited, empty for a new one
    QString from, to, employee, remark;
    Money amount;
    QDate date;
    QString operatorName;
};
QString checkTransfer(const Transfer& t);
// Deletes the edited transfer's rows, then writes the outgoing and the
// incoming leg under a new "ZZ" number, each with its account's balance
// after it. Rights: U_Money 3 new, 9 edit.
PostResult saveTransfer(DbConnection& db, const Transfer& t, const QDateTime& now);

// "只能修改出款、入款、转账的记录，其它记录不能修改！"
QString notEditableText();
// Deletes every row of the number (both legs of a transfer) and writes
// "删除出入款:[账户名称<account>];[金额<amount>元]". U_Money 10.
PostResult deleteMovement(DbConnection& db, const QString& tId, const QString& account, Money amount,
                          const QString& operatorName, const QDateTime& now);

// Per account: its opening amount plus what every source moved in the
// period (Settlement, je). `account` empty: every account.
ResultSet cashSummary(DbConnection& db, const QDate& from, const QDate& to, const QString& account);
// The statement lines (Settlement, rq, zje, Personnel_Name, sm, bz, T_ID,
// dqje) by rq, the opening lines first.
ResultSet cashStatement(DbConnection& db, const QDate& from, const QDate& to, const QString& account);

// The names the dialogs offer.
QStringList itemNames(DbConnection& db, Kind kind);
QStringList activeEmployees(DbConnection& db);

}  // namespace MoneyRecords
