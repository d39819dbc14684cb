#pragma once
// The general parameters of the account set: the one row of Sys_Setup as
// the parameter dialog edits it, and the session's copy that follows a save.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>
#include <QStringList>

namespace Parameters {

struct Record {
    QString CarID;
    Money PurchasePrice_TS;  // 0 = no price check
    bool P_MinimumPrice_TS = false;
    bool Fkc = false;
    bool CK_TS = false;
    bool SelectMH = false;
    int POSws = 0;  // 0 yuan, 1 jiao, 2 fen
    bool POSws_zt = false;
    bool SPid = false;
    int SPidws = 0;
    bool MemberID = false;
    bool SMS_TX = false;
    QString xjyh;  // account of the POS front end's card payments
};

// The row of Sys_Setup (a default record when the table is empty).
Record load(DbConnection& db);

// The settlement accounts in the order the table returns them.
QStringList accounts(DbConnection& db);

inline QString noAccountMessage() { return QStringLiteral("请选择信用卡存入账户！"); }

// Writes the whole table (it has one row): CarID always empty, SPidws
// always 5. Only after the update succeeded the session's SysParameter
// takes the new values. A database failure reaches the caller.
void save(DbConnection& db, const Record& r);

}  // namespace Parameters
