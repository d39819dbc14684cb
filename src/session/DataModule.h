#pragma once
// The data module: the one database connection of the program, the global
// transaction helper, the registry connection, the connection road at start
// and at an account-set switch, the loading of the settings into the
// session, and the operation log.

#include "AccountSets.h"
#include "db/DbConnection.h"
#include "db/RmoHelper.h"
#include "Session.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Where the road asks the operator to choose an account set. The chooser
// screen implements it; tests script it.
class IAccountChooser {
public:
    virtual ~IAccountChooser() = default;
    // tag 0 at start-up (a cancel ends the program), 1 for a switch (a cancel
    // only closes). rows: the DBSet rows in order. True with the chosen
    // row's database name (S_Name) and set name (DB_Name).
    virtual bool ChooseAccount(int tag, const std::vector<AccountSetRow>& rows, QString& dataBaseName,
                               QString& accountName) = 0;
};

class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // The connection road of the start: the registry (made at the first
    // start together with the demonstration set), the choice of the set,
    // its connection and the transaction helper. Returns only with the set
    // open; any failure shows its message and ends the process.
    void DataModuleCreate(IAccountChooser& chooser);

    // The login the switch asks for in the chosen set. It runs while that
    // set is the program's connection and the session holds nothing of the
    // previous set; true when an operator logged in.
    using SwitchLogin = std::function<bool(TDM&)>;
    enum class SwitchOutcome {
        Reconnected,  // the set in use chosen: the same set again
        Switched,     // the chosen set is open, its operator logged in
        Kept,         // cancelled, or the login was given up or refused: nothing changed
    };

    // Asked once a set is chosen, before the connection leaves the set in
    // use (the open screens); false keeps everything as it is.
    using SwitchLeave = std::function<bool()>;

    // The status-bar switch: the chooser with tag 1. A cancel only closes the
    // chooser, and so does a `leave` that says no. The connection stays the
    // same object throughout (ADOConnection1(), the default connection and
    // the helper's), opened on the set switched to: the set in use chosen
    // reconnects to it (its operator keeps his login marker).
    // For another set the connection is opened on it and asks for a login;
    // only when that succeeds does the program take the chosen set's state
    // as at start-up (schema, marker, rights, trees, warehouses, SMS
    // settings, Sys_Setup, Company), the previous set closed. Otherwise the
    // connection goes back to the set in use, and the whole session stays as
    // it was. A registry or reconnection failure ends the process.
    SwitchOutcome SwitchAccountSet(IAccountChooser& chooser, const SwitchLogin& login, const SwitchLeave& leave = {});

    // Sys_Setup into SysParameter (and the card settings into Sys_Setup.ini
    // [IC]), the Company row into CompanyInfo and the logo. A Sys_Setup that
    // cannot be read ends the process with "程序在运行中出现异常，将退出系统！".
    void LoadSettings();

    // One UseLog row (now, UseName, text); never raises.
    void WriteUseLog(const QString& text);

    bool connected() const { return conn_ != nullptr; }
    // The account set's connection; throws DbError when none is open.
    DbConnection& ADOConnection1();
    // The registry's connection (opened on first use).
    DbConnection& ADObasicDB();
    TRmoHelper* rmoHelper() const { return rmo_.get(); }

    // "连接数据库": the account set's connection closed and opened again with
    // its unchanged path (the same connection object; on a failure it stays
    // as it was). The operator's login marker is claimed again. Throws
    // DbError with the engine's text.
    void Reconnect();

    // Opens the account set of that database name as the connection of the
    // program (the default connection and the helper's). Throws DbError.
    void connectTo(const QString& dataBaseName);

private:
    void openRegistry();
    // The logged-in operator's marker claimed again on the connection.
    void claimMarker();
    void makeFirstStart();
    // Makes that connection the program's one (default connection and the
    // helper's); the one it replaces closes.
    void install(std::unique_ptr<DbConnection> next);
    // The settings of LoadSettings read from the open set and put into the
    // session; throws (and changes nothing) when they cannot be read.
    // `sysSetupFailed` tells whether Sys_Setup was the failing read.
    void readSettings(bool& sysSetupFailed);

    std::unique_ptr<DbConnection> conn_;
    std::unique_ptr<DbConnection> basic_;
    std::unique_ptr<TRmoHelper> rmo_;
};

// Asked at start when SysSetup.ini chooses the server engine and the server
// refuses the connection (the password dialog; it returns only once it has
// written [Server] anew, every other way out ends the program). Unset, the
// refusal ends the start with its message.
void setServerPrompt(std::function<void()> prompt);

class LocalServer;
// Asked before the password dialog when the refusing server is the
// program's own server of this machine (LocalServer::startable): the
// engine-start dialog, which starts it and returns once it answers (its
// "退出" ends the program). The road then connects again and asks for the
// password only when the server still refuses.
void setServerStart(std::function<void(LocalServer&)> start);

// The data module of the running program; null before it exists.
TDM* DM();
