/*
 * Imitates an SMS service with two files in one folder: accounts.ini holds accounts, balances and
 * forbidden words, and outbox.txt collects the messages sent. SkInit must succeed first, since it
 * sets account_, and the query, check, send and password calls answer with a not-logged-in code
 * while that is empty. The ini file is opened anew in each call, so balances and words changed on
 * the service side count from the next call on. Methods that touch the files or account_ hold
 * mutex_, which is not recursive, so they must not call one another; the two path helpers take no
 * lock and can be used inside.
 */
#include "SmsGateway.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The static inside the function is built on first use, so the order in which source files
// initialise does not matter.
std::shared_ptr<ISmsGateway>& globalGateway()
{
    static std::shared_ptr<ISmsGateway> g;
    return g;
}

// SHA-256 over salt followed by password in UTF-8, as 64 hex digits. Changing the order, encoding
// or digest would make the stored PassHash entries stop matching.
QString hashPassword(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

LocalSmsGateway::LocalSmsGateway(const QString& folder)
    : folder_(folder.isEmpty() ? AppPaths::file(QStringLiteral("SMSGateway")) : folder)
{
    // Missing parent folders are created too; an existing folder is left as it is.
    QDir().mkpath(folder_);
}

QString LocalSmsGateway::accountsPath() const { return folder_ + QStringLiteral("/accounts.ini"); }
QString LocalSmsGateway::outboxPath() const { return folder_ + QStringLiteral("/outbox.txt"); }

// An account name already in use gets a new salt, password hash and balance.
void LocalSmsGateway::createAccount(const QString& account, const QString& password, long long balance)
{
    QMutexLocker lock(&mutex_);
    IniFile ini(accountsPath());
    // Salt and hash are only useful as a pair, so they go out together in the one save() below.
    ini.setAutoSave(false);
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    ini.WriteString(account, QStringLiteral("Salt"), salt);
    ini.WriteString(account, QStringLiteral("PassHash"), hashPassword(salt, password));
    ini.WriteString(account, QStringLiteral("Balance"), QString::number(balance));
    ini.save();
}

void LocalSmsGateway::setBalance(const QString& account, long long balance)
{
    QMutexLocker lock(&mutex_);
    IniFile ini(accountsPath());
    ini.WriteString(account, QStringLiteral("Balance"), QString::number(balance));
}

void LocalSmsGateway::addForbiddenWord(const QString& word)
{
    QMutexLocker lock(&mutex_);
    IniFile ini(accountsPath());
    // The words are one entry joined by '|': "a|b" plus "c" is stored as "a|b|c". A word that
    // itself contains '|' is read back as two words.
    const QStringList words = ini.ReadString(QStringLiteral("#Filter"), QStringLiteral("Words")).split(
        QLatin1Char('|'), Qt::SkipEmptyParts);
    ini.WriteString(QStringLiteral("#Filter"), QStringLiteral("Words"), (words + QStringList{word}).join(QLatin1Char('|')));
}

int LocalSmsGateway::SkInit(const QString& servers, const QString& account, const QString& password)
{
    QMutexLocker lock(&mutex_);
    // Logging out first means that a failed login leaves nobody logged in, even if an earlier one
    // had succeeded.
    account_.clear();
    if (servers.trimmed().isEmpty()) return SmsCode::NetworkError;
    IniFile ini(accountsPath());
    // "#Filter" is a section of the same ini file, so names starting with '#' are refused;
    // otherwise the word list could be addressed as an account.
    if (account.isEmpty() || account.startsWith(QLatin1Char('#')) || !ini.SectionExists(account)) return SmsCode::NoAccount;
    const QString salt = ini.ReadString(account, QStringLiteral("Salt"));
    if (hashPassword(salt, password) != ini.ReadString(account, QStringLiteral("PassHash"))) return SmsCode::WrongPassword;
    account_ = account;
    return SmsCode::Ok;
}

int LocalSmsGateway::SkQueryAccu(long long& balance)
{
    QMutexLocker lock(&mutex_);
    if (account_.isEmpty()) return SmsCode::NotLoggedIn;
    // Text that is not a number reads as 0.
    balance = IniFile(accountsPath()).ReadString(account_, QStringLiteral("Balance")).toLongLong();
    return SmsCode::Ok;
}

int LocalSmsGateway::SkCheckContent(const QString& content, QString& message)
{
    QMutexLocker lock(&mutex_);
    message.clear();
    // This call reports a missing login as 10054, not -10054, and Get_Str compares with exactly
    // this value.
    if (account_.isEmpty()) return SmsCode::NotLoggedInCheck;
    if (content.trimmed().isEmpty()) {
        message = QStringLiteral("短信内容为空");
        return SmsCode::Empty;
    }
    const QStringList words = IniFile(accountsPath()).ReadString(QStringLiteral("#Filter"), QStringLiteral("Words"))
                                  .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        // A plain, case-sensitive substring search; the first hit in list order is the one
        // reported.
        if (content.contains(w)) {
            message = QStringLiteral("短信内容含有禁用词语：") + w;
            return SmsCode::BadContent;
        }
    }
    return SmsCode::Ok;
}

// Sends to the well-formed numbers and charges only for those; the others come back in `failed`.
// On an error return `failed` stays empty and the balance is untouched.
int LocalSmsGateway::SkMultiSend(const QString& numbers, const QString& content, QString& failed)
{
    QMutexLocker lock(&mutex_);
    failed.clear();
    if (account_.isEmpty()) return SmsCode::NotLoggedIn;
    if (numbers.trimmed().isEmpty() || content.trimmed().isEmpty()) return SmsCode::Empty;
    // Eleven digits starting with 1; a number with a country prefix or dashes counts as bad.
    static const QRegularExpression mobile(QStringLiteral("^1\\d{10}$"));
    QStringList good, bad;
    for (const QString& n : numbers.split(QRegularExpression(QStringLiteral("[,;，；\\s]+")), Qt::SkipEmptyParts))
        (mobile.match(n).hasMatch() ? good : bad) << n;
    // A message is charged per 70 characters (the gateway's rule).
    const int parts = int((content.size() + 69) / 70);
    // 71 characters make (71 + 69) / 70 = 2 parts, so three good numbers cost 10 × 2 × 3 = 60.
    // With no good number the cost is 0.
    const long long cost = kMessageCost * parts * good.size();
    IniFile ini(accountsPath());
    const long long balance = ini.ReadString(account_, QStringLiteral("Balance")).toLongLong();
    if (cost > balance) return SmsCode::NoBalance;
    if (!good.isEmpty()) {
        // The outbox is opened before the balance is reduced, so a file that cannot be opened
        // costs nothing.
        QFile out(outboxPath());
        if (!out.open(QIODevice::Append)) return SmsCode::NetworkError;
        QString text = content;
        // One outbox line is one message, with tabs between time, number and text, so line breaks
        // in the text become spaces.
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        for (const QString& n : good) out.write((stamp + QLatin1Char('\t') + n + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
        ini.WriteString(account_, QStringLiteral("Balance"), QString::number(balance - cost));
    }
    // Even when every number was bad the result is Ok; callers have to look at `failed`.
    failed = bad.join(QLatin1Char(','));
    return SmsCode::Ok;
}

int LocalSmsGateway::SkModifyPwd(const QString& oldPassword, const QString& newPassword)
{
    QMutexLocker lock(&mutex_);
    if (account_.isEmpty()) return SmsCode::NotLoggedIn;
    IniFile ini(accountsPath());
    ini.setAutoSave(false);
    if (hashPassword(ini.ReadString(account_, QStringLiteral("Salt")), oldPassword) !=
        ini.ReadString(account_, QStringLiteral("PassHash")))
        return SmsCode::WrongPassword;
    // A new password gets a new salt, and both are saved together: a salt stored without its
    // matching hash would lock the account out. The login itself stays in force.
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    ini.WriteString(account_, QStringLiteral("Salt"), salt);
    ini.WriteString(account_, QStringLiteral("PassHash"), hashPassword(salt, newPassword));
    ini.save();
    return SmsCode::Ok;
}

ISmsGateway& smsGateway()
{
    auto& g = globalGateway();
    // Created on first use, and again after setSmsGateway was given a null pointer. The returned
    // reference is good only until another gateway is installed, so fetch it for each call.
    if (!g) g = std::make_shared<LocalSmsGateway>();
    return *g;
}

void setSmsGateway(std::shared_ptr<ISmsGateway> gateway) { globalGateway() = std::move(gateway); }
