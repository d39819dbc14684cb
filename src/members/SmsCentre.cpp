/*
 * Handles the shop's text messages: it saves templates and flags, logs in to the gateway, sends
 * single and bulk messages, and gathers and checks number lists. Settings go to SMS_SYS first and
 * to session().SmsSetup after it, so a write that throws leaves the session copy as it was.
 * Gateway result codes are turned into operator text and returned in small structs, often with the
 * field to focus. The gateway can answer balance, content and password calls with a not-logged-in
 * code, so login has to come first. Both sending functions record their outcome through writeLog,
 * whose rows sendLog lists and clearLog deletes.
 */
#include "SmsCentre.h"

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "db/BoundQuery.h"
#include "devices/SmsGateway.h"
#include "devices/SmsSend.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QDebug>

namespace SmsCentre {

namespace {

// Decodes the Chinese literals as UTF-8, so the source has to stay stored in that encoding.
QString S(const char* t) { return QString::fromUtf8(t); }

// A column name cannot be a bound parameter, so saveTemplate splices this result into its SQL. It
// comes from a fixed list and never from operator input.
const char* templateColumn(Template t)
{
    switch (t) {
    case Template::Birthday: return "hysr_nr";
    case Template::TopUp: return "hyjf_nr";
    case Template::MemberSale: return "hyxf_nr";
    case Template::Points: return "dhjf_nr";
    case Template::CustomerSale: return "khxf_nr";
    }
    return "";
}

// Needs a column for each Flag, since setFlag puts the result straight into its update statement.
const char* flagColumn(Flag f)
{
    switch (f) {
    case Flag::Birthday: return "hysr";
    case Flag::TopUp: return "hyjf";
    case Flag::MemberSale: return "hyxf";
    case Flag::Points: return "dhjf";
    case Flag::AutoLogin: return "Auto_dl";
    case Flag::CustomerSale: return "khxf";
    }
    return "";
}

}  // namespace

// Counts QString characters, not the GBK bytes tooLong counts: 60 Latin letters leave 0 here but
// fill only 60 of the 120 bytes there.
QString counterText(const QString& text)
{
    return S("您还可以输入%1个字").arg(60 - int(text.trimmed().size()));
}

QChar forbiddenChar(const QString& text)
{
    // The order of this list decides the answer, not the position in the text: "a]b#" returns "#".
    for (const QChar c : {QLatin1Char('#'), QLatin1Char('%'), QLatin1Char('&'), QLatin1Char('['), QLatin1Char(']')})
        if (text.contains(c)) return c;
    return QChar();
}

QString forbiddenText(QChar c) { return S("短信内容中存在非法字符“%1”，请修改后再保存！").arg(c); }

TemplateSave saveTemplate(DbConnection& db, Template t, const QString& text)
{
    TemplateSave out;
    const QString body = text.trimmed();
    if (body.isEmpty()) {
        out.message = S("短信内容不能为空,请重新输入！");
        return out;
    }
    // Points and CustomerSale texts are stored without this check.
    if (t == Template::Birthday || t == Template::TopUp || t == Template::MemberSale) {
        const QChar c = forbiddenChar(body);
        if (!c.isNull()) {
            out.message = forbiddenText(c);
            // The position counts from the trimmed body, so "  ab#" gives 2; a caller selecting
            // the character has to show the trimmed text.
            out.selectAt = int(body.indexOf(c));
            return out;
        }
    }
    // There is no where clause because SMS_SYS is used as a single settings row. The text itself
    // is bound, only the column name is inserted.
    db.execute(S("update SMS_SYS set %1=:v0").arg(QLatin1String(templateColumn(t))), {body});
    TSmsSetup& m = session().SmsSetup;
    switch (t) {
    case Template::Birthday: m.hysr_nr = body; break;
    case Template::TopUp: m.hyjf_nr = body; break;
    case Template::MemberSale: m.hyxf_nr = body; break;
    case Template::Points: m.dhjf_nr = body; break;
    case Template::CustomerSale: m.khxf_nr = body; break;
    }
    out.saved = true;
    out.message = S("保存成功！");
    return out;
}

// Writes the flag as 1 or 0 and then mirrors it for the flags whose session copy is kept up to
// date here.
void setFlag(DbConnection& db, Flag f, bool on)
{
    db.execute(S("update SMS_SYS set %1=:v0").arg(QLatin1String(flagColumn(f))), {on ? 1 : 0});
    TSmsSetup& m = session().SmsSetup;
    switch (f) {
    case Flag::Birthday: m.hysr = on; break;
    case Flag::TopUp: m.hyjf = on; break;
    case Flag::CustomerSale: m.khxf = on; break;
    default: break;  // read from the row where they are used
    }
}

QString serverList(int net)
{
    // The ini file is read on each call, so an edited server list takes effect at the next login.
    // Any net other than 1 falls to Servers0.
    const IniFile ini = IniFile::sys_Setup();
    if (net == 1)
        return ini.ReadString(S("SMS"), S("Servers1"), S("sms.gateway.local:8080;sms.gateway.local:8081"));
    return ini.ReadString(S("SMS"), S("Servers0"), S("sms.gateway.local:8080"));
}

QString Balance::status() const { return S("短信用户登录成功;剩余条数:%1条").arg(messagesLeft); }

Balance queryBalance()
{
    Balance b;
    long long amount = 0;
    b.code = smsGateway().SkQueryAccu(amount);
    if (b.code == SmsCode::Ok) {
        // Integer division drops a remainder too small to pay for another message: at a cost of
        // 10, an amount of 57 leaves 5 messages.
        b.messagesLeft = amount / LocalSmsGateway::kMessageCost;
    } else if (b.code == SmsCode::NotLoggedIn || b.code == SmsCode::NotLoggedInCheck) {
        b.message = S("用户未登录，请先登录！");
    } else {
        b.message = S("出现错误：请查询网络！");
    }
    return b;
}

QString sealed(const QString& plain) { return SecretStore::protect(plain); }

// Seals the password for the table but keeps it plain in the session, where changePassword
// compares the typed old password with it. Clearing passUnreadable belongs to the same step, as
// the session now holds a known password.
void storePassword(DbConnection& db, const QString& plain)
{
    db.execute(S("update SMS_SYS set SMS_Pass=:v0"), {sealed(plain)});
    session().SmsSetup.SMS_Pass = plain;
    session().SmsSetup.passUnreadable = false;
}

// Checks the fields, asks the gateway, then stores the account in the table, session and ini file.
// The early returns come before any write, so a refused name or password leaves the earlier
// account in place.
LoginResult login(DbConnection& db, const QString& name, const QString& password, int net)
{
    LoginResult out;
    const QString n = name.trimmed(), p = password.trimmed();
    if (n.isEmpty()) {
        out.message = S("用户名称不能为空,请重新输入！");
        out.focus = LoginResult::Focus::Name;
        return out;
    }
    if (p.isEmpty()) {
        out.message = S("用户密码不能为空,请重新输入！");
        out.focus = LoginResult::Focus::Password;
        return out;
    }
    const QString servers = serverList(net);
    out.code = smsGateway().SkInit(servers, n, p);
    if (out.code == SmsCode::NoAccount) {
        out.message = S("用户名不存在或错误，请重新输入！");
        out.focus = LoginResult::Focus::Name;
        return out;
    }
    if (out.code == SmsCode::WrongPassword) {
        out.message = S("密码错误，请重新输入！");
        out.focus = LoginResult::Focus::Password;
        return out;
    }
    // Only the two account refusals above stop the login. With any other code the account is still
    // stored, and the message stays empty unless the code is Ok.
    if (out.code == SmsCode::Ok) out.message = S("登录成功！");
    db.execute(S("update SMS_SYS set SMS_Name=:v0, SMS_Pass=:v1, Net=:v2"), {n, sealed(p), net});
    TSmsSetup& m = session().SmsSetup;
    m.SMS_Name = n;
    m.SMS_Pass = p;
    m.passUnreadable = false;
    m.Net = net;
    m.Server = servers;
    IniFile ini = IniFile::sys_Setup();
    // The key Net receives the server list, while the Net column and the session field hold the
    // network number.
    ini.WriteString(S("SMS"), S("Net"), servers);
    out.stored = true;
    // Asked last, because the balance query relies on the SkInit call above.
    out.balance = queryBalance();
    return out;
}

// Catches the error because the message has already gone out when the row is written; a failed log
// must not make the send look failed to the caller.
void writeLog(DbConnection& db, const LogRow& r)
{
    try {
        db.execute(S("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(:v0,:v1,:v2,:v3,:v4,:v5,1,:v6)"),
                   {r.at.toString(S("yyyy-MM-dd hh:mm:ss")), r.tel, r.text, r.memberName, r.result, r.user, r.kind});
    } catch (const std::exception& e) {
        qWarning() << "SMS_Record row not written:" << e.what();
    }
}

TestSend sendTest(DbConnection& db, const QString& tel, const QString& text, const QString& user, const QDateTime& now)
{
    TestSend out;
    const QString t = tel.trimmed(), body = text.trimmed();
    if (t.isEmpty()) {
        out.refusal = S("手机号码不能为空,请重新输入！");
        out.focusNumber = true;
        return out;
    }
    if (body.isEmpty()) {
        out.refusal = S("发送内容不能为空,请重新输入！");
        return out;
    }
    QString result;
    SMS_Send(t, body, result);
    // An empty result would leave the operator without an answer and the log row without a status,
    // so it is replaced before both uses.
    if (result.isEmpty()) result = S("发送失败，网络问题或其它错误！");
    writeLog(db, {t, body, QString(), result, user, S("测试短信"), now});
    out.result = result;
    return out;
}

// Trims the text itself, so callers may pass it raw. Only an Ok code sets ok; each other path
// leaves it false with a message taken from here or from the gateway.
ContentCheck checkContent(const QString& text)
{
    ContentCheck c;
    QString message;
    const int code = smsGateway().SkCheckContent(text.trimmed(), message);
    if (code == SmsCode::Ok) {
        c.ok = true;
        return c;
    }
    if (code == SmsCode::NotLoggedInCheck || code == SmsCode::NotLoggedIn) {
        c.message = S("用户未登录，请先登录！");
        return c;
    }
    c.message = message;
    const qsizetype open = message.indexOf(QLatin1Char('(')), close = message.indexOf(QLatin1Char(')'));
    // For "abc(xyz)" the brackets are at 3 and 7, so mid(4, 3) yields "xyz". Without a pair in
    // that order, part stays empty.
    if (open >= 0 && close > open) c.part = message.mid(open + 1, close - open - 1);
    return c;
}

// In GBK a Chinese character takes two bytes and an ASCII one takes one: 60 Chinese characters
// make 120 bytes and pass, 61 make 122 and are too long.
bool tooLong(const QString& text) { return Gbk::encode(text.trimmed()).size() > 120; }

// Refuses empty input first, then content the gateway rejects, and only then sends. It does not
// call tooLong or checkNumbers, so the caller has to run them beforehand.
BulkSend sendBulk(DbConnection& db, const QString& numbers, const QString& text, const QString& user, const QDateTime& now)
{
    BulkSend out;
    const QString list = numbers.trimmed(), body = text.trimmed();
    if (list.isEmpty()) {
        out.refusal = S("发送手机号不能为空,请重新输入！");
        out.focus = BulkSend::Focus::Numbers;
        return out;
    }
    if (body.isEmpty()) {
        out.refusal = S("短信内容不能为空,请重新输入！");
        out.focus = BulkSend::Focus::Text;
        return out;
    }
    out.check = checkContent(body);
    if (!out.check.ok) return out;
    QString gatewayList = list;
    // Reducing to "\n" first keeps existing "\r\n" pairs from becoming "\r\r\n" in the second
    // replacement.
    gatewayList.replace(S("\r\n"), S("\n")).replace(QLatin1Char('\n'), S("\r\n"));
    QString failed;
    const int code = smsGateway().SkMultiSend(gatewayList, body, failed);
    QStringList memo;
    const QString known = smsResultText(code);
    if (!known.isEmpty()) memo << known;
    if (!failed.trimmed().isEmpty()) memo << S("发送失败的手机号：") + failed.trimmed();
    // Means that the gateway was asked, not that each number was reached; failures are told in the
    // memo.
    out.sent = true;
    out.memo = memo.join(QLatin1Char('\n'));
    // One row covers the whole send, with the operator's own list in Tel rather than the copy with
    // converted line ends.
    writeLog(db, {list, body, QString(), out.memo.trimmed(), user, S("自定义发送"), now});
    return out;
}

QStringList mobileNumbers(const QStringList& phones)
{
    QStringList out;
    for (const QString& p : phones) {
        const QString t = p.trimmed();
        // Landlines and numbers with a prefix or inner spaces are dropped silently: "138 0013
        // 8000" has 13 characters and is left out.
        if (t.size() == 11 && t.startsWith(QLatin1Char('1'))) out << t;
    }
    return out;
}

NumberCheck checkNumbers(const QString& list)
{
    NumberCheck c;
    if (list.trimmed().isEmpty()) {
        c.message = S("请输入发送短信手机号码！");
        return c;
    }
    const QStringList lines = list.split(QLatin1Char('\n'));
    // Blank lines are skipped but still counted, so badLine matches the line in the edit field:
    // with an empty first line, a wrong number on the second gives 1.
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty()) continue;
        // Wider than mobileNumbers: 12 characters and a leading "0" pass too. The empty-line test
        // above must stay first, since t[0] needs a character.
        if ((t.size() != 11 && t.size() != 12) || (t[0] != QLatin1Char('1') && t[0] != QLatin1Char('0'))) {
            c.message = S("有非法的手机号[%1]，请修改后再发送短信！").arg(t);
            c.badLine = i;
            return c;
        }
    }
    c.message = S("检查完成，所有手机号全部合法！");
    return c;
}

// Counts line breaks plus one, so "a\nb" gives 2, and blank lines count as well. The empty list
// needs its own case, or it would give 1.
int lineCount(const QString& list) { return list.isEmpty() ? 0 : int(list.count(QLatin1Char('\n'))) + 1; }

QString countText(const QString& list) { return S("共有%1个电话").arg(lineCount(list)); }

ResultSet sendLog(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    BoundQuery q(S("select id, Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record where 1=1"));
    // The order clause has to be appended last, after the conditions. Sorting by id gives the
    // newest rows first.
    q.period(S("Date_Time"), from, to).contains({S("Tel"), S("nr")}, text).sql(S(" order by id desc"));
    return q.select(db);
}

// The right is checked before anything is touched. Deleting and noting it in UseLog share one
// savepoint, so the log should not vanish without its trace.
Clear clearLog(DbConnection& db, const QString& user, const QDateTime& now)
{
    Clear out;
    out.refusal = Rights::operatorRefusal(db, user, Rights::Setup, Rights::kDeleteLog);
    if (!out.refusal.isEmpty()) return out;
    DbConnection::Savepoint sp(db);
    // Runs before the insert because the UseLog text needs the number of deleted rows.
    out.rows = db.execute(S("delete from SMS_Record"));
    db.execute(S("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {now.toString(S("yyyy-MM-dd hh:mm:ss")), user, S("清除所有短信记录%1条").arg(out.rows)});
    sp.release();
    return out;
}

ResultSet members(DbConnection& db, const QString& text, const QString& type)
{
    BoundQuery q(S("select * from Member where M_State=0"));
    q.contains({S("M_ID"), S("M_Name"), S("M_NameShort"), S("M_Tel")}, text);
    // "所有类型" is the list's entry for no filter, not a stored type, so it must not reach the
    // condition.
    if (type != S("所有类型")) q.equalsIfSet(S("M_Type"), type);
    return q.select(db);
}

QStringList memberTypes(DbConnection& db)
{
    QStringList out;
    // Member_Type has no id column in every set; its rows in the order written.
    const ResultSet rs = db.select(S("select M_T_Name from Member_Type order by rowid"));
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

ResultSet customers(DbConnection& db, const QString& text, const QStringList& codes)
{
    BoundQuery q(S("select t.NoteName, c.C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, c.C_Address, c.C_ZT,"
                   " c.C_Stop, c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk"
                   " from CustomerBasic c left join Customer_Type t on c.C_Type = t.Child_Num where c.C_Stop = 0"));
    q.contains({S("c.C_ID"), S("c.C_Name"), S("c.C_NameShort"), S("c.C_Tel")}, text);
    // An empty code list means all types; skipping the condition also avoids an empty "in ()".
    if (!codes.isEmpty()) {
        const QString in = q.bindList(codes);
        q.sql(S(" and c.C_Type in (") + in + QLatin1Char(')'));
    }
    return q.select(db);
}

QStringList typeCodes(const QString& descendants, const QString& own)
{
    QStringList out;
    for (QString c : descendants.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c = c.trimmed();
        // The size test keeps a lone quote, which both starts and ends with itself, from being cut
        // to a negative length.
        if (c.startsWith(QLatin1Char('\'')) && c.endsWith(QLatin1Char('\'')) && c.size() >= 2) c = c.mid(1, c.size() - 2);
        if (!c.isEmpty()) out << c;
    }
    // The own code goes last and is added even when there are no descendants, so ",'a','b'" with
    // "c" gives a, b, c and the result is never empty.
    out << own;
    return out;
}

QString splitNumbers(const QString& raw, const QString& separator)
{
    QString s = raw;
    // Replacing an empty separator would put a line break between all characters, so the text is
    // returned as it is.
    if (separator.isEmpty() || separator == S("\n")) return s;
    return s.replace(separator, S("\n"));
}

// Converts the column from 1-based to the sheet's 0-based index. Reading stops at the first blank
// cell, so numbers below a gap are not imported; 65535 rows is the upper bound.
QString sheetColumn(const Spreadsheet::Sheet& sheet, int column)
{
    QStringList lines;
    if (column <= 0) return QString();
    for (int r = 0; r < 65535; ++r) {
        const QString v = sheet.cell(r, column - 1).trimmed();
        if (v.isEmpty()) break;
        lines << v;
    }
    return lines.join(QLatin1Char('\n'));
}

PasswordChange changePassword(DbConnection& db, const QString& oldPassword, const QString& newPassword,
                              const QString& confirm)
{
    PasswordChange out;
    const QString o = oldPassword.trimmed(), n = newPassword.trimmed(), c = confirm.trimmed();
    if (o.isEmpty()) {
        out.message = S("原始密码不能为空！");
        out.focus = PasswordChange::Focus::Old;
        return out;
    }
    // Only two empty fields count as a missing password; if just one is empty, the comparison
    // below reports a mismatch.
    if (n.isEmpty() && c.isEmpty()) {
        out.message = S("新密码不能为空，请重新输入！");
        out.focus = PasswordChange::Focus::New;
        return out;
    }
    if (n != c) {
        out.message = S("两次输入的密码不相同，请重新输入！");
        out.focus = PasswordChange::Focus::New;
        return out;
    }
    // Compares with the session's plain copy, so a wrong old password is refused without a gateway
    // call.
    if (o != session().SmsSetup.SMS_Pass) {
        out.message = S("原始密码不能正确，请重新输入！");
        out.focus = PasswordChange::Focus::Old;
        return out;
    }
    // Set before the gateway answers, so the dialog closes on failure too, while stored becomes
    // true only once the new password is saved.
    out.close = true;
    const int code = smsGateway().SkModifyPwd(o, n);
    if (code == SmsCode::Ok) {
        storePassword(db, n);
        out.stored = true;
        out.message = S("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    } else if (code == SmsCode::NotLoggedInCheck || code == SmsCode::NotLoggedIn) {
        out.message = S("用户还未登录，请先登录！");
    } else {
        out.message = S("出现异常！请查询网络！");
    }
    return out;
}

}  // namespace SmsCentre
