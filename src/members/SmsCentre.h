#pragma once
// The SMS centre's rules: the gateway account and its protected password,
// the on/off flags and templates of SMS_SYS (and their session copy), the
// balance, the test message, bulk sending to a number list, the send log
// SMS_Record and its clearing, the number lists taken from members and
// customers, the number imports and the gateway password change.

#include "db/DbConnection.h"
#include "kit/Spreadsheet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace SmsCentre {

// "您还可以输入N个字": 60 less the characters of the trimmed text (below
// zero for a longer text).
QString counterText(const QString& text);
// The first of "#", "%", "&", "[", "]" (tested in this order) that the text
// holds, or a null character.
QChar forbiddenChar(const QString& text);
// "短信内容中存在非法字符“#”，请修改后再保存！" for that character.
QString forbiddenText(QChar c);

enum class Template { Birthday, TopUp, MemberSale, Points, CustomerSale };
struct TemplateSave {
    bool saved = false;
    QString message;    // what the operator is told
    int selectAt = -1;  // the offending character's position in the trimmed text
};
// Saves a template (the trimmed text) into SMS_SYS and the session copy;
// refuses an empty text and, for the birthday, top-up and member-purchase
// templates, a forbidden character.
TemplateSave saveTemplate(DbConnection& db, Template t, const QString& text);

enum class Flag { Birthday, TopUp, MemberSale, Points, AutoLogin, CustomerSale };
// The flag's column and, where the session holds it, the session flag.
void setFlag(DbConnection& db, Flag f, bool on);

// The built-in server list of a network choice (0 "网通用户": one entry,
// 1 "电信用户": two), Sys_Setup.ini [SMS] Servers0 / Servers1 when set.
QString serverList(int net);

// The gateway balance: 0 with the messages left (amount div 10), or the
// code and its message.
struct Balance {
    int code = 0;
    long long messagesLeft = 0;
    QString message;  // "" on success
    QString label() const { return QString::number(messagesLeft) + QStringLiteral("条"); }
    QString status() const;  // the status pane's text on success
};
Balance queryBalance();

struct LoginResult {
    enum class Focus { None, Name, Password };
    int code = 0;
    QString message;  // the refusal or "登录成功！"; "" for an unknown code
    Focus focus = Focus::None;
    bool stored = false;  // the account was written (then the balance was asked)
    Balance balance;
};
// The page's login: the checks, SkInit with the network's list, then (but
// for 7010 and 7011) the account into SMS_SYS (password protected), the
// session, Sys_Setup.ini [SMS] Net, and the balance.
LoginResult login(DbConnection& db, const QString& name, const QString& password, int net);

// The password in its protected form, as SMS_SYS keeps it.
QString sealed(const QString& plain);
void storePassword(DbConnection& db, const QString& plain);

// One SMS_Record row; an error is only written to the debug output.
struct LogRow {
    QString tel, text, memberName, result, user, kind;
    QDateTime at;
};
void writeLog(DbConnection& db, const LogRow& row);

// The test message: the checks, SMS_Send, a "测试短信" row. The result text
// shown under the button (or the refusal in `refusal`, nothing sent).
struct TestSend {
    QString refusal;
    bool focusNumber = false;
    QString result;
};
TestSend sendTest(DbConnection& db, const QString& tel, const QString& text, const QString& user, const QDateTime& now);

// The gateway's content check. 10054 gives "用户未登录，请先登录！"; another
// refusal the gateway's message and the part between its first "(" and ")".
struct ContentCheck {
    bool ok = false;
    QString message;
    QString part;
};
ContentCheck checkContent(const QString& text);

// More than 120 bytes in GBK (60 Chinese characters).
bool tooLong(const QString& text);

// Bulk sending of one text to a number list in one gateway call; the length
// question is asked before. Refusals change nothing; a send writes one
// "自定义发送" row with the whole list.
struct BulkSend {
    enum class Focus { None, Numbers, Text };
    QString refusal;
    Focus focus = Focus::None;
    ContentCheck check;  // when the content check refused
    bool sent = false;
    QString memo;  // the result memo
};
BulkSend sendBulk(DbConnection& db, const QString& numbers, const QString& text, const QString& user, const QDateTime& now);

// The numbers "群发短信" takes from phones: trimmed, 11 characters, starting
// with "1", in order, duplicates kept.
QStringList mobileNumbers(const QStringList& phones);

// "检查手机号" over the number list.
struct NumberCheck {
    QString message;
    int badLine = -1;  // line index of the first wrong number
};
NumberCheck checkNumbers(const QString& list);

// The lines of a number list ("共有N个电话").
int lineCount(const QString& list);
QString countText(const QString& list);

// The send log of a period, newest first; the search text in Tel or nr.
ResultSet sendLog(DbConnection& db, const QDate& from, const QDate& to, const QString& text);
// Clears the whole log: the operator needs U_Setup 17 "删除日志"; the
// clearing and the number of rows go to UseLog.
struct Clear {
    QString refusal;
    int rows = 0;
};
Clear clearLog(DbConnection& db, const QString& user, const QDateTime& now);

// The member page: usable members by number, name, short name or phone, of
// a type ("所有类型" for all).
ResultSet members(DbConnection& db, const QString& text, const QString& type);
QStringList memberTypes(DbConnection& db);
// The customer page: active customers with their type name, of the given
// type codes (empty: all).
ResultSet customers(DbConnection& db, const QString& text, const QStringList& typeCodes);
// The codes of a descendant list (",'a','b'") and the node's own code.
QStringList typeCodes(const QString& descendants, const QString& own);

// Text import: the raw text with every separator made a line break ("" or
// "\n" leaves it as loaded).
QString splitNumbers(const QString& raw, const QString& separator);
// Spreadsheet import: column `column` (from 1) of the sheet from row 1 down
// to its first empty cell, one line each; an empty list for column 0.
QString sheetColumn(const Spreadsheet::Sheet& sheet, int column);

// The gateway password change.
struct PasswordChange {
    enum class Focus { None, Old, New };
    QString message;
    Focus focus = Focus::None;
    bool close = false;   // the dialog closes (the gateway was asked)
    bool stored = false;  // the new password is in SMS_SYS and the session
};
PasswordChange changePassword(DbConnection& db, const QString& oldPassword, const QString& newPassword,
                              const QString& confirm);

}  // namespace SmsCentre
