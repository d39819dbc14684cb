#pragma once
// The one database connection of the program: on the SQLite C API, or on a
// PostgreSQL server through libpq when the path is "postgresql:" followed
// by a libpq connection text (see PgEngine.h, where the dialects differ).
//
// Statements carry positional (":v0", ":v1" ...) or named (":U_Name")
// parameters. A text of the form "exec p_Name :a,:b" calls the stored
// procedure p_Name (a C++ function registered in ProcedureRegistry) with its
// arguments in the procedure's order. Prepared statements are cached by text.
//
// Money at the boundary. A money column holds the value scaled by 10,000 as
// an INTEGER; only this connection reads and writes that form. A result
// column is money, and comes back as Money values, when it is a money
// column itself (declared MONEY) or when its expression in the select list
// is a call of one of the money functions:
//   mmul(a, b), mdiv(a, b)   product and quotient, rounded half away from zero
//   mround(a, d)             rounded to d decimals
//   mvalue(expr)             marks any other expression over money as money:
//                            sums, min and max, case expressions, coalesce,
//                            differences ("mvalue(sum(je)) as zje"); the
//                            expression must give the stored form (a count
//                            is no money, and a literal is bound as Money)
// (the first select of a union decides). Other expressions keep their SQL
// type: a plain sum(je) is an Int in the stored form, not money.
//
// A parameter stored into a money column (an insert's value or selected
// value, an update's assigned value or an added or subtracted term of it),
// and a parameter that is an argument of a money function (mround's
// decimals excepted), accepts only Money or null; any other value is refused
// with a DbError before the statement runs.

#include "core/Value.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <QHash>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct ExecCall;
class PgEngine;
class StatementFacts;
class WalCheckpointer;

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    int code_;
};

using NamedParams = std::vector<std::pair<QString, Value>>;

// What one statement gave back.
struct DbOutcome {
    ResultSet rows;
    bool hasRows = false;  // a select (or a procedure returning a result set)
    int rowsAffected = 0;
};

// One row of a select as eachRow() steps over it, read in place. Each
// reader gives what the same conversion of the Value that select() would
// give for that cell gives (toInt(), toMoney(), toDouble(), toString()), so
// that money columns are Money here as there; only the common cases skip
// making that Value. Valid only during the call that received it.
class RowCursor {
public:
    int columnCount() const { return ncol_; }
    bool isNull(int c) const;
    // Whether the cell is a text (its Value would be of type Text).
    bool isText(int c) const;
    int64_t integer(int c) const;
    double real(int c) const;
    Money money(int c) const;
    QString text(int c) const;
    // The cell as text in UTF-8, without decoding it: for keys that are
    // compared or looked up rather than shown. Valid until the next row.
    QByteArrayView utf8(int c) const;
    Value value(int c) const;

private:
    friend class DbConnection;
    sqlite3_stmt* st_ = nullptr;              // SQLite: the stepping statement
    const std::vector<char>* money_ = nullptr;  // SQLite: money columns
    const ResultSet::Row* row_ = nullptr;      // the server: the row as read
    int ncol_ = 0;
    mutable std::vector<QByteArray> scratch_;  // utf8() of cells that are no text
};

class DbConnection {
public:
    enum class Mode { OpenExisting, OpenOrCreate };

    explicit DbConnection(const QString& path, Mode mode = Mode::OpenOrCreate);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& path() const { return path_; }
    // Closes the engine's connection and opens it again with the same path
    // (after a network failure), as the same object: everything holding the
    // connection keeps it. The new one is opened first: when that fails the
    // connection stays as it was and DbError reaches the caller. An open
    // transaction is lost with the old connection.
    void reopen();
    // The same on another database of the same engine, which path() then
    // names (the restore on the server steps off the set's database while
    // it is swapped). When opening fails nothing changes.
    void reopenOn(const QString& path);
    sqlite3* handle() const { return db_; }  // null on the server engine
    bool isServer() const { return pg_ != nullptr; }

    // One statement. Positional values bind to the distinct parameters in
    // the order in which they first appear; named values bind by name
    // without regard to case. A parameter given no value is null.
    DbOutcome run(const QString& sql, const Params& positional = {}, const NamedParams& named = {});
    ResultSet select(const QString& sql, const Params& params = {}) { return run(sql, params).rows; }
    int execute(const QString& sql, const Params& params = {}) { return run(sql, params).rowsAffected; }
    // A select whose rows are used once and not kept (sums, counts, a few
    // columns copied out): `fn` sees each row in turn as it is stepped,
    // with nothing stored or freed per cell on SQLite. When `fn` throws,
    // the statement is reset and the exception goes on. `fn` may run other
    // statements, but not this same text while its rows are stepped.
    void eachRow(const QString& sql, const Params& params, const std::function<void(const RowCursor&)>& fn);
    // First column of the first row, or null.
    Value scalar(const QString& sql, const Params& params = {});
    // Several ';'-separated statements of the program's own (schema
    // scripts); gives what the last statement gave.
    DbOutcome executeScript(const QString& sql);

    // BEGIN IMMEDIATE. On SQLite the set's file must still be the one the
    // connection opened: a file deleted or replaced meanwhile is refused
    // with "账套文件已经被删除或替换，请重新登录。".
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;
    // The clause that ends a select of rows the unit of work goes on to
    // change, so that another counter's posting of the same rows waits for
    // them until this one commits, and then reads them anew: " for update"
    // on the server inside a transaction; nothing on SQLite, where the
    // writing transaction (BEGIN IMMEDIATE) holds the whole database, and
    // nothing outside a transaction.
    QString lockRows() const;
    int64_t lastInsertRowId() const;
    int changes() const;

    // One unit of work: released on release(), rolled back on destruction
    // otherwise. Used by procedures so that one call is all or nothing.
    // Outside a transaction it is a write transaction of its own (BEGIN
    // IMMEDIATE ... COMMIT); inside one it is a savepoint named by its
    // nesting depth ("sp1", "sp2" ...), so that the same few statement texts
    // serve every call and stay in the statement cache.
    class Savepoint {
    public:
        explicit Savepoint(DbConnection& c);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        void release();
    private:
        DbConnection& c_;
        int depth_ = 0;  // 0: the unit is a transaction of its own
        bool done_ = false;
    };

    // Test seam: the n-th statement from now (1 = the next one) fails with a
    // database error; 0 disarms. Counts every statement the connection steps,
    // those run inside procedures included.
    void failAtStatement(int n);
    // Statements stepped since the connection opened.
    int64_t statementCount() const { return statementCount_; }
    // The prepared-statement cache: statements held, and how often it was
    // emptied because it was full.
    int cachedStatements() const { return int(cache_.size()); }
    int64_t cacheFlushes() const { return cacheFlushes_; }

    // Copies the whole database into another file (online backup API).
    // With `pagesPerStep` above 0 it copies that many pages at a time and
    // tells `progress(copied, total)` after each step; a read transaction
    // held across the steps keeps the copy at the moment it began.
    void backupTo(const QString& targetPath, int pagesPerStep = -1, const std::function<void(int, int)>& progress = {});
    // Replaces the whole database with the content of another file of the
    // same page size (online backup API, the other way round): one write
    // transaction of this connection, committed only when every page is
    // copied, so other connections see the old or the new content and a
    // failure or a killed process leaves the old database. `pagesPerStep`
    // pages are copied at a time; `progress(copied, total)` is told after
    // each step and stops the copy (rolled back, DbError) by returning false.
    // `beforeLastStep`, when given, is asked before the step that copies
    // the last pages (and so commits); false stops the copy the same way.
    void replaceFrom(const QString& sourcePath, int pagesPerStep = 1024,
                     const std::function<bool(int, int)>& progress = {},
                     const std::function<bool()>& beforeLastStep = {});

    // The write-ahead log is folded back into the database file on a thread
    // of its own once a commit leaves it longer than this many pages, not
    // inside the commit (WalCheckpointer); only when commits follow each
    // other too fast for the thread to let the log be reused (several took
    // it past the limit, or it was past the limit before the commit), the
    // commit folds what is left itself: the log holds at most three
    // commits' worth, or three times the limit. How many folds have run.
    static constexpr int kWalCheckpointPages = 1000;
    static constexpr int kWalLimitPages = 10000;
    int64_t walCheckpoints() const;
    int64_t walCheckpointsInCommit() const;

private:
    struct Statement;
    std::shared_ptr<Statement> prepare(const QString& sql);
    std::shared_ptr<Statement> describe(sqlite3_stmt* st, const QString& sql);
    void describeColumns(Statement& s, const StatementFacts& f, const QString& sql);
    void describeParams(Statement& s, const StatementFacts& f, const QString& sql);
    DbOutcome runOnServer(const QString& sql, const Params& positional, const NamedParams& named);
    QString rowidAsKey(const QString& sql) const;
    void rawExec(const char* sql) noexcept;
    DbOutcome step(const Statement& s, const QString& sql);
    std::vector<Column> resultColumns(const Statement& s) const;
    struct ParsedCall;
    const ParsedCall& parsedCall(const QString& sql);
    DbOutcome runProcedure(const ExecCall& call, const QStringList& order, const Params& positional,
                           const NamedParams& named);
    void bind(const Statement& s, const Params& positional, const NamedParams& named);
    void countStatement(const QString& sql);
    [[noreturn]] void fail(const QString& sql);
    void registerFunctions();
    void clearCache();
    void rememberFile();
    void checkFile() const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<PgEngine> pg_;
    QString path_;
    QHash<QString, std::shared_ptr<Statement>> cache_;
    QHash<QString, std::shared_ptr<const ParsedCall>> calls_;  // exec texts, parsed once
    int failAt_ = 0;
    int64_t statementCount_ = 0;
    int savepointDepth_ = 0;
    int64_t cacheFlushes_ = 0;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    struct FileIdentity {
        bool known = false;
        uint64_t device = 0, inode = 0;
    } file_;
};

// The exec syntax: "exec p_Name :a, :b, 'x', 12, null".
struct ExecCall {
    QString procedure;
    struct Arg {
        bool isParam = false;
        QString param;  // without the colon
        Value literal;
    };
    std::vector<Arg> args;
};
// True when the text is an exec call; throws DbError on a malformed one.
bool parseExecCall(const QString& sql, ExecCall& out);

// Names of the parameters (":name", without the colon) in order of first
// appearance, outside quoted literals; "::" is not a parameter.
QStringList parseParamNames(const QString& sql);

// The connection queries use when none is set on them (the data module's).
DbConnection* defaultConnection();
void setDefaultConnection(DbConnection* c);

// Runs `body` as one unit of work: a transaction of its own (BEGIN
// IMMEDIATE ... COMMIT), or a savepoint inside the caller's transaction.
// Any exception rolls the unit back and reaches the caller.
template <typename F>
void asUnit(DbConnection& db, F&& body)
{
    DbConnection::Savepoint sp(db);
    body();
    sp.release();
}
