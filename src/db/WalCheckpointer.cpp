#include "WalCheckpointer.h"

#include <sqlite3.h>

#include <pthread.h>

namespace {

// A process forked while a fold thread is inside SQLite would inherit
// SQLite's mutexes (its allocator's, the shared-memory index of the file's
// log) locked by a thread it does not have, and its own first connection
// would wait on them for ever. So a fork waits until no fold is inside
// SQLite, and no fold enters while the fork is made.
namespace ForkGate {

std::mutex gate;
std::condition_variable idle;
int inside = 0;

void beforeFork()
{
    std::unique_lock<std::mutex> l(gate);
    idle.wait(l, [] { return inside == 0; });
    l.release();  // held across the fork
}

// In the child the forking thread is the only one, and it holds the gate.
void afterFork() { gate.unlock(); }

void enter()
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(beforeFork, afterFork, afterFork); });
    std::lock_guard<std::mutex> l(gate);
    ++inside;
}

void leave()
{
    {
        std::lock_guard<std::mutex> l(gate);
        --inside;
    }
    idle.notify_all();
}

}  // namespace ForkGate

}  // namespace

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WalCheckpointer::committed(sqlite3* writer, int pages)
{
    if (pages < pages_) {
        next_ = step_;  // the log was reused from its start
        pages_ = 0;
    }
    // Past the limit the writer folds the rest itself when the thread has
    // not caught up: several commits took the log past it, or the log was
    // already past it before this commit (the fold asked for after a large
    // commit has not let the log be reused). One commit that alone takes a
    // short log past it (a restore, an initialisation) is folded on the
    // thread like any other. The writer's fold does not wait for one under
    // way on the thread (it copies nothing then), unless the log was past
    // twice the limit before this commit: so it holds at most three commits'
    // worth, or three times the limit.
    const bool byOneCommit = pages - pages_ >= limit_;
    const bool behind = pages_ >= limit_;
    const bool farBehind = pages_ >= 2 * limit_;
    pages_ = pages;
    if (pages >= limit_ && (!byOneCommit || behind)) {
        if (farBehind) waitForThread();
        foldHere(writer);
        next_ = pages + step_;
    } else if (pages >= next_) {
        request();
        next_ = pages + step_;
    }
}

void WalCheckpointer::request()
{
    {
        std::lock_guard<std::mutex> l(m_);
        if (stop_) return;
        wanted_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    }
    cv_.notify_one();
}

int64_t WalCheckpointer::runs() const
{
    std::lock_guard<std::mutex> l(m_);
    return runs_;
}

void WalCheckpointer::foldHere(sqlite3* writer)
{
    // While a fold is under way on the thread this one finds the log busy
    // and copies nothing; the next commit (still past the limit) tries again.
    sqlite3_wal_checkpoint_v2(writer, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    std::lock_guard<std::mutex> l(m_);
    ++foldsHere_;
}

void WalCheckpointer::waitForThread()
{
    // The thread holds no lock of ours while it folds.
    std::unique_lock<std::mutex> l(m_);
    done_.wait(l, [this] { return !folding_; });
}

int64_t WalCheckpointer::foldsHere() const
{
    std::lock_guard<std::mutex> l(m_);
    return foldsHere_;
}

void WalCheckpointer::loop()
{
    const QByteArray p = path_.toUtf8();
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cv_.wait(l, [this] { return wanted_ || stop_; });
        if (stop_) break;
        wanted_ = false;
        folding_ = true;
        l.unlock();
        // A connection for each fold only, so that between folds the writer
        // is the file's only user (a change of journal mode needs that).
        ForkGate::enter();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            // The copied pages are synced into the database file before the
            // log may be reused, as with the writer's own synchronous=FULL.
            sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            int logFrames = 0, copied = 0;
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        }
        // (Not opened: the writer's own connection still folds the log when it closes.)
        sqlite3_close(db);
        ForkGate::leave();
        l.lock();
        ++runs_;
        folding_ = false;
        done_.notify_all();
    }
}
