#include "DataModule.h"

#include "core/AppPaths.h"
#include "core/Convert.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "devices/ProcessExit.h"
#include "db/Schema.h"
#include "LocalServer.h"
#include "Login.h"
#include "ServerSettings.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

namespace {

TDM* g_dm = nullptr;
std::function<void()> g_serverPrompt;
std::function<void(LocalServer&)> g_serverStart;

[[noreturn]] void fail(const QString& prefix, const std::exception& e)
{
    messages().info(prefix + QString::fromUtf8(e.what()));
    EndProcess(1);
}

}  // namespace

TDM* DM() { return g_dm; }

void setServerPrompt(std::function<void()> prompt) { g_serverPrompt = std::move(prompt); }
void setServerStart(std::function<void(LocalServer&)> start) { g_serverStart = std::move(start); }

TDM::TDM() { g_dm = this; }

TDM::~TDM()
{
    if (RmoHelper() == rmo_.get()) setRmoHelper(nullptr);
    if (conn_ && defaultConnection() == conn_.get()) setDefaultConnection(nullptr);
    rmo_.reset();
    conn_.reset();
    basic_.reset();
    if (g_dm == this) g_dm = nullptr;
}

DbConnection& TDM::ADOConnection1()
{
    if (!conn_) throw DbError(QStringLiteral("没有数据库连接"));
    return *conn_;
}

DbConnection& TDM::ADObasicDB()
{
    if (!basic_) openRegistry();
    return *basic_;
}

void TDM::openRegistry()
{
    const bool existed = AccountSets::registryExists();
    basic_ = AccountSets::openRegistryDatabase();
    if (existed) {
        // Registries made before the default flag existed get it once,
        // cleared on every row.
        try {
            basic_->execute(QStringLiteral("alter table DBSet add column DB_ZT integer default 0"));
            basic_->execute(QStringLiteral("update DBSet set DB_ZT=0"));
        } catch (const DbError&) {
        }
    }
    Schema::createRegistry(*basic_);
}

void TDM::makeFirstStart()
{
    // A failure from here on stops the step silently: the chooser then
    // lists what the registry holds. The row is written only once the set
    // is whole, so a failed creation leaves an empty registry and the next
    // start tries again.
    try {
        const QString demo = QLatin1String(AccountSets::kDemoName);
        if (!AccountSets::databaseExists(demo)) AccountSets::createDatabase(demo);
        basic_->execute(QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
                        {QStringLiteral("演示数据库"), TDMConv::dateText(QDate::currentDate()), QString(), demo, 1});
    } catch (const std::exception&) {
    }
}

void TDM::install(std::unique_ptr<DbConnection> next)
{
    if (!rmo_) rmo_ = std::make_unique<TRmoHelper>(0);
    rmo_->Connection = next.get();
    setDefaultConnection(next.get());
    setRmoHelper(rmo_.get());
    conn_ = std::move(next);
}

void TDM::connectTo(const QString& dataBaseName)
{
    const QString path = AccountSets::databaseFile(dataBaseName.trimmed());
    install(std::make_unique<DbConnection>(path, DbConnection::Mode::OpenExisting));
}

void TDM::Reconnect()
{
    ADOConnection1().reopen();
    claimMarker();
}

void TDM::DataModuleCreate(IAccountChooser& chooser)
{
    SessionState& s = session();
    // On the server engine the server must answer first; when it refuses,
    // the password dialog asks (it writes [Server] anew) and the road goes on.
    // The program's own server of this machine is started first.
    if (ServerSettings::read().server && g_serverPrompt) {
        LocalServer local(ServerSettings::read());
        if (!local.answers()) {
            if (g_serverStart && local.startable()) g_serverStart(local);
            if (!local.answers()) g_serverPrompt();
        }
    }
    // The registry, and at the very first start the demonstration set. A
    // registry without a row and without the demonstration set is one whose
    // first start did not finish: it is tried again.
    try {
        const bool registryExisted = AccountSets::registryExists();
        basic_.reset();
        openRegistry();
        if (!registryExisted || (AccountSets::list(*basic_).empty() &&
                                 !AccountSets::databaseExists(QLatin1String(AccountSets::kDemoName))))
            makeFirstStart();
    } catch (const std::exception& e) {
        fail(QStringLiteral("连接数据库错误："), e);
    }
    // The set opened without asking, else the operator's choice.
    try {
        const auto marked = AccountSets::defaults(*basic_);
        if (!marked.empty()) {
            s.DataBaseName = marked.front().S_Name;
            s.AccountName = marked.front().DB_Name;
        } else {
            QString db, name;
            if (!chooser.ChooseAccount(0, AccountSets::list(*basic_), db, name)) EndProcess(0);
            s.DataBaseName = db;
            s.AccountName = name;
        }
    } catch (const ProcessEnded&) {
        throw;
    } catch (const std::exception& e) {
        fail(QStringLiteral("打开系统错误："), e);
    }
    try {
        connectTo(s.DataBaseName);
    } catch (const std::exception& e) {
        fail(QStringLiteral("连接数据库失败："), e);
    }
}

TDM::SwitchOutcome TDM::SwitchAccountSet(IAccountChooser& chooser, const SwitchLogin& login, const SwitchLeave& leave)
{
    SessionState& s = session();
    bool chosen = false;
    QString db, name;
    try {
        chosen = chooser.ChooseAccount(1, AccountSets::list(ADObasicDB()), db, name);
    } catch (const ProcessEnded&) {
        throw;
    } catch (const std::exception& e) {
        fail(QStringLiteral("打开系统错误："), e);
    }

    // A cancelled chooser (Esc, 退出) only closes: the connection stays.
    if (!chosen) return SwitchOutcome::Kept;
    // What works in the set in use may still keep it (unsaved work).
    if (leave && !leave()) return SwitchOutcome::Kept;
    // The one connection object of the program is opened on the chosen set:
    // everything that holds it keeps it.
    DbConnection& conn = ADOConnection1();
    if (db.trimmed().compare(s.DataBaseName.trimmed(), Qt::CaseInsensitive) == 0) {
        s.AccountName = name;
        try {
            // The operator's marker closes with the old connection and is
            // claimed again.
            conn.reopen();
        } catch (const std::exception& e) {
            fail(QStringLiteral("连接数据库失败："), e);
        }
        claimMarker();
        return SwitchOutcome::Reconnected;
    }

    const QString previousPath = conn.path();
    try {
        conn.reopenOn(AccountSets::databaseFile(db.trimmed()));
    } catch (const std::exception& e) {
        // The set in use is still open: the program stays in it.
        messages().info(QStringLiteral("连接数据库失败：") + QString::fromUtf8(e.what()));
        return SwitchOutcome::Kept;
    }

    // What belongs to the set in use, kept until the chosen set is loaded.
    const SessionState saved = s;
    CategoryTree savedGoods = std::move(goodsCategoryTree());
    CategoryTree savedCustomers = std::move(customerTypeTree());

    // The chosen set starts from nothing, as at start-up.
    SessionState fresh;
    fresh.OEMBrand = saved.OEMBrand;
    fresh.ChartColors = saved.ChartColors;
    fresh.DataBaseName = db;
    fresh.AccountName = name;
    s = fresh;
    goodsCategoryTree() = CategoryTree();
    customerTypeTree() = CategoryTree();

    bool ok = false;
    try {
        ok = login && login(*this);
        if (ok) {
            bool sysSetupFailed = false;
            readSettings(sysSetupFailed);
        }
    } catch (const ProcessEnded&) {
        throw;
    } catch (const std::exception& e) {
        ok = false;
        messages().info(QStringLiteral("打开系统错误：") + QString::fromUtf8(e.what()));
    }
    if (!ok) {
        // Back to the set in use; the chosen set closes with the marker its
        // login may have claimed, and the operator's marker is claimed again.
        try {
            conn.reopenOn(previousPath);
        } catch (const std::exception& e) {
            fail(QStringLiteral("连接数据库失败："), e);
        }
        s = saved;
        goodsCategoryTree() = std::move(savedGoods);
        customerTypeTree() = std::move(savedCustomers);
        claimMarker();
        return SwitchOutcome::Kept;
    }
    // The previous set closed when the connection left it, and its
    // operator's marker with it.
    return SwitchOutcome::Switched;
}

void TDM::claimMarker()
{
    const QString user = session().UseName;
    if (user.isEmpty()) return;
    try {
        Login::GetUse(*this, user);
    } catch (const std::exception&) {
    }
}

void TDM::LoadSettings()
{
    bool sysSetupFailed = false;
    try {
        readSettings(sysSetupFailed);
    } catch (const std::exception&) {
        if (!sysSetupFailed) throw;
        messages().error(QStringLiteral("程序在运行中出现异常，将退出系统！"));
        EndProcess(1);
    }
}

void TDM::readSettings(bool& sysSetupFailed)
{
    SessionState& s = session();
    ResultSet setup;
    sysSetupFailed = true;
    setup = ADOConnection1().select(QStringLiteral("select * from Sys_Setup"));
    sysSetupFailed = false;
    TSysParameter p;
    bool ic = false;
    int icLx = 0, icDk = 0;
    QString icMm;
    if (!setup.isEmpty()) {
        auto field = [&](const char* name) -> Value {
            const int c = setup.indexOf(QLatin1String(name));
            return c < 0 ? Value() : setup.at(0, c);
        };
        p.PurchasePrice_TS = field("PurchasePrice_TS").toMoney().rounded(4);
        p.P_MinimumPrice_TS = field("P_MinimumPrice_TS").toBool();
        p.Fkc = field("Fkc").toBool();
        p.CK_TS = field("CK_TS").toBool();
        p.SMS_TX = field("SMS_TX").toBool();
        p.SPid = field("SPid").toBool() ? 5 : 0;
        p.MemberID = field("MemberID").toBool();
        ic = field("IC").toBool();
        icLx = int(field("IC_LX").toInt());
        icDk = int(field("IC_DK").toInt());
        icMm = field("IC_MM").toString();
    }

    TCompanyInfo info;
    QByteArray logoStream;
    TCompanyLogo logo;
    const ResultSet company = ADOConnection1().select(QStringLiteral("select * from Company"));
    if (!company.isEmpty()) {
        auto text = [&](const char* name) {
            const int c = company.indexOf(QLatin1String(name));
            return c < 0 ? QString() : company.at(0, c).toString();
        };
        info.C_Name = text("C_Name");
        info.C_Address = text("C_Address");
        info.C_PostalCode = text("C_PostalCode");
        info.C_Fax = text("C_Fax");
        info.C_Tel = text("C_Tel");
        info.C_Net = text("C_Net");
        const int img = company.indexOf(QStringLiteral("C_Image"));
        if (img >= 0 && !company.at(0, img).isNull()) {
            logoStream = company.at(0, img).toBlob();
            DecodeJpeg(logoStream, logo);  // an undecodable picture stays empty
        }
    }

    // Everything was read: now into the session and the card settings file.
    s.SysParameter = p;
    s.CompanyInfo = info;
    s.CompanyLogoStream = logoStream;
    s.CompanyLogo = logo;
    IniFile ini = IniFile::sys_Setup();
    ini.setAutoSave(false);
    ini.WriteBool(QStringLiteral("IC"), QStringLiteral("ICzt"), ic);
    ini.WriteInteger(QStringLiteral("IC"), QStringLiteral("IClx"), icLx);
    ini.WriteInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), icDk);
    ini.WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), icMm);
    try {
        ini.save();
    } catch (const std::exception&) {
    }
}

void TDM::WriteUseLog(const QString& text)
{
    try {
        ADOConnection1().execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                                 {TDMConv::dateTimeText(QDateTime::currentDateTime()), session().UseName, text});
    } catch (const std::exception&) {
    }
}
