#pragma once
// Folds a database's write-ahead log back into the database file on a
// thread of its own, through a connection of its own, so that no posting
// waits for it. The connection that writes asks for it after a commit that
// leaves the log longer than a bound (see DbConnection); the fold is a
// passive checkpoint: it never blocks a writer or a reader and leaves
// alone what it cannot copy yet, which the next request takes. A fork()
// waits until no fold is inside SQLite (the child would inherit its locks
// held); a connection open across a fork is not used in the child.

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class WalCheckpointer {
public:
    // A fold for every `step` pages the log grows by; past `limit` pages the
    // writer folds the rest itself (foldHere) unless one commit alone took a
    // log under the limit past it: then the thread has its turn, and if it
    // has not caught up by the next commit, the writer folds (waiting for
    // the thread's fold only when the log is past twice the limit).
    WalCheckpointer(const QString& path, int step, int limit) : path_(path), step_(step), limit_(limit), next_(step) {}
    // Waits for a checkpoint under way and closes the thread's connection.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Told by the writer after each commit how long the log is now: asks
    // for a fold each time the log has grown by `step` pages since the last
    // one (so not after every commit of a log the writer keeps long), and
    // folds here at the limit unless one large commit alone took a short log
    // past it. Called on the writer's thread only.
    void committed(struct sqlite3* writer, int pages);
    // Asks for a checkpoint; starts the thread on the first request.
    // Returns at once.
    void request();
    // The same fold on the writer's connection, inside its commit (when the
    // log has grown past the limit regardless).
    void foldHere(struct sqlite3* writer);
    // Checkpoints run so far on the thread and by foldHere (for tests and
    // benchmarks).
    int64_t runs() const;
    int64_t foldsHere() const;

private:
    void loop();
    // Until no fold is under way on the thread.
    void waitForThread();

    QString path_;
    const int step_, limit_;
    int next_;       // log length (pages) at which the next fold is asked for
    int pages_ = 0;  // log length after the last commit
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::condition_variable done_;  // a fold on the thread has ended
    std::thread thread_;
    bool wanted_ = false;
    bool stop_ = false;
    bool folding_ = false;
    int64_t runs_ = 0;
    int64_t foldsHere_ = 0;
};
