#pragma once
// The database tests run over both engines: one test body, instantiated for
// SQLite and for the private PostgreSQL server that the test run starts
// (scripts/pg-test-server.sh; its connection text is in QUTOVU_TEST_PG or
// in the file the build names). A missing server fails the test.

#include "db/DbConnection.h"
#include "db/PgEngine.h"
#include "TestHome.h"

#include <QFile>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unistd.h>

enum class Engine { SQLite, PostgreSQL };

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

#define QUTOVU_ENGINES ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName

// The test server's connection text (without a database name), or empty.
// The server of this run writes it into the run's own folder: the build's
// folder name, "-", and QUTOVU_PG_RUN or else the ctest process that started
// both the server and this test.
inline QString testServerConninfo()
{
    const QByteArray env = qgetenv("QUTOVU_TEST_PG");
    if (!env.isEmpty()) return QString::fromUtf8(env).trimmed();
#ifdef QUTOVU_TEST_PG_DIR
    QByteArray run = qgetenv("QUTOVU_PG_RUN");
    if (run.isEmpty()) run = QByteArray::number(qint64(::getppid()));
    QFile f(QStringLiteral(QUTOVU_TEST_PG_DIR "-") + QString::fromLatin1(run) + QStringLiteral("/conninfo"));
    if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
#endif
    return {};
}

// One empty database on the engine for one test: a file in the test's
// program folder, or a database of the server dropped when the test ends.
class TestDatabase {
public:
    TestDatabase(Engine e, const TestHome& home, const QString& name = QStringLiteral("t.db")) : engine_(e)
    {
        if (e == Engine::SQLite) {
            path_ = home.file(name);
            return;
        }
        server_ = testServerConninfo();
        if (server_.isEmpty())
            throw DbError(QStringLiteral("no PostgreSQL test server: run the tests through ctest or scripts/test.sh"));
        static std::atomic<int> counter{0};
        db_ = QStringLiteral("qt_%1_%2").arg(::getpid()).arg(++counter);
        DbConnection admin(maintenance());
        admin.execute(QStringLiteral("drop database if exists %1").arg(db_));
        admin.execute(QStringLiteral("create database %1").arg(db_));
        path_ = QLatin1String(PgDialect::kPrefix) + server_ + QStringLiteral(" dbname=") + db_;
    }
    ~TestDatabase()
    {
        if (engine_ != Engine::PostgreSQL || db_.isEmpty()) return;
        try {
            DbConnection admin(maintenance());
            admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(db_));
        } catch (const std::exception&) {
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The path a DbConnection opens.
    const QString& path() const { return path_; }
    Engine engine() const { return engine_; }

private:
    QString maintenance() const { return QLatin1String(PgDialect::kPrefix) + server_ + QStringLiteral(" dbname=postgres"); }

    Engine engine_;
    QString path_, server_, db_;
};

#ifdef QUTOVU_PROC_FIXTURE
// The procedure fixture's small account set on either engine.
class ProcOnEngines : public ProcFixture, public ::testing::WithParamInterface<Engine> {
protected:
    QString databasePath() override
    {
        base_ = std::make_unique<TestDatabase>(GetParam(), home, QStringLiteral("set.db"));
        return base_->path();
    }
    void TearDown() override
    {
        db.reset();
        base_.reset();
    }
    bool onServer() const { return GetParam() == Engine::PostgreSQL; }

private:
    std::unique_ptr<TestDatabase> base_;
};
#endif
