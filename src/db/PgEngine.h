#pragma once
// The server engine behind DbConnection: one libpq connection to a
// PostgreSQL database, and the one place where the dialects differ.
//
// A connection is opened on the server when its path is
// "postgresql:" followed by a libpq connection text
// ("postgresql:host=... port=... user=... dbname=...").
//
// The statement texts of the program are written once; on this engine
//   ":name" parameters become $1, $2 ... (distinct names in order of first
//     appearance, as SQLite numbers them);
//   "x collate nocase" compares x without regard to case (citext);
//   "insert or ignore" becomes "insert ... on conflict do nothing";
//   "BEGIN IMMEDIATE" is a plain BEGIN (a posting locks the rows it takes:
//     its selects of those rows end with kLockRows, see DbConnection::lockRows);
//   ifnull() is coalesce();
// and in table definitions MONEY is the domain qmoney over bigint (so that
// the server knows a money column as such), INTEGER is bigint, bit is
// integer, "varchar(n) collate nocase" is citext, and
// "integer primary key autoincrement" is an identity column.
// The money functions mmul, mdiv, mround and mvalue exist on the server with
// the same rounding as the SQLite ones (half away from zero after each
// operation); the GBK order is the ICU collation gbk.

#include "core/Value.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace PgDialect {

constexpr const char* kPrefix = "postgresql:";
// Ends a select whose rows the transaction takes until it commits.
constexpr const char* kLockRows = " for update";
bool isServerPath(const QString& path);

struct Text {
    QByteArray sql;
    QStringList params;  // without the colon, in $n order
    bool ddl = false;     // changes the tables (the column map is read again)
    bool noop = false;    // nothing to do on the server (PRAGMA ...)
    bool replace = false; // "insert or replace": the caller adds the conflict clause
};
Text translate(const QString& sql);

// Splits a script of several statements at the ';' outside quotes, comments
// and dollar-quoted bodies.
QStringList splitScript(const QString& script);

}  // namespace PgDialect

class PgEngine {
public:
    explicit PgEngine(const QString& conninfo);
    ~PgEngine();
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    pg_conn* handle() const { return conn_; }

    // What a column of the tables is, read from the server's catalog.
    bool isMoneyColumn(const QString& table, const QString& column) const;
    bool isMoneyColumn(unsigned tableOid, int attnum) const;
    QStringList columns(const QString& table) const;
    QString identityColumn(const QString& table) const;
    QStringList primaryKey(const QString& table) const;
    // Creates the domains qvN (a name or code of up to N characters,
    // compared without regard to case) that a table text uses.
    void ensureDomains(const QByteArray& sql);
    // Keeps the spelling of table and column names that a table text uses.
    void rememberSpelling(const QStringList& names);
    void reloadCatalog();
    // Drops the server's prepared statements (their row types may have changed).
    void forgetPrepared();

    // One statement with its values (already ordered as $1, $2 ...). The
    // result columns marked in `moneyCols` come back as Money, as do the
    // plain money columns of the tables.
    struct Outcome {
        ResultSet rows;
        int ncol = 0;
        std::vector<bool> plain;  // a column of a table
        int affected = 0;
        bool hasRows = false;
    };
    // `headNames` and `tailNames` name the columns counted from the start
    // and from the end (an empty name keeps the server's).
    // With `returnsKey` the statement's first result column is the new
    // row's key (lastInsertId). With `unawaited` (a write inside a transaction
    // that changes exactly one row) nobody waits for the answer: the
    // statement goes to the server with the next request that is waited
    // for, and a failure raises DbError there (the transaction is then
    // aborted on the server, so nothing after it takes effect).
    Outcome run(const QByteArray& sql, const std::vector<const Value*>& values, const std::vector<int>& headMoney,
                const std::vector<int>& tailMoney, const std::vector<QString>& headNames = {},
                const std::vector<QString>& tailNames = {}, bool hideRowid = false, bool returnsKey = false,
                bool unawaited = false);
    // A text of the program's own without parameters (transaction control,
    // setup); errors raise DbError. A rollback discards what is still
    // waiting to be sent, and raises nothing of it.
    void simple(const char* sql);
    // The same, sent with the next request that is waited for: BEGIN,
    // SAVEPOINT and RELEASE, whose answer the caller does not read.
    void later(const QByteArray& sql);
    // The same, errors ignored (rollback in a destructor).
    void quiet(const char* sql) noexcept;
    // A transaction is open (or its BEGIN is still waiting to be sent).
    bool inTransaction() const;
    bool inTransactionError() const;
    // A write is waiting to be sent.
    bool writesWaiting() const;
    // Of the last statement; what is waiting is sent first.
    int64_t lastInsertId();
    int lastChanges();
    // Requests sent that waited for the server's answer, over every
    // connection of the process.
    static int64_t roundTrips();

private:
    // A request of the connection, kept until it is sent.
    struct Request {
        QByteArray sql;   // the text (sent as it is when `name` is empty)
        QByteArray name;  // the prepared statement
        std::vector<QByteArray> values;
        std::vector<char> isNull;
        std::vector<int> formats;
        std::vector<unsigned> types;  // of a preparation
        bool prepare = false;     // prepares `sql` as `name`
        bool write = false;       // a statement's outcome (changes, key)
        bool returnsKey = false;
        bool begin = false;
    };
    // Sends what is waiting, in one pipeline with one sync, and reads every
    // answer. The first failure raises DbError (or is dropped when
    // `raise` is false). With `keepLast` the last request's result is
    // handed to the caller, failed or not.
    pg_result* flush(bool raise = true, bool keepLast = false);
    void account(const Request& q, pg_result* r);
    static bool isRollback(const char* sql);
    void ensureServerObjects();
    [[noreturn]] void fail(pg_result* r);

    std::vector<Request> waiting_;
    int64_t lastInsertId_ = 0;
    int lastChanges_ = 0;

    pg_conn* conn_ = nullptr;
    QHash<QString, QStringList> columns_;         // table (lower case) -> columns in order
    QHash<QString, QString> identity_;            // table -> identity column
    QHash<QString, QStringList> key_;             // table -> primary key columns
    QSet<int> domains_;
    QSet<QString> spelled_;
    QHash<QString, bool> money_;                  // "table.column" (lower case)
    QHash<quint64, bool> moneyByOid_;             // (table oid << 16) | attnum
    QHash<QByteArray, QByteArray> prepared_;      // text + types -> statement name
    int nextName_ = 0;
};
