#pragma once
// The remote data client: statements go to a data service over TCP as
// texts, result sets come back as packed record-set files, transactions are
// begun and ended by command codes. The program never switches it on; the
// transaction helper's remote route uses it once registerRmoClient() ran.
//
// Wire format: 32-bit big-endian integers; a text is a byte count and that
// many GBK bytes; a block is a byte count and the bytes of a packed stream.
// Every size the peer announces is checked against a limit before anything
// is read or allocated. One exchange at a time uses the socket (a mutex
// around every exchange, the reconnect thread included).

#include "db/RmoHelper.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

class TcpLink;

namespace RmoCode {
constexpr int Open1 = 1, Open2 = 8290, Accepted = 1001;
constexpr int Login = 666, Adapters = 777, ClientText = 778, Alive = 4;
constexpr int Exec = 1, Select = 2, Blob = 6, Register = 888;
constexpr int Begin = 9800, Commit = 9801, Rollback = 9802;
constexpr int SelectOk = 9999, ExecError = -1;
}  // namespace RmoCode

class RmoProtocolError : public DbError {
public:
    using DbError::DbError;
};

class TSocketClient {
public:
    TSocketClient();
    virtual ~TSocketClient();

    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = 0;

    // Limits of what the peer may announce.
    static constexpr qint32 kMaxText = 16 * 1024 * 1024;
    static constexpr qint32 kMaxBlock = 256 * 1024 * 1024;
    int timeoutMs = 30000;

    bool ConnectTo(const QString& host, quint16 port);
    bool connected() const;
    void close();
    // These assume the caller holds the exchange lock.
    bool SendInteger(qint32 v);
    bool SendStream(const QByteArray& bytes);
    bool SendText(const QString& text);
    // -1 when four bytes do not arrive.
    qint32 ReadInteger();
    QString ReadText();
    // A packed block, unpacked; throws RmoProtocolError on an oversized or
    // broken block.
    QByteArray ReceiveBlock();
    bool IsAlive();
    // Hands the connected socket over (to a client of another thread).
    std::unique_ptr<TcpLink> takeSocket();

protected:
    std::recursive_mutex io_;  // one exchange at a time
    std::unique_ptr<TcpLink> socket_;

private:
    QByteArray readExactly(qint64 n);
    bool writeAll(const QByteArray& b);
};

class TRmoClient : public TSocketClient, public IRmoClient {
public:
    explicit TRmoClient(const QString& host = QStringLiteral("127.0.0.1"), int port = 0);
    ~TRmoClient() override;

    QString UserName, Password, AdapterList, ClientText, RegisterReply;
    int RequestCount = 0;
    std::atomic<bool> Connected{false};  // after an accepted opening; cleared by a failed probe
    bool AutoHook = true;

    // Opens the connection; the login and identification texts are sent
    // only after the service answered the opening with 1001, and the client
    // counts as connected only then (a refused opening closes the socket).
    bool RemoteConnect(const QString& host, int port);
    bool RemoteRegister(const QString& host, int port) override;
    int RemoteExecSQL(const QString& sql) override;
    void RemoteOpen(TMyADOQuery& query, const QString& sql) override;
    ResultSet RemoteSelect(const QString& sql);
    // Sends command 6: an update that sets one blob field to :Pbob, then
    // the packed content.
    void RemoteWriteBlob(const QString& updateSql, const QByteArray& content);
    int RemoteBeginTrans() override;
    void RemoteCommitTrans() override;
    void RemoteRollbackTrans() override;

    // The table a select reads (lower case); shows "无法自动提交，请先执行select"
    // or "SQL语句错误！" and abandons the operation otherwise (also when the
    // name is not a plain identifier).
    static QString TableOfSelect(const QString& sql);
    static QString TableOfSelect(const TMyADOQuery& query) { return TableOfSelect(query.text()); }

    // Write-back of a loaded result set: its posts become an update or an
    // insert, its deletes a delete, sent with RemoteExecSQL. The key is the
    // field "ID" or else the last read-only field; values are literals
    // (numbers bare, texts quoted with inner quotes doubled).
    void HookDataSet(TMyADOQuery& query);
    void RemotePostRecord(TMyADOQuery& query);
    void RemoteDeleteRecord(TMyADOQuery& query);
    // Empty when the result set has no key.
    static QString KeyField(const TMyADOQuery& query);
    // Hardware addresses of the machine's PCI network adapters.
    static QString AdapterAddresses();

    // Probe; after a failed one a single reconnect runs in the background.
    void KeepAliveTimer();
    // True while a reconnect thread runs.
    bool reconnecting() const { return reconnecting_; }

private:
    bool checkReply();
    int sendCode(int code);
    bool handshake(TSocketClient& on);
    QString fieldLiteral(const Column& c, const Value& v) const;
    std::unique_ptr<TMyADOQuery> keyQuery_;  // reads the key of an inserted row
    QTimer keepAlive_;
    std::atomic<bool> reconnecting_{false};
};

// Installs the client factory of the transaction helper's remote route.
void registerRmoClient();
