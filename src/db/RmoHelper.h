#pragma once
// The transaction helper: begins, commits and rolls back the transactions of
// every save, and opens or executes statement texts run as batches split at
// "GO" lines. Local mode works on the data module's connection; the remote
// mode forwards to a remote data client (never switched on by the program).

#include "MyADOQuery.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

// What the remote route needs of a remote data client.
class IRmoClient {
public:
    virtual ~IRmoClient() = default;
    virtual int RemoteBeginTrans() = 0;
    virtual void RemoteCommitTrans() = 0;
    virtual void RemoteRollbackTrans() = 0;
    virtual void RemoteOpen(TMyADOQuery& query, const QString& sql) = 0;
    virtual int RemoteExecSQL(const QString& sql) = 0;
    virtual bool RemoteRegister(const QString& host, int port) = 0;
};

class TRmoHelper {
public:
    using ClientFactory = std::function<std::unique_ptr<IRmoClient>(const QString& host, int port)>;

    // Port 0 or less: local mode, Connection is assigned by the creator.
    explicit TRmoHelper(int port = 0);
    ~TRmoHelper();

    DbConnection* Connection = nullptr;
    IRmoClient* client() const { return client_.get(); }
    void setClient(std::unique_ptr<IRmoClient> c) { client_ = std::move(c); }
    // Set once by the remote data client's module.
    static void setClientFactory(ClientFactory f);

    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    void OpenSQL(TMyADOQuery& query, const QString& sql);
    int ExecSQL(const QString& sql);
    TMyADOQuery& Open(TMyADOQuery& query, const QString& sql);
    int Exec(TMyADOQuery& query);
    bool Register(const QString& host, int port);

    // True while the local connection has a transaction open.
    bool InTransaction() const;

private:
    IRmoClient& remote() const;
    std::unique_ptr<IRmoClient> client_;
};

// The global helper of the running program (local mode on the data
// module's connection); null before the data module exists.
TRmoHelper* RmoHelper();
void setRmoHelper(TRmoHelper* helper);

// Runs the batches of a text on a query: lines that read "GO" (any case,
// blanks around) end a batch; empty lines vanish. Mode 'O' leaves the query
// open on the last batch, 'E' executes every batch. "||" is the engine's
// string concatenation here and is not a separator.
void RunSqlBatches(TMyADOQuery& query, const QString& sql, char mode);

// Every occurrence of `search` (ASCII letters without regard to case)
// replaced, scanning left to right, never searching a replacement again.
QString ReplaceTextNoCase(const QString& search, const QString& replacement, const QString& source);

// The query's text with every parameter reference replaced by a literal.
QString InlineSqlParams(const TMyADOQuery& query);
// One value as InlineSqlParams writes it: numbers bare, texts quoted with
// inner quotes doubled, Null as " null ".
QString SqlLiteral(const Value& v);

// The save pattern as a guard: the destructor rolls back unless commit()
// ran. Any exception between begin and commit therefore leaves nothing.
class SaveTransaction {
public:
    explicit SaveTransaction(TRmoHelper& helper) : helper_(helper) { helper_.BeginTrans(); }
    ~SaveTransaction();
    void commit();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

private:
    TRmoHelper& helper_;
    bool done_ = false;
};

// Begin, body, commit; on any exception roll back and rethrow to the caller
// (which shows the text under "保存失败").
template <class F>
void RunInTransaction(TRmoHelper& helper, F&& body)
{
    SaveTransaction t(helper);
    std::forward<F>(body)();
    t.commit();
}

// The text of any exception, for the "保存失败" box.
QString exceptionText(std::exception_ptr e);
