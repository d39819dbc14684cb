/*
 * Routes transactions and statements either to the local Connection or, when that is null, to a
 * remote client, and throws when there is neither. Local texts are split into batches at GO lines;
 * remote ones are sent as plain text, with a query's parameters written in as literals first.
 * SaveTransaction wraps begin, commit and rollback so that a save left early is undone.
 */
#include "RmoHelper.h"

#include <QRegularExpression>

namespace {
TRmoHelper* g_helper = nullptr;
TRmoHelper::ClientFactory& factory()
{
    // Local to the function, so it is constructed at first use, even when another module sets the
    // factory during static initialization.
    static TRmoHelper::ClientFactory f;
    return f;
}
}  // namespace

TRmoHelper* RmoHelper() { return g_helper; }
void setRmoHelper(TRmoHelper* helper) { g_helper = helper; }

TRmoHelper::TRmoHelper(int port)
{
    // A client is made only for a positive port, so a missing factory is an error only then.
    if (port > 0) {
        if (!factory()) throw DbError(QStringLiteral("远程数据客户端不可用"));
        client_ = factory()(QStringLiteral("127.0.0.1"), port);
    }
}

TRmoHelper::~TRmoHelper() = default;

void TRmoHelper::setClientFactory(ClientFactory f) { factory() = std::move(f); }

IRmoClient& TRmoHelper::remote() const
{
    if (!client_) throw DbError(QStringLiteral("没有数据库连接"));
    return *client_;
}

int TRmoHelper::BeginTrans()
{
    if (Connection) {
        Connection->begin();
        return 1;
    }
    return remote().RemoteBeginTrans();
}

void TRmoHelper::CommitTrans()
{
    if (Connection) Connection->commit();
    else remote().RemoteCommitTrans();
}

void TRmoHelper::RollbackTrans()
{
    if (Connection) Connection->rollback();
    else remote().RemoteRollbackTrans();
}

bool TRmoHelper::InTransaction() const { return Connection && Connection->inTransaction(); }

void TRmoHelper::OpenSQL(TMyADOQuery& query, const QString& sql)
{
    if (!Connection) {
        remote().RemoteOpen(query, sql);
        return;
    }
    query.ResetQuery();
    query.Connection = Connection;
    RunSqlBatches(query, sql, 'O');
}

int TRmoHelper::ExecSQL(const QString& sql)
{
    if (!Connection) return remote().RemoteExecSQL(sql);
    TMyADOQuery tmp(Connection);
    RunSqlBatches(tmp, sql, 'E');
    // A fixed number, not a count of affected rows; the local branch of Exec returns the same one.
    return 9999;
}

TMyADOQuery& TRmoHelper::Open(TMyADOQuery& query, const QString& sql)
{
    if (!sql.isEmpty()) {
        OpenSQL(query, sql);
        return query;
    }
    if (Connection) {
        // NetChain is off only during the call and is restored on both paths, so an exception does
        // not lose the caller's setting.
        const bool net = query.NetChain;
        query.NetChain = false;
        query.ResetQuery();
        query.Connection = Connection;
        try {
            query.OpenQuery();
        } catch (...) {
            query.NetChain = net;
            throw;
        }
        query.NetChain = net;
        return query;
    }
    OpenSQL(query, InlineSqlParams(query));
    return query;
}

int TRmoHelper::Exec(TMyADOQuery& query)
{
    if (Connection) {
        const bool net = query.NetChain;
        query.NetChain = false;
        query.Connection = Connection;
        try {
            query.ExecQuery();
        } catch (...) {
            query.NetChain = net;
            throw;
        }
        query.NetChain = net;
        return 9999;
    }
    // Changes the query's own SQL lines, so the caller's query keeps the replaced text afterwards.
    for (auto& line : query.SQL) line.replace(QStringLiteral("error:"), QStringLiteral("|"));
    return ExecSQL(InlineSqlParams(query));
}

bool TRmoHelper::Register(const QString& host, int port)
{
    if (Connection) return false;
    return remote().RemoteRegister(host, port);
}

QString ReplaceTextNoCase(const QString& search, const QString& replacement, const QString& source)
{
    // An empty search would match at each position without moving i forward, and the loop would
    // not end.
    if (search.isEmpty()) return source;
    QString out;
    out.reserve(source.size());
    qsizetype i = 0;
    while (i < source.size()) {
        if (i + search.size() <= source.size() &&
            QStringView(source).mid(i, search.size()).compare(search, Qt::CaseInsensitive) == 0) {
            out += replacement;
            i += search.size();
        } else {
            out += source[i++];
        }
    }
    return out;
}

void RunSqlBatches(TMyADOQuery& query, const QString& sql, char mode)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& l : sql.split(lineBreak)) {
        // Blank after trimming spaces and control characters: dropped.
        bool blank = true;
        for (QChar c : l)
            if (c.unicode() > 32) { blank = false; break; }
        if (!blank) lines << l;
    }
    QString batch;
    auto runBatch = [&](bool open) {
        // The same query serves each batch, so it is reset before the next text is set.
        query.ResetQuery();
        query.setText(batch);
        if (open) query.OpenQuery();
        else query.ExecQuery();
        batch.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().toUpper() == QLatin1String("GO")) {
            // A GO on the last line still lets mode 'O' open the batch before it: for "a, GO, b,
            // GO" a is executed and b is opened. Consecutive GO lines find an empty batch and run
            // nothing.
            if (!batch.isEmpty()) runBatch(mode == 'O' && i == lines.size() - 1);
            continue;
        }
        batch = (batch + QLatin1Char(' ') + lines[i]).trimmed();
    }
    if (!batch.isEmpty()) runBatch(mode == 'O');
}

QString SqlLiteral(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return QStringLiteral(" null ");
    case Value::Type::Int:
        // True is written as -1, not 1.
        if (v.isBoolean()) return v.toInt() ? QStringLiteral("-1") : QStringLiteral("0");
        return QString::number(v.toInt());
    case Value::Type::Money: return v.toMoney().toString();
    case Value::Type::Real: return QString::number(v.toDouble(), 'g', 15);
    case Value::Type::Blob: return v.toString();
    case Value::Type::Text: break;
    }
    QString t = v.toString();
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString InlineSqlParams(const TMyADOQuery& query)
{
    const QString sql = query.text();
    auto& q = const_cast<TMyADOQuery&>(query);
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // Quoted literals are copied as they stand.
            qsizetype j = i + 1;
            while (j < n && sql[j] != QLatin1Char('\'')) ++j;
            // An unclosed quote copies the rest of the text. A doubled quote inside a literal
            // reads as two literals side by side and comes out unchanged, so a colon within quotes
            // is not taken for a parameter.
            out += QStringView(sql).mid(i, qMin(j, n - 1) - i + 1);
            i = qMin(j, n - 1);
            continue;
        }
        if (c != QLatin1Char(':')) {
            out += c;
            continue;
        }
        if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {  // "::" is one literal colon
            out += QLatin1Char(':');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        static const QString stops = QStringLiteral("\n\r %),;");
        while (j < n && !stops.contains(sql[j])) ++j;
        const QString name = sql.mid(i + 1, j - i - 1);
        // Steps back by one so that the loop's ++i lands on the stop character, which is then
        // copied: in "(:a,:b)" the comma and the bracket survive.
        i = j - 1;
        if (name.isEmpty()) {
            out += c;
            continue;
        }
        const Value* v = nullptr;
        try {
            v = &q.ParamByName(name);
        } catch (const std::exception&) {
            continue;  // unknown parameter: nothing in its place
        }
        out += SqlLiteral(*v);
    }
    return out;
}

SaveTransaction::~SaveTransaction()
{
    if (done_) return;
    // A destructor that throws while another exception is unwinding would end the program, so a
    // failed rollback is swallowed.
    try {
        helper_.RollbackTrans();
    } catch (...) {
        // The connection may already have ended the transaction itself.
    }
}

void SaveTransaction::commit()
{
    helper_.CommitTrans();
    // Set only once CommitTrans has returned, so a commit that throws is still rolled back by the
    // destructor.
    done_ = true;
}

QString exceptionText(std::exception_ptr e)
{
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
    // Reached only for a null pointer, which gives an empty text.
    return QString();
}
