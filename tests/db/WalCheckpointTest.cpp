#include "db/DbConnection.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits up to five seconds for the checkpointer's thread.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i) QThread::msleep(10);
    return done();
}

// Waits until the folds asked for so far have run: the count stays put for
// half a second (on a loaded machine the thread can wait its turn longer
// than one look).
void settle(DbConnection& db)
{
    int64_t last = db.walCheckpoints();
    int still = 0;
    for (int i = 0; i < 100 && still < 5; ++i) {
        QThread::msleep(100);
        const int64_t now = db.walCheckpoints();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

}  // namespace

// A database file in WAL mode with one table of text rows.
class WalCheckpoint : public ::testing::Test {
protected:
    // One commit of `rows` rows of `filler` (about a page a row at 3,000
    // characters).
    void commitRows(int rows, const QString& filler)
    {
        db.begin();
        for (int k = 0; k < rows; ++k) db.execute("insert into t(v) values(:v0)", {filler});
        db.commit();
    }
    qint64 frameBytes() { return db.scalar("pragma page_size").toInt() + 24; }
    int count() { return int(db.scalar("select count(*) from t").toInt()); }

    TestHome home;
    const QString path = home.file("w.db");
    DbConnection db{path};

    void SetUp() override { db.execute("create table t(id integer primary key, v text)"); }
};

// Commits that pass the bound have the log folded back on the checkpointer's
// thread: the log is reused instead of growing, and everything committed is
// in the database as another connection sees it.
TEST_F(WalCheckpoint, LongLogIsFoldedBackOutsideTheCommits)
{
    const QString filler(2000, QLatin1Char('x'));
    int rows = 0;
    const auto commitPages = [&](int n) {
        for (int i = 0; i < n; ++i) {
            db.begin();
            for (int k = 0; k < 20; ++k) db.execute("insert into t(v) values(:v0)", {filler + QString::number(++rows)});
            db.commit();
        }
    };
    commitPages(5);
    EXPECT_EQ(db.walCheckpoints(), 0);  // a short log is left alone
    commitPages(120);                   // about 1,200 pages
    ASSERT_TRUE(waitFor([&] { return db.walCheckpoints() > 0; }));
    const qint64 logAfterFirst = QFileInfo(path + "-wal").size();
    settle(db);
    for (int round = 0; round < 3; ++round) {
        const int64_t before = db.walCheckpoints();
        commitPages(120);
        ASSERT_TRUE(waitFor([&] { return db.walCheckpoints() > before; })) << round;
        settle(db);
    }
    // Reused from its start after each fold, the log stays near the bound.
    EXPECT_LT(QFileInfo(path + "-wal").size(), 2 * logAfterFirst);
    // Between folds the writer is the file's only user: it can leave WAL
    // mode, as the template file does.
    EXPECT_EQ(db.executeScript("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;").rows.at(0, 0).toString(),
              QStringLiteral("delete"));
    DbConnection other(path, DbConnection::Mode::OpenExisting);
    EXPECT_EQ(other.scalar("select count(*) from t").toInt(), rows);
    EXPECT_EQ(other.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
}

// Commits back to back, faster than the thread's folds let the log be
// reused: past the limit the writer folds the rest itself, so the log stops
// growing near the limit.
TEST_F(WalCheckpoint, LogOfBackToBackCommitsStaysNearTheLimit)
{
    const QString filler(3000, QLatin1Char('y'));
    for (int i = 0; i < 2 * DbConnection::kWalLimitPages / 20; ++i) commitRows(20, filler);
    EXPECT_LT(QFileInfo(path + "-wal").size(), qint64(DbConnection::kWalLimitPages) * frameBytes() * 5 / 4);
    EXPECT_EQ(count(), 2 * DbConnection::kWalLimitPages);
}

// One commit that alone takes a short log past the limit (a restore, an
// initialisation) leaves its fold to the thread; back-to-back commits
// above still fold in the commit.
TEST_F(WalCheckpoint, OneLargeCommitIsFoldedOnTheThread)
{
    commitRows(DbConnection::kWalLimitPages + 500, QString(3000, QLatin1Char('z')));
    EXPECT_EQ(db.walCheckpointsInCommit(), 0);
    ASSERT_TRUE(waitFor([&] { return db.walCheckpoints() > 0; }));
    EXPECT_EQ(count(), DbConnection::kWalLimitPages + 500);
}

// Commits back to back that each alone add more than the limit (a bulk
// import, a generated history): the thread cannot let the log be reused
// between them, so from the second one on the writer folds in its commit,
// and the log holds at most three commits instead of growing by each.
TEST_F(WalCheckpoint, LogOfLargeCommitsStaysBounded)
{
    const int perCommit = DbConnection::kWalLimitPages * 11 / 10;
    const int commits = 5;
    for (int i = 0; i < commits; ++i) commitRows(perCommit, QString(3000, QLatin1Char('w')));
    const qint64 bound = qint64(3 * perCommit) * frameBytes() * 21 / 20;
    EXPECT_LT(QFileInfo(path + "-wal").size(), bound);
    EXPECT_GT(db.walCheckpointsInCommit(), 0);
    EXPECT_EQ(count(), commits * perCommit);
    DbConnection other(path, DbConnection::Mode::OpenExisting);
    EXPECT_EQ(other.scalar("select count(*) from t").toInt(), commits * perCommit);
}

// A process forked while the thread folds (a killed-restore test, a
// companion program) must not inherit SQLite's locks held by that thread:
// the child opens the same file, reads and writes, and ends in time.
TEST_F(WalCheckpoint, AForkDuringAFoldLeavesTheChildFree)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A commit past the step asks for a fold; the fork follows at once.
        commitRows(DbConnection::kWalCheckpointPages, QString(3000, QLatin1Char('f')));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int rc = 1;
            try {
                DbConnection own(path, DbConnection::Mode::OpenExisting);
                own.execute("insert into t(v) values('child')");
                rc = own.scalar("select count(*) from t where v = 'child'").toInt() > 0 ? 0 : 2;
            } catch (...) {
            }
            _exit(rc);
        }
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1000 && done == 0; ++i) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0) QThread::msleep(10);
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the child hung";
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(db.scalar("select count(*) from t where v = 'child'").toInt(), 20);
}
