#pragma once
// The login: checks the operator's password, brings the account set's
// schema up to date, claims the single-login marker, and fills the session
// (operator, code, rights, warehouses, category trees, SMS settings).

#include "CategoryTree.h"
#include "db/DbConnection.h"
#include "Session.h"

#include <QString>
#include <functional>
#include <vector>

class TDM;

struct LoginOperator {
    QString name;
    QString password;  // as stored (compared exactly as typed)
};

struct LoginOutcome {
    enum class Focus { None, Password, OperatorList };
    bool ok = false;
    QString message;  // shown under "系统信息" when not ok
    Focus focus = Focus::None;
};

namespace Login {

// The operators who may log in to this program (u_ht<>0), in the order the
// database gives them. Adds the branch columns of Users when they are
// missing.
std::vector<LoginOperator> loadOperators(DbConnection& db);

// The login of the chosen operator with the typed password. `operatorChange`
// is the shift handover: the previous operator's marker is dropped only
// after the new one was claimed, so a refused handover leaves the session
// and its marker as they were. `smsStatus` receives the SMS login thread's
// text (called on the worker thread) when the thread starts.
LoginOutcome login(TDM& dm, const LoginOperator& op, const QString& typedPassword, bool operatorChange,
                   std::function<void(const QString&)> smsStatus = {});

// The marker of the operator's name on the data module's set.
bool GetUse(TDM& dm, const QString& useName);
void ExitUse(TDM& dm, const QString& useName);
// UseWareList from U_Ware, or every warehouse when the operator has none.
void LoadUserWarehouses(TDM& dm);

// The SMS settings: the one SMS_SYS row and the gateway server list of
// Sys_Setup.ini [SMS] Net. `autoLogin` receives Auto_dl.
TSmsSetup loadSmsSetup(DbConnection& db, bool* autoLogin = nullptr);

// SMS_SYS.SMS_Pass as the gateway needs it: the protected form opened with
// the program folder's key, an older clear value as it stands. A value the
// key cannot open gives "" and sets `unreadable`.
QString openSmsPassword(const QString& stored, bool* unreadable = nullptr);
// What the SMS page and the status pane say then.
QString smsPasswordUnreadableText();

// The status text of the gateway login with these settings (what the SMS
// login thread computes).
QString smsLoginStatus(const QString& servers, const QString& account, const QString& password);

}  // namespace Login

// The goods category tree and the customer-type tree, loaded at login.
CategoryTree& goodsCategoryTree();
CategoryTree& customerTypeTree();
