#pragma once
// The one way a posting takes its rows and runs its unit of work, on both
// engines. Inside the unit a posting
//
//   1. takes every Stock row it will change, in one fixed order (goods code,
//      then warehouse), lockStock;
//   2. then every header it will change (the document paid, corrected or
//      deleted), lockHeaders;
//   3. only then checks again what its preparation checked (recheck), and
//      writes.
//
// On the server a stock row is taken through a transaction lock on its key
// before the row itself, so that a row that does not exist yet is taken
// too: two counters posting the first movement of a goods in a warehouse
// wait for each other instead of both inserting it. On SQLite the writing
// transaction (BEGIN IMMEDIATE) already holds the whole database and the
// locks do nothing; the checks run all the same.
//
// run() is the unit itself: a deadlock or a serialisation failure of the
// engine rolls it back and runs it again a few times, then tells the clerk
// kBusyText; a refusal found inside it (Refused) is the posting's refusal.

#include "DbConnection.h"
#include "PostingContract.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace Posting {

// A rule refused the posting inside its unit of work (rolled back).
struct Refused : std::runtime_error {
    explicit Refused(const QString& text, int line = -1) : std::runtime_error(text.toStdString()), line(line) {}
    int line;
};

// What the clerk reads when other counters kept the rows too long.
QString busyText();  // "其他收银台正在处理相同的商品或单据，请稍后再试。"

// A stock row of a goods in a warehouse as a posting reads it.
struct StockRow {
    bool exists = false;
    Money sl, cb;  // Part_SL, Part_CB
};
StockRow stockRow(DbConnection& db, const QString& goods, const QString& warehouse);

struct StockKey {
    QString goods, warehouse;
};
// Takes the stock rows of these keys (repeats and order do not matter) for
// the rest of the unit of work, in goods code then warehouse order, the
// missing ones included.
void lockStock(DbConnection& db, std::vector<StockKey> keys);
// The keys of the lines of a sheet in T_Table in one warehouse (none on
// SQLite, where lockStock takes nothing).
std::vector<StockKey> sheetStock(DbConnection& db, const QString& sheetId, const QString& warehouse);

// Where the headers live.
enum class Headers { Sales /* PJ_CK */, Purchases /* PJ_RK */ };
// Takes these headers (by id, in id order) for the rest of the unit of work.
void lockHeaders(DbConnection& db, Headers table, QStringList ids);

// Takes the money accounts (by name, the NOCASE way, in name order) for the
// rest of the unit of work: postings that store an account's balance after
// their row (dqje) read it one after the other. A name may also stand for a
// number series ("#CR"), so that two counters never choose one number.
// Taken after the stock rows and the headers.
void lockAccounts(DbConnection& db, QStringList names);

// The preparation made again inside the unit of work: its refusal, or a
// question the answers did not say Yes to (the rows changed since it was
// asked), refuses the posting.
void recheck(const Preparation& p, const Answers& a);

// A posting whose post step makes no check of its own before the unit (the
// screen's preparation came before it) checks here, once, inside the unit
// after its rows are taken: the preparation's refusal (with its focus and
// line) or a question not answered Yes (a cancel) goes into the result as
// PostResult::accept puts it, and the unit stops with nothing kept.
struct Stopped {};
void checkInUnit(const Preparation& p, const Answers& a, PostResult& r);

// True when the failure is a deadlock, a serialisation failure or a busy
// database: the unit may run again.
bool mayRetry(const std::exception& e);
// A short wait before the next attempt.
void pause(int attempt);
// Fills the result from a failure of the unit of work.
void failed(PostResult& r, const std::exception& e);

constexpr int kAttempts = 4;

// Runs `body` as the posting's unit of work; true when it was committed.
// A Refused becomes r.refusal (and r.refusalLine), any other failure
// r.error; either way nothing is kept. Inside a transaction of the caller
// it is a savepoint and runs once.
template <typename Body>
bool run(DbConnection& db, PostResult& r, Body&& body)
{
    const bool own = !db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            asUnit(db, body);
            return true;
        } catch (const Stopped&) {
            return false;
        } catch (const Refused& e) {
            r.refusal = QString::fromStdString(e.what());
            r.refusalLine = e.line;
            return false;
        } catch (const std::exception& e) {
            if (own && attempt < kAttempts && mayRetry(e)) {
                pause(attempt);
                continue;
            }
            failed(r, e);
            return false;
        }
    }
}

}  // namespace Posting
