/*
 * Logs an operator in to the open account set and fills the shared session with what the screens
 * need. login() checks the password before it touches the database, then upgrades the schema,
 * takes the operator's marker, and only after that changes the session. The remaining loads depend
 * on this order, since the log row and the warehouse query both use session().UseName. The SMS
 * gateway login runs last on its own thread and reports through a callback, so a slow gateway does
 * not hold up the login.
 */
#include "Login.h"

#include "DataModule.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "db/LoginMarker.h"
#include "Rights.h"
#include "Session.h"
#include "devices/SmsGateway.h"
#include "db/Schema.h"

#include <QDateTime>
#include <thread>

CategoryTree& goodsCategoryTree()
{
    // Built on the first call and shared from then on: login() loads the same object that every
    // caller gets.
    static CategoryTree t;
    return t;
}

CategoryTree& customerTypeTree()
{
    static CategoryTree t;
    return t;
}

namespace Login {

namespace {

// GetUse and ExitUse must put the same prefix before the name, otherwise the release would miss
// the marker that was checked.
const QString kMarkerPrefix = QStringLiteral("QuTovu");
// The gateway's published address, used when Sys_Setup.ini names none.
const QString kDefaultSmsServer = QStringLiteral("sms.gateway.local:8080");

bool hasColumn(const ResultSet& rs, const char* name) { return rs.indexOf(QString::fromLatin1(name)) >= 0; }

}  // namespace

std::vector<LoginOperator> loadOperators(DbConnection& db)
{
    ResultSet rs = db.select(QStringLiteral("select * from Users where u_ht<>0"));
    if (!hasColumn(rs, "Chain_id")) {
        // Each statement has its own try, so a column that already exists does not keep the other
        // one from being added.
        try { db.execute(QStringLiteral("alter table Users add column Chain_ID varchar(50)")); } catch (const DbError&) {}
        try { db.execute(QStringLiteral("alter table Users add column Chain_Name varchar(250)")); } catch (const DbError&) {}
        try {
            db.execute(QStringLiteral("update Users set Chain_ID='01', Chain_Name=:v0 where U_Name='admin'"), {QStringLiteral("总店")});
        } catch (const DbError&) {}
        // Read again because the first result was taken before the columns were added.
        rs = db.select(QStringLiteral("select * from Users where u_ht<>0"));
    }
    std::vector<LoginOperator> out;
    for (int r = 0; r < rs.rowCount(); ++r) out.push_back({rs.at(r, "U_Name").toString(), rs.at(r, "U_Pass").toString()});
    return out;
}

bool GetUse(TDM& dm, const QString& useName)
{
    const ResultSet rs = dm.ADOConnection1().select(QStringLiteral("exec p_LineData :U_Name"), {kMarkerPrefix + useName});
    // Only LineData 1 refuses the operator; no row, or any other value, lets the login go on.
    return rs.rowCount() == 0 || rs.at(0, "LineData").toInt() != 1;
}

void ExitUse(TDM& dm, const QString& useName)
{
    // A failed release is swallowed, so a handover that already holds the new marker still goes
    // through.
    try {
        LoginMarker::release(dm.ADOConnection1(), kMarkerPrefix + useName);
    } catch (const std::exception&) {
    }
}

// Needs session().UseName to be set already. The session's list is replaced only after the reads
// succeeded, so an exception leaves the former list in place.
void LoadUserWarehouses(TDM& dm)
{
    DbConnection& db = dm.ADOConnection1();
    ResultSet rs = db.select(QStringLiteral("select W_Name from U_Ware where U_Name=:v0"), {session().UseName});
    if (rs.rowCount() == 0) rs = db.select(QStringLiteral("select w_name from WareBasic"));
    QStringList list;
    for (int r = 0; r < rs.rowCount(); ++r) list << rs.at(r, 0).toString();
    session().UseWareList = list;
}

TSmsSetup loadSmsSetup(DbConnection& db, bool* autoLogin)
{
    TSmsSetup m;
    bool autoDl = false;
    const ResultSet sms = db.select(QStringLiteral("select * from SMS_SYS "));
    if (sms.rowCount() > 0) {
        // Both helpers test for the column first, so a set whose SMS_SYS lacks one gets an empty
        // text or false instead of an error. Without any row the defaults of TSmsSetup stay, and
        // only Server is filled, from the ini file.
        auto txt = [&](const char* c) { return sms.indexOf(QString::fromLatin1(c)) >= 0 ? sms.at(0, QString::fromLatin1(c)).toString() : QString(); };
        auto flag = [&](const char* c) { return sms.indexOf(QString::fromLatin1(c)) >= 0 && sms.at(0, QString::fromLatin1(c)).toBool(); };
        m.SMS_Name = txt("SMS_Name");
        m.SMS_Pass = openSmsPassword(txt("SMS_Pass"), &m.passUnreadable);
        m.Net = txt("net").toInt();
        m.hysr = flag("hysr");
        m.hyxf = flag("hyxf");
        m.hyjf = flag("hyjf");
        m.dhjf = flag("dhjf");
        m.khxf = flag("khxf");
        m.hysr_nr = txt("hysr_nr");
        m.hyjf_nr = txt("hyjf_nr");
        m.hyxf_nr = txt("hyxf_nr");
        m.dhjf_nr = txt("dhjf_nr");
        m.khxf_nr = txt("khxf_nr");
        autoDl = flag("Auto_dl");
    }
    m.Server = IniFile::sys_Setup().ReadString(QStringLiteral("SMS"), QStringLiteral("Net"), kDefaultSmsServer);
    if (autoLogin) *autoLogin = autoDl;
    return m;
}

QString openSmsPassword(const QString& stored, bool* unreadable)
{
    // Cleared first, so a flag left true by an earlier call does not survive a successful one.
    if (unreadable) *unreadable = false;
    try {
        return SecretStore::unprotect(stored);
    } catch (const SecretError&) {
        if (unreadable) *unreadable = true;
        return QString();
    }
}

QString smsPasswordUnreadableText()
{
    return QStringLiteral("短信密码无法在本机解密，请复制第一台电脑程序目录中的密钥文件，或重新输入短信密码。");
}

QString smsLoginStatus(const QString& servers, const QString& account, const QString& password)
{
    ISmsGateway& gw = smsGateway();
    const int rc = gw.SkInit(servers, account.trimmed(), password.trimmed());
    if (rc == SmsCode::Ok) {
        long long balance = 0;
        gw.SkQueryAccu(balance);
        // The gateway's figure is divided as a whole number: 125 is shown as 12.
        return QStringLiteral("短信用户登录成功;剩余条数:%1条").arg(balance / 10);
    }
    if (rc == SmsCode::NoAccount) return QStringLiteral("短信用户登录失败:用户名不存在或错误！");
    if (rc == SmsCode::WrongPassword) return QStringLiteral("短信用户登录失败:密码错误！");
    // Any other code gives an empty text, which the login thread takes as nothing to report.
    return QString();
}

LoginOutcome login(TDM& dm, const LoginOperator& op, const QString& typedPassword, bool operatorChange,
                   std::function<void(const QString&)> smsStatus)
{
    LoginOutcome out;
    if (typedPassword != op.password) {
        out.message = QStringLiteral("您输入的用户密码不正确，请重新输入！");
        out.focus = LoginOutcome::Focus::Password;
        return out;
    }
    DbConnection& db = dm.ADOConnection1();
    Schema::upgrade(db);

    SessionState& s = session();
    const QString previous = s.UseName;
    // An operator who hands over to himself already holds his marker, so asking GetUse again would
    // refuse him. A first login never counts as the same operator, whatever name the session
    // holds.
    const bool sameOperator = operatorChange && previous == op.name;
    if (!sameOperator && !GetUse(dm, op.name)) {
        out.message = QStringLiteral("请选择其它用户，该用户已经登录！");
        out.focus = LoginOutcome::Focus::OperatorList;
        return out;
    }
    // Comes after the new marker was granted: the refusal above returns while the previous
    // operator still has his marker and the session is unchanged.
    if (operatorChange && !sameOperator && !previous.isEmpty()) ExitUse(dm, previous);

    // Set before the log row is written, because WriteUseLog takes the operator's name from the
    // session.
    s.UseName = op.name;
    dm.WriteUseLog(QStringLiteral("登录程序"));
    if (op.name != QLatin1String("admin")) {
        const ResultSet u = db.select(QStringLiteral("select * from Users where U_Name=:v0"), {op.name});
        static const char* cols[] = {"U_Setup", "U_Purchase", "U_Sale", "U_Kc", "U_Money", "U_Other", "U_Member"};
        // The rights fill Popedom[1] to Popedom[7], so U_Setup at index 0 lands in slot 1. If the
        // operator's row is gone, all seven become empty.
        for (int i = 0; i < 7; ++i)
            s.Popedom[size_t(i + 1)] = u.rowCount() ? u.at(0, QString::fromLatin1(cols[i])).toString() : QString();
        const QString id = u.rowCount() ? u.at(0, "id").toString() : QString();
        // The code is the last two characters of the id: "0105" gives "05", while "7" stays "7".
        s.UseID = id.size() > 2 ? id.right(2) : id;
    } else {
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseID = QStringLiteral("01");
    }
    db.execute(QStringLiteral("exec p_LoginClear :U_Name,:End_Data"),
               {op.name, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});

    goodsCategoryTree().load(db.select(QStringLiteral("select * from Part_Class")));
    customerTypeTree().load(db.select(QStringLiteral("select * from Customer_Type")));
    LoadUserWarehouses(dm);

    bool autoLogin = false;
    // m refers to the session's own settings, so the assignment below replaces them for the whole
    // program.
    TSmsSetup& m = s.SmsSetup;
    m = loadSmsSetup(db, &autoLogin);
    // With an unreadable password the gateway is not tried; the reason is reported right here on
    // the calling thread, not on a worker.
    if (m.passUnreadable && smsStatus) {
        smsStatus(smsPasswordUnreadableText());
    } else if (!m.SMS_Name.isEmpty() && autoLogin && smsStatus) {
        // The worker gets copies of its inputs and touches no window.
        std::thread([server = m.Server, name = m.SMS_Name, pass = m.SMS_Pass, smsStatus] {
            // Runs after login() may have returned, and the thread is never joined, so whatever
            // smsStatus refers to must outlive it.
            const QString text = smsLoginStatus(server, name, pass);
            if (!text.isEmpty()) smsStatus(text);
        }).detach();
    }
    s.LoginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    out.ok = true;
    return out;
}

}  // namespace Login
