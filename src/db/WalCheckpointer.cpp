#include "WalCheckpointer.h"

#include <sqlite3.h>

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
    // Past the limit the writer folds itself only when commits came faster
    // than the thread folds: the log grew past it by several commits. One
    // commit that alone adds the limit's worth (a restore, an
    // initialisation) is folded on the thread like any other.
    const bool byOneCommit = pages - pages_ >= limit_;
    pages_ = pages;
    if (pages >= limit_ && !byOneCommit) {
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
    sqlite3_wal_checkpoint_v2(writer, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    std::lock_guard<std::mutex> l(m_);
    ++foldsHere_;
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
        l.unlock();
        // A connection for each fold only, so that between folds the writer
        // is the file's only user (a change of journal mode needs that).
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
        l.lock();
        ++runs_;
    }
}
