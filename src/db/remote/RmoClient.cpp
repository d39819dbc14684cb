/*
 * Talks to the remote data service over one TCP link and posts edited records back to it.
 * TSocketClient frames integers, GBK texts and packed blocks; TRmoClient builds requests from a
 * code and a text and reads the replies. io_ is held from sending a request to the end of its
 * reply, so that a ping or a reconnect on another thread cannot fall in between. RemoteConnect
 * comes first; after it, hooked queries turn their posts and deletes into SQL sent through
 * RemoteExecSQL.
 */
#include "RmoClient.h"

#include "core/Gbk.h"
#include "core/StreamPack.h"
#include "core/TcpLink.h"
#include "RecordSetFile.h"

#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <thread>

TSocketClient::TSocketClient() = default;

TSocketClient::~TSocketClient() { close(); }

// On failure socket_ is left null, which makes the sends return false and ReadInteger return -1
// instead of using a dead link.
bool TSocketClient::ConnectTo(const QString& host, quint16 port)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    Host = host;
    Port = port;
    socket_ = TcpLinks::make();
    if (!socket_ || !socket_->connectTo(host, port, timeoutMs)) {
        socket_.reset();
        return false;
    }
    return true;
}

bool TSocketClient::connected() const
{
    return socket_ && socket_->isConnected();
}

void TSocketClient::close()
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    if (socket_) socket_->abort();
    socket_.reset();
}

bool TSocketClient::writeAll(const QByteArray& b)
{
    if (!connected()) return false;
    return socket_->writeAll(b, timeoutMs);
}

bool TSocketClient::SendInteger(qint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return writeAll(QByteArray(b, 4));
}

bool TSocketClient::SendStream(const QByteArray& bytes)
{
    return SendInteger(qint32(bytes.size())) && writeAll(bytes);
}

// The length sent counts GBK bytes, not characters: a Chinese character takes two.
bool TSocketClient::SendText(const QString& text) { return SendStream(Gbk::encode(text)); }

// Returns fewer than n bytes when the link closes or stays silent for timeoutMs, so callers must
// compare the size. The timeout restarts with each arrival: a slow but steady reply may take
// longer in all.
QByteArray TSocketClient::readExactly(qint64 n)
{
    QByteArray out;
    while (out.size() < n) {
        // Bytes that arrived before the other side closed are still handed out.
        if (!connected() && (!socket_ || socket_->bytesAvailable() == 0)) break;
        if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(timeoutMs)) break;
        // Grows with what arrives, never ahead of it.
        out += socket_->read(n - out.size());
    }
    return out;
}

// -1 stands for no answer, whether the link is missing, closed or silent; a -1 sent by the service
// looks the same.
qint32 TSocketClient::ReadInteger()
{
    if (!socket_) return -1;
    const QByteArray b = readExactly(4);
    if (b.size() != 4) return -1;
    return qFromBigEndian<qint32>(b.constData());
}

QString TSocketClient::ReadText()
{
    const qint32 n = ReadInteger();
    if (n < 0 || n > kMaxText) throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
    const QByteArray b = readExactly(n);
    if (b.size() != n) throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
    return Gbk::decode(b);
}

QByteArray TSocketClient::ReceiveBlock()
{
    const qint32 n = ReadInteger();
    if (n < 0 || n > kMaxBlock) {
        // The rest of the reply cannot be trusted: drop the connection.
        if (socket_) socket_->abort();
        throw RmoProtocolError(QStringLiteral("数据服务的回复过大或格式错误"));
    }
    QByteArray b = readExactly(n);
    if (b.size() != n) throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
    try {
        UnpackStream(b);
    } catch (const PackError& e) {
        throw RmoProtocolError(QString::fromUtf8(e.what()));
    }
    return b;
}

// The caller becomes the owner and this object is left without a link, so its destructor's close()
// does not abort the one given away.
std::unique_ptr<TcpLink> TSocketClient::takeSocket()
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    return std::move(socket_);
}

bool TSocketClient::IsAlive()
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    return SendInteger(RmoCode::Alive);
}

TRmoClient::TRmoClient(const QString& host, int port)
{
    Host = host;
    Port = quint16(port > 0 ? port : 0);
    keepAlive_.setInterval(3000);
    QObject::connect(&keepAlive_, &QTimer::timeout, [this] { KeepAliveTimer(); });
}

TRmoClient::~TRmoClient()
{
    keepAlive_.stop();
    // A running reconnect holds a pointer to us: wait for it.
    while (reconnecting_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Works on the link it is given but takes login, adapters and client text from this object, so
// that RemoteConnect and the reconnect thread with its fresh link can share it. Empty items are
// skipped.
bool TRmoClient::handshake(TSocketClient& on)
{
    if (!on.SendInteger(RmoCode::Open1) || !on.SendInteger(RmoCode::Open2)) return false;
    // The login and the identification go only to a service that accepted
    // the opening.
    if (on.ReadInteger() != RmoCode::Accepted) return false;
    if (!UserName.isEmpty() &&
        (!on.SendInteger(RmoCode::Login) || !on.SendText(UserName + QStringLiteral("||") + Password)))
        return false;
    if (!AdapterList.isEmpty() && (!on.SendInteger(RmoCode::Adapters) || !on.SendText(AdapterList))) return false;
    if (!ClientText.isEmpty() && (!on.SendInteger(RmoCode::ClientText) || !on.SendText(ClientText))) return false;
    return true;
}

// A negative port keeps the present one. When already connected the link stays as it is, and the
// newly stored address is used by the next reconnect.
bool TRmoClient::RemoteConnect(const QString& host, int port)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    Host = host;
    if (port >= 0) Port = quint16(port);
    if (connected()) return true;
    Connected = false;
    if (!ConnectTo(Host, Port)) return false;
    if (!handshake(*this)) {
        // A refused opening leaves no half-open connection behind.
        close();
        return false;
    }
    Connected = true;
    // A QTimer can only be started from its own thread; a connect made on another thread does not
    // start the ping.
    if (QThread::currentThread() == keepAlive_.thread()) keepAlive_.start();
    return true;
}

// The answer is kept in RegisterReply, where the text ACCESS switches fieldLiteral to its # form
// for dates.
bool TRmoClient::RemoteRegister(const QString& host, int port)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    const bool ok = RemoteConnect(host, port < 0 ? Port : port);
    if (connected()) {
        SendInteger(RmoCode::Register);
        RegisterReply = ReadText();
    }
    return ok;
}

int TRmoClient::RemoteExecSQL(const QString& sql)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    if (!SendInteger(RmoCode::Exec) || !SendText(sql)) throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
    // ExecError is followed by a message text; any other number is returned as the result. If the
    // message cannot be read, the general network text takes its place in the DbError.
    const qint32 r = ReadInteger();
    if (r == RmoCode::ExecError) {
        QString msg;
        try {
            msg = ReadText();
        } catch (const RmoProtocolError&) {
        }
        throw DbError(msg.isEmpty() ? QStringLiteral("网络出现问题，请稍后再试！") : msg);
    }
    return r;
}

bool TRmoClient::checkReply()
{
    const qint32 r = ReadInteger();
    if (r == RmoCode::SelectOk) return true;
    QString msg;
    // After -1 no code arrived, and asking for a message could just wait out another timeout.
    if (r != -1) {
        try {
            msg = ReadText();
        } catch (const RmoProtocolError&) {
        }
    }
    throw DbError(msg.isEmpty() ? QStringLiteral("网络出现问题，请稍后再试！") : msg);
}

ResultSet TRmoClient::RemoteSelect(const QString& sql)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    ++RequestCount;
    if (!SendInteger(RmoCode::Select) || !SendText(sql)) throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
    checkReply();
    const QByteArray file = ReceiveBlock();
    try {
        return RecordSetFile::load(file);
    } catch (const std::runtime_error& e) {
        throw RmoProtocolError(QString::fromUtf8(e.what()));
    }
}

void TRmoClient::RemoteOpen(TMyADOQuery& query, const QString& sql)
{
    QString text = sql;
    if (text.isEmpty()) text = InlineSqlParams(query);
    else query.setText(sql);
    query.setResult(std::make_shared<ResultSet>(RemoteSelect(text)));
    if (AutoHook) HookDataSet(query);
}

// The hooks keep a pointer to this client, so it must outlive any query that may still post or
// delete.
void TRmoClient::HookDataSet(TMyADOQuery& query)
{
    query.BeforePost = [this](TMyADOQuery& q) { RemotePostRecord(q); };
    query.BeforeDelete = [this](TMyADOQuery& q) { RemoteDeleteRecord(q); };
}

namespace {

// When query.Tag has this value RemotePostRecord clears it and returns without sending, so no
// other use of Tag may take it.
const int kKeyMark = 999;

bool isBlobField(const Column& c, const Value& v)
{
    return c.declType.contains(QLatin1String("BLOB")) || v.type() == Value::Type::Blob;
}

// The key's value in a where-clause: a number bare, anything else quoted.
QString keyLiteral(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return QStringLiteral("NULL");
    case Value::Type::Int:
    case Value::Type::Money:
    case Value::Type::Real: return SqlLiteral(v);
    default: return SqlLiteral(Value(v.toString()));
    }
}

QString whereKey(const QString& key, const Value& v)
{
    return QStringLiteral(" where %1=%2").arg(key, keyLiteral(v));
}

[[noreturn]] void noKey()
{
    throw DbError(QStringLiteral("数据集没有关键字段，无法自动提交"));
}

}  // namespace

QString TRmoClient::fieldLiteral(const Column& c, const Value& v) const
{
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.type() == Value::Type::Text && RegisterReply == QLatin1String("ACCESS") &&
        (c.declType.contains(QLatin1String("DATE")) || c.declType.contains(QLatin1String("TIME")))) {
        // Only a well-formed date goes between "#"; anything else stays quoted.
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$"));
        if (date.match(v.toString()).hasMatch()) return QLatin1Char('#') + v.toString() + QLatin1Char('#');
    }
    return SqlLiteral(v);
}

// An ID column wins; otherwise the scan from the end takes the last read-only column: with Code
// and Seq read-only in that order, Seq is the key. Empty when neither exists.
QString TRmoClient::KeyField(const TMyADOQuery& query)
{
    const ResultSetPtr& rs = query.result();
    if (!rs) return QString();
    const int id = rs->indexOf(QStringLiteral("ID"));
    if (id >= 0) return rs->column(id).name;
    for (int i = rs->columnCount() - 1; i >= 0; --i)
        if (rs->column(i).readOnly) return rs->column(i).name;
    return QString();
}

void TRmoClient::RemoteDeleteRecord(TMyADOQuery& query)
{
    const QString table = TableOfSelect(query);
    const QString key = KeyField(query);
    if (key.isEmpty()) noKey();
    RemoteExecSQL(QStringLiteral("delete from ") + table + whereKey(key, query.FieldByName(key)));
}

// Non-blob fields go out in one insert or update; blobs follow as one update each, located by the
// key. For an inserted record with blobs the key is therefore first fetched from the service and
// written into the record. States other than Insert and Edit send nothing.
void TRmoClient::RemotePostRecord(TMyADOQuery& query)
{
    if (query.Tag == kKeyMark) {
        query.Tag = 0;
        return;
    }
    const bool inserting = query.state() == TMyADOQuery::State::Insert;
    if (!inserting && query.state() != TMyADOQuery::State::Edit) return;
    const QString table = TableOfSelect(query);
    const QString key = KeyField(query);
    const ResultSet& rs = *query.result();

    QStringList names, values, blobs;
    for (int i = 0; i < rs.columnCount(); ++i) {
        const Column& c = rs.column(i);
        const Value& v = query.Fields(i);
        if (isBlobField(c, v)) {
            blobs << c.name;
            continue;
        }
        // Left out of both statements: an update names the key in its where-clause, and an insert
        // fetches it afterwards if blobs need it.
        if (!key.isEmpty() && c.name.compare(key, Qt::CaseInsensitive) == 0) continue;
        names << c.name;
        values << fieldLiteral(c, v);
    }
    // Nothing is sent that could not be finished.
    if (key.isEmpty() && (!inserting || !blobs.isEmpty())) noKey();

    QString sql;
    if (inserting) {
        sql = QStringLiteral("insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(',')) +
              QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i) sets << names[i] + QLatin1Char('=') + values[i];
        // The old value is used because the row at the service still carries the key it had before
        // the edit.
        sql = QStringLiteral("Update ") + table + QStringLiteral(" Set ") + sets.join(QLatin1Char(',')) +
              whereKey(key, query.OldValue(key));
    }
    RemoteExecSQL(sql);
    if (blobs.isEmpty()) return;

    Value keyValue = inserting ? Value() : query.OldValue(key);
    if (inserting) {
        if (!keyQuery_) keyQuery_ = std::make_unique<TMyADOQuery>();
        RemoteOpen(*keyQuery_, QStringLiteral("select max(%1) as myid from %2").arg(key, table));
        keyValue = Value(keyQuery_->IsEmpty() ? int64_t(0) : keyQuery_->FieldByName(QStringLiteral("myid")).toInt());
        // The key is written into the record under the mark, which keeps a
        // post that this might cause from being sent again; it ends with this
        // post, so the next edit of the record reaches the service.
        query.Tag = kKeyMark;
        // The key may be the read-only column that KeyField chose, so the flag is lifted for the
        // write and then put back as it was.
        const bool readOnly = query.FieldReadOnly(key);
        query.setFieldReadOnly(key, false);
        query.setFieldValue(key, keyValue);
        query.setFieldReadOnly(key, readOnly);
        query.Tag = 0;
    }
    // For key ID 7 and blob field pic the statement ends in "set pic=:Pbob where ID=7"; the
    // content travels apart from the SQL and needs no quoting.
    for (const QString& b : blobs)
        RemoteWriteBlob(QStringLiteral("update ") + table + QStringLiteral(" set ") + b + QStringLiteral("=:Pbob") +
                            whereKey(key, keyValue),
                        query.FieldByName(b).toBlob());
}

void TRmoClient::RemoteWriteBlob(const QString& updateSql, const QByteArray& content)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    QByteArray packed = content;
    PackStream(packed);
    if (!SendInteger(RmoCode::Blob) || !SendText(updateSql) || !SendStream(packed))
        throw RmoProtocolError(QStringLiteral("网络出现问题，请稍后再试！"));
}

int TRmoClient::sendCode(int code)
{
    std::lock_guard<std::recursive_mutex> lock(io_);
    return SendInteger(code) ? 4 : 0;
}

int TRmoClient::RemoteBeginTrans() { return sendCode(RmoCode::Begin); }
void TRmoClient::RemoteCommitTrans() { sendCode(RmoCode::Commit); }
void TRmoClient::RemoteRollbackTrans() { sendCode(RmoCode::Rollback); }

// Takes the first table after from, in lower case: "select * from Goods,Unit" gives goods. The
// text is cut at single spaces, so from must stand between spaces with at least two pieces before
// it. The end has no return: the code relies on ShowInfoAndAbort not returning.
QString TRmoClient::TableOfSelect(const QString& sql)
{
    const QString s = sql.toLower();
    if (!s.contains(QStringLiteral("select"))) ShowInfoAndAbort(QStringLiteral("无法自动提交，请先执行select"));
    const QStringList pieces = s.split(QLatin1Char(' '));
    const int from = int(pieces.indexOf(QStringLiteral("from")));
    if (from < 2) ShowInfoAndAbort(QStringLiteral("SQL语句错误！"));
    for (int i = from + 1; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty()) continue;
        const QString t = pieces[i].section(QLatin1Char(','), 0, 0);
        // The name goes into generated statements: a plain identifier only.
        static const QRegularExpression ident(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
        if (!ident.match(t).hasMatch()) break;
        return t;
    }
    ShowInfoAndAbort(QStringLiteral("SQL语句错误！"));
}

QString TRmoClient::AdapterAddresses()
{
    return TcpLinks::ethernetAddresses();
}

// When the ping cannot be sent, a detached thread builds a new link while the timer is started
// again, so a failed attempt is repeated by a later tick. A request or ping made meanwhile waits
// on io_.
void TRmoClient::KeepAliveTimer()
{
    if (IsAlive()) return;
    Connected = false;
    keepAlive_.stop();
    bool expected = false;
    // Only one reconnect at a time.
    if (reconnecting_.compare_exchange_strong(expected, true)) {
        std::thread([this] {
            {
                std::lock_guard<std::recursive_mutex> lock(io_);
                // The socket is made, connected and used in this thread and
                // handed over whole; no request runs meanwhile.
                TSocketClient fresh;
                fresh.timeoutMs = timeoutMs;
                if (fresh.ConnectTo(Host, Port) && handshake(fresh)) {
                    std::unique_ptr<TcpLink> s = fresh.takeSocket();
                    // Moved by the thread it lives in, as Qt requires of its objects, and before
                    // it becomes visible as socket_.
                    s->moveToThread(keepAlive_.thread());
                    socket_ = std::move(s);
                    Connected = true;
                }
            }
            // Must stay the last use of this, after io_ is released: the destructor goes on as
            // soon as it reads false.
            reconnecting_ = false;
        }).detach();
    }
    keepAlive_.start();
}

// The factory returns an unconnected client; RemoteConnect opens the link.
void registerRmoClient()
{
    TRmoHelper::setClientFactory([](const QString& host, int port) -> std::unique_ptr<IRmoClient> {
        return std::make_unique<TRmoClient>(host, port);
    });
}
