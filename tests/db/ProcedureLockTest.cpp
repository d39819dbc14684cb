// Another program (the POS front end, a companion) holding a write
// transaction on the set's file: the procedures that only read answer at
// once, the writing ones wait for it and then say so in the program's words.

#include "ProcFixture.h"

#include <QElapsedTimer>
#include <sqlite3.h>

namespace {

const QString kBusy = QStringLiteral("账套正被其他程序写入，请稍后再试");

class ProcedureLockTest : public ProcFixture {
protected:
    void SetUp() override
    {
        ProcFixture::SetUp();
        purchase("RK1", {line("P000000", "1", "700", "SN-1001")});
        db->run("exec p_Insert_Table :id,:P_ID,:SL,:DJ,:U_Name,:bz,:T_P_Unit,:T_P_Tm,:Useful_Life,:dzl,:CH,:YS,:PZ,:sptj",
                {"CK1", "P000001", Money(2), Money(9), "admin", "", "", "", "", Money(1), "", "", "", 0});
        other = std::make_unique<DbConnection>(dbPath(), DbConnection::Mode::OpenExisting);
        other->begin();
        other->execute("update PartBasic set P_BZ = 'x' where P_ID = 'P000009'");
    }
    void TearDown() override
    {
        if (other && other->inTransaction()) other->rollback();
        other.reset();
        db.reset();
    }
    // Milliseconds the call took.
    template <typename F>
    static qint64 timed(F&& f)
    {
        QElapsedTimer t;
        t.start();
        f();
        return t.elapsed();
    }

    std::unique_ptr<DbConnection> other;
};

}  // namespace

TEST_F(ProcedureLockTest, LookupsAndTheLoginsProceduresAnswerAtOnce)
{
    // The wait for a writer is 5 s: an answer well inside it took no lock.
    ResultSet serial, goods, lines, marker;
    const qint64 ms = timed([&] {
        serial = db->select("exec p_S_SpTm :P_Tm,:W_Name", {"1001", "仓库1"});
        goods = db->select("exec p_SelectSpxx :a,:b,:c,:d", {0, "", "P000001", Value()});
        lines = db->select("exec p_OpenSpxx :id", {"CK1"});
        marker = db->select("exec p_LineData :U_Name", {"QuTovuadmin"});
        db->run("exec p_LoginClear :U_Name,:End_Data", {"admin", "2024-03-05"});
    });
    EXPECT_LT(ms, 2000);
    ASSERT_EQ(serial.rowCount(), 1);
    EXPECT_EQ(serial.at(0, "ch").toString(), "SN-1001");
    ASSERT_GE(goods.rowCount(), 1);
    EXPECT_EQ(goods.at(0, "P_ID").toString(), "P000001");
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.at(0, "sl").toMoney(), Money(2));
    EXPECT_EQ(marker.at(0, 0).toInt(), 0);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(ProcedureLockTest, NoReadingProcedureWritesOrWaits)
{
    // Every procedure registered as reading, with no arguments at all: it
    // may refuse them, but never for the write lock (a writer registered as
    // a reader would meet it at its first change).
    sqlite3_busy_timeout(db->handle(), 100);
    int readers = 0;
    for (const QString& name : ProcedureRegistry::instance().names()) {
        const Procedure* p = ProcedureRegistry::instance().find(name);
        if (!p->reads) continue;
        ++readers;
        SCOPED_TRACE(name.toStdString());
        QStringList args;
        for (int i = 0; i < p->params.size(); ++i) args << QStringLiteral(":a%1").arg(i);
        try {
            db->run(QStringLiteral("exec ") + name + QLatin1Char(' ') + args.join(QLatin1Char(',')));
        } catch (const DbError& e) {
            EXPECT_NE(e.code() & 0xff, SQLITE_BUSY) << e.what();
        }
        EXPECT_FALSE(db->inTransaction());
    }
    EXPECT_GE(readers, 30);
    for (const char* writer : {"p_Insert_Table", "p_SaveCK", "p_ExeSQL", "p_S_OpenTemp", "p_POSMemberSp"})
        EXPECT_FALSE(ProcedureRegistry::instance().find(QLatin1String(writer))->reads) << writer;
}

TEST_F(ProcedureLockTest, AWritingProcedureWaitsForTheWriterThenSaysSoAndChangesNothing)
{
    // A shorter wait than the program's 5 s keeps the test quick.
    sqlite3_busy_timeout(db->handle(), 300);
    QElapsedTimer clock;
    clock.start();
    try {
        db->run("exec p_Delete_T_Table :id", {"CK1"});
        ADD_FAILURE() << "ran beside the writer";
    } catch (const DbError& e) {
        EXPECT_GE(clock.elapsed(), 250);  // it waited for the writer
        EXPECT_EQ(e.text(), kBusy);
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar("select count(*) from T_Table where id = 'CK1'").toInt(), 1);
    // Once the other program is done, the same call goes through.
    other->rollback();
    EXPECT_EQ(db->run("exec p_Delete_T_Table :id", {"CK1"}).rowsAffected, 1);
}
