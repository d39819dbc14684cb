#pragma once
// The SMS gateway as the program calls it, with the gateway's result codes.
// The internet gateway library is not available on this platform; the
// local gateway below behaves as the service does: it keeps accounts,
// balances and an outbox in files of the program folder (SMSGateway/).

#include <QMutex>
#include <QString>
#include <memory>

namespace SmsCode {
constexpr int Ok = 0;
constexpr int DataError = 7001;
constexpr int NoAccount = 7010;
constexpr int WrongPassword = 7011;
constexpr int NoBalance = 7020;
constexpr int BadContent = 7035;
constexpr int Rejected = 7061;
constexpr int NotLoggedIn = -10054;
constexpr int NotLoggedInCheck = 10054;  // the content check's form of it
constexpr int BadFormat = -3;
constexpr int Empty = -2;
constexpr int NetworkError = -1;
}  // namespace SmsCode

class ISmsGateway {
public:
    virtual ~ISmsGateway() = default;
    // servers: "address:port" entries separated by ';'.
    virtual int SkInit(const QString& servers, const QString& account, const QString& password) = 0;
    // The balance; its tenth is the number of messages left.
    virtual int SkQueryAccu(long long& balance) = 0;
    // 0 when the text is acceptable; otherwise the reason in `message`.
    virtual int SkCheckContent(const QString& content, QString& message) = 0;
    // numbers separated by ',' or ';'. `failed` lists the numbers that could
    // not be sent to.
    virtual int SkMultiSend(const QString& numbers, const QString& content, QString& failed) = 0;
    virtual int SkModifyPwd(const QString& oldPassword, const QString& newPassword) = 0;
};

class LocalSmsGateway : public ISmsGateway {
public:
    // The gateway's files live in `folder` (default: the program folder's SMSGateway/).
    explicit LocalSmsGateway(const QString& folder = QString());

    int SkInit(const QString& servers, const QString& account, const QString& password) override;
    int SkQueryAccu(long long& balance) override;
    int SkCheckContent(const QString& content, QString& message) override;
    int SkMultiSend(const QString& numbers, const QString& content, QString& failed) override;
    int SkModifyPwd(const QString& oldPassword, const QString& newPassword) override;

    // Service side: open an account (password kept only as a salted hash),
    // set its balance, and forbid words in message texts.
    void createAccount(const QString& account, const QString& password, long long balance);
    void setBalance(const QString& account, long long balance);
    void addForbiddenWord(const QString& word);
    QString outboxPath() const;
    // Cost of one message in balance units.
    static constexpr long long kMessageCost = 10;

private:
    QString accountsPath() const;
    QString folder_;
    QString account_;  // logged-in account, empty when none
    QMutex mutex_;
};

// The gateway the program uses (a LocalSmsGateway on the program folder
// unless another one was installed).
ISmsGateway& smsGateway();
void setSmsGateway(std::shared_ptr<ISmsGateway> gateway);
