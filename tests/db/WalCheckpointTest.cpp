#include "db/DbConnection.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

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

// Commits that pass the bound have the log folded back on the checkpointer's
// thread: the log is reused instead of growing, and everything committed is
// in the database as another connection sees it.
TEST(WalCheckpoint, LongLogIsFoldedBackOutsideTheCommits)
{
    TestHome home;
    const QString path = home.file("w.db");
    DbConnection db(path);
    db.execute("create table t(id integer primary key, v text)");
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
TEST(WalCheckpoint, LogOfBackToBackCommitsStaysNearTheLimit)
{
    TestHome home;
    const QString path = home.file("w.db");
    DbConnection db(path);
    db.execute("create table t(id integer primary key, v text)");
    const QString filler(3000, QLatin1Char('y'));
    for (int i = 0; i < 2 * DbConnection::kWalLimitPages / 20; ++i) {
        db.begin();
        for (int k = 0; k < 20; ++k) db.execute("insert into t(v) values(:v0)", {filler});
        db.commit();
    }
    const qint64 page = db.scalar("pragma page_size").toInt();
    EXPECT_LT(QFileInfo(path + "-wal").size(), qint64(DbConnection::kWalLimitPages) * (page + 24) * 5 / 4);
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 2 * DbConnection::kWalLimitPages);
}

// One commit that alone takes a short log past the limit (a restore, an
// initialisation) leaves its fold to the thread; back-to-back commits
// above still fold in the commit.
TEST(WalCheckpoint, OneLargeCommitIsFoldedOnTheThread)
{
    TestHome home;
    const QString path = home.file("w.db");
    DbConnection db(path);
    db.execute("create table t(id integer primary key, v text)");
    const QString filler(3000, QLatin1Char('z'));
    db.begin();
    for (int k = 0; k < DbConnection::kWalLimitPages + 500; ++k) db.execute("insert into t(v) values(:v0)", {filler});
    db.commit();
    EXPECT_EQ(db.walCheckpointsInCommit(), 0);
    ASSERT_TRUE(waitFor([&] { return db.walCheckpoints() > 0; }));
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), DbConnection::kWalLimitPages + 500);
}
