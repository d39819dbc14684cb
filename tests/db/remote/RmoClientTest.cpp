/*
 * Runs the remote client against a small service on a loopback socket and checks what travels in
 * both directions. The service logs each command before acting on it, so a test can compare the
 * exact order of opening, login and statements, refused statements included. Client and service
 * share nothing but the socket; the database file is looked into once the service has ended. A
 * test that reads the whole log first lets the connection end and then calls finish(), because the
 * service's thread leaves its command loop only when a read fails. Table name parsing and local
 * queries are tested without a service.
 */
#include "core/Gbk.h"
#include "core/Messages.h"
#include "core/StreamPack.h"
#include "db/remote/RecordSetFile.h"
#include "db/remote/RmoClient.h"
#include "TestHome.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

// A small data service speaking the protocol on 127.0.0.1, one connection,
// on its own thread, over a database file of its own.
class FakeService {
public:
    // RefuseReopen: accepts the first connection, refuses the second and
    // accepts the third (one after the other).
    enum class Mode { Normal, Refuse, Oversized, RefuseReopen };

    // Returns only after the thread has created its tables and is listening, since f.get() waits
    // for the port. A client can therefore connect as soon as the constructor is done.
    FakeService(QString dbPath, Mode mode = Mode::Normal) : db_(std::move(dbPath)), mode_(mode)
    {
        std::promise<quint16> p;
        auto f = p.get_future();
        thread_ = std::thread([this, p = std::move(p)]() mutable { serve(p); });
        port_ = f.get();
    }
    // Destroying a std::thread that is still joinable terminates the program, so a test left early
    // by a failed ASSERT has its thread joined here.
    ~FakeService() { finish(); }
    // Waits until the service saw the connection close.
    void finish()
    {
        // After a join the thread is no longer joinable, so a test may call finish() itself and
        // the destructor may call it again.
        if (thread_.joinable()) thread_.join();
    }
    quint16 port() const { return port_; }
    QStringList log()
    {
        // The list is copied under the lock because the service may still be appending; it is
        // complete only after finish().
        std::lock_guard<std::mutex> l(m_);
        return log_;
    }

private:
    void note(const QString& s)
    {
        std::lock_guard<std::mutex> l(m_);
        log_ << s;
    }
    // Reads four bytes, high byte first: 00 00 03 09 gives 777. INT_MIN means that the peer closed
    // or that nothing came for ten seconds, and serve() ends the connection on it.
    static qint32 readInt(QTcpSocket& s)
    {
        while (s.bytesAvailable() < 4)
            if (!s.waitForReadyRead(10000)) return INT_MIN;
        const QByteArray b = s.read(4);
        return qFromBigEndian<qint32>(b.constData());
    }
    // Reads a length and then that many bytes, waiting until the whole block is there because TCP
    // may deliver it in pieces. A length of 0 gives an empty array, which is how an empty blob
    // arrives.
    static QByteArray readBytes(QTcpSocket& s)
    {
        const qint32 n = readInt(s);
        while (s.bytesAvailable() < n)
            if (!s.waitForReadyRead(10000)) return QByteArray();
        return s.read(n);
    }
    static QString readText(QTcpSocket& s) { return Gbk::decode(readBytes(s)); }
    static void sendInt(QTcpSocket& s, qint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        s.write(b, 4);
    }
    static void sendBytes(QTcpSocket& s, const QByteArray& b)
    {
        sendInt(s, qint32(b.size()));
        s.write(b);
    }
    // The socket buffers what is written and this thread runs no event loop to send it, so the
    // answer is pushed out here before the next command is awaited. It gives up when a wait fails.
    static void flush(QTcpSocket& s)
    {
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(5000)) {
        }
    }

    // The thread's body. Database, server and sockets are all created here, so they belong to the
    // thread that uses them. The tables exist before the port is handed over, so no client meets a
    // database without them.
    void serve(std::promise<quint16>& p)
    {
        DbConnection db(db_);
        db.executeScript(
            "create table if not exists Goods(id integer primary key, name text collate nocase, price MONEY);"
            "create table if not exists Phones(ID integer primary key, name text not null, price MONEY);"
            "create table if not exists Tags(ID text primary key, name text);"
            "create table if not exists Visits(ID integer primary key, seen DATE);"
            "create table if not exists Parts(gid integer primary key, name text, pic BLOB, memo BLOB);");
        QTcpServer server;
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        p.set_value(server.serverPort());
        // One entry for each connection to be served, in order: 1001 accepts the opening and 1002
        // refuses it. The thread ends after the last entry.
        const std::vector<qint32> openings = mode_ == Mode::Refuse         ? std::vector<qint32>{1002}
                                             : mode_ == Mode::RefuseReopen ? std::vector<qint32>{1001, 1002, 1001}
                                                                           : std::vector<qint32>{1001};
        for (const qint32 answer : openings) {
            if (!server.waitForNewConnection(20000)) return;
            // The socket is also a child of the server; owning it here closes it at the end of its
            // round, before the next connection is awaited.
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            bool opened = false;
            for (;;) {
                const qint32 code = readInt(*s);
                if (code == INT_MIN) break;
                // Code 1 has two meanings: the first one on a connection is the opening and
                // carries a number, a later one is a statement to execute and carries text.
                if (!opened && code == 1) {
                    opened = true;
                    note(QString("open %1").arg(readInt(*s)));
                    sendInt(*s, answer);
                } else if (code == 666 || code == 777 || code == 778) {
                    // These three carry a text and get no answer; sending one would put the
                    // client's next read out of step.
                    note(QString("%1 %2").arg(code).arg(readText(*s)));
                } else if (code == 888) {
                    note("888");
                    sendBytes(*s, Gbk::encode("ACCESS"));
                } else if (code == 1) {
                    const QString sql = readText(*s);
                    note("exec " + sql);
                    try {
                        // The answer is the number of changed rows. A failure sends -1 and then
                        // the error text, so the client has to read on after a -1.
                        sendInt(*s, db.execute(sql));
                    } catch (const DbError& e) {
                        sendInt(*s, -1);
                        sendBytes(*s, Gbk::encode(e.text()));
                    }
                } else if (code == 2) {
                    const QString sql = readText(*s);
                    note("select " + sql);
                    if (mode_ == Mode::Oversized) {
                        sendInt(*s, 9999);
                        // The length is 2,147,483,632, just below the largest signed 32-bit
                        // number, so it arrives as a positive size and not as a broken sign.
                        sendInt(*s, 0x7FFFFFF0);  // announced, never sent
                    } else {
                        try {
                            ResultSet rs = db.select(sql);
                            // gid stands for an identity column: read-only.
                            const int gid = rs.indexOf("gid");
                            // The read-only mark travels inside the saved record set. The client's
                            // key search depends on it when there is no field "ID".
                            if (gid >= 0) rs.setReadOnly(gid, true);
                            QByteArray file = RecordSetFile::save(rs);
                            // Packing replaces the content of the array, so it has to come before
                            // sendBytes(), which announces the array's size.
                            PackStream(file);
                            sendInt(*s, 9999);
                            sendBytes(*s, file);
                        } catch (const DbError& e) {
                            // A 0 in place of 9999 tells the client that an error text follows
                            // instead of a record set.
                            sendInt(*s, 0);
                            sendBytes(*s, Gbk::encode(e.text()));
                        }
                    }
                } else if (code == 6) {
                    // A blob write carries the statement first and the packed content after it.
                    // The content is unpacked before it is bound to :Pbob, so the log and the
                    // table hold the plain bytes. Nothing is answered.
                    const QString sql = readText(*s);
                    QByteArray content = readBytes(*s);
                    UnpackStream(content);
                    note(QString("blob %1 %2").arg(sql, QString::fromUtf8(content)));
                    db.run(sql, {}, {{"Pbob", content}});
                } else {
                    // Any other code is taken to have neither payload nor answer, as 9800 and 9801
                    // around a transaction.
                    note(QString::number(code));
                }
                flush(*s);
            }
        }
    }

    QString db_;
    Mode mode_;
    quint16 port_ = 0;
    // Guards log_, which the service's thread appends to while a test may read it. db_ and mode_
    // are set before the thread starts and are not changed later.
    std::mutex m_;
    QStringList log_;
    std::thread thread_;
};

}  // namespace

TEST(RmoClient, HandshakeSendsLoginAndIdentification)
{
    TestHome home;
    {
        FakeService svc(home.file("svc.db"));
        TRmoClient c("127.0.0.1", svc.port());
        c.UserName = "张三";
        c.Password = "pw";
        c.ClientText = "QuTovu 6.0";
        // The port given here is -1, yet the service is reached: the port from the constructor is
        // used.
        EXPECT_TRUE(c.RemoteRegister("127.0.0.1", -1));
        EXPECT_EQ(c.RegisterReply, "ACCESS");
        EXPECT_TRUE(c.Connected);
        c.close();
        svc.finish();
        EXPECT_EQ(svc.log(), QStringList({"open 8290", "666 张三||pw", "778 QuTovu 6.0", "888"}));
    }
}

TEST(RmoClient, RefusedOpeningGetsNoLoginAndLeavesTheClientDisconnected)
{
    TestHome home;
    // Both ways of opening are tried, each against a service and a database file of its own, as
    // one refusal uses a service up.
    for (bool viaRegister : {false, true}) {
        FakeService svc(home.file(viaRegister ? "svc2.db" : "svc1.db"), FakeService::Mode::Refuse);
        TRmoClient c("127.0.0.1", svc.port());
        c.UserName = "张三";
        c.Password = "pw";
        c.AdapterList = "00:11:22:33:44:55";
        c.ClientText = "QuTovu 6.0";
        EXPECT_FALSE(viaRegister ? c.RemoteRegister("127.0.0.1", -1) : c.RemoteConnect("127.0.0.1", svc.port()));
        EXPECT_FALSE(c.Connected);
        EXPECT_FALSE(c.connected());
        EXPECT_TRUE(c.RegisterReply.isEmpty());
        // The service saw the socket close right after its answer: no
        // password, no identification, no register command.
        svc.finish();
        EXPECT_EQ(svc.log(), QStringList({"open 8290"})) << viaRegister;
    }
}

TEST(RmoClient, AReconnectRefusedByTheServiceSendsNoLoginAndStaysDisconnected)
{
    TestHome home;
    FakeService svc(home.file("svc.db"), FakeService::Mode::RefuseReopen);
    TRmoClient c("127.0.0.1", svc.port());
    c.UserName = "张三";
    c.Password = "pw";
    ASSERT_TRUE(c.RemoteConnect("127.0.0.1", svc.port()));
    // The reconnect runs in the background, so the state may be looked at only once reconnecting()
    // is false. The first drop meets the answer 1002, the second 1001.
    auto lineDrops = [&] {
        c.close();
        c.KeepAliveTimer();  // the probe fails: one reconnect in the background
        while (c.reconnecting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    lineDrops();
    EXPECT_FALSE(c.Connected);
    EXPECT_FALSE(c.connected());
    lineDrops();
    EXPECT_TRUE(c.Connected);
    EXPECT_TRUE(c.connected());
    c.close();
    svc.finish();
    // Three openings but two logins: the refused one in the middle is followed directly by the
    // next opening.
    EXPECT_EQ(svc.log(), QStringList({"open 8290", "666 张三||pw", "open 8290", "open 8290", "666 张三||pw"}));
}

TEST(RmoClient, SelectAndExecThroughTheHelpersRemoteRoute)
{
    TestHome home;
    FakeService svc(home.file("svc.db"));
    registerRmoClient();
    TRmoHelper helper(svc.port());
    ASSERT_TRUE(helper.Register("127.0.0.1", -1));

    EXPECT_EQ(helper.BeginTrans(), 4);
    // The 1 is the service's count of changed rows, passed through by the helper.
    EXPECT_EQ(helper.ExecSQL("insert into Goods(name,price) values('手机壳',12.5)"), 1);
    EXPECT_EQ(helper.ExecSQL("update Goods set name='贴膜' where id=1"), 1);
    helper.CommitTrans();
    TMyADOQuery q;
    helper.OpenSQL(q, "select id,name,price from Goods");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("name").toString(), "贴膜");
    EXPECT_EQ(q.FieldByName("id").toInt(), 1);

    // A refused statement raises with the service's text.
    try {
        helper.ExecSQL("insert into Missing values(1)");
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains("Missing"));
    }
    EXPECT_THROW(helper.OpenSQL(q, "select * from Missing"), DbError);
    // The connection has to be closed before finish(); otherwise the service's thread would sit in
    // its read until the ten seconds are over.
    auto* c = static_cast<TRmoClient*>(helper.client());
    c->close();
    svc.finish();
    const QStringList log = svc.log();
    EXPECT_TRUE(log.contains("9800"));
    EXPECT_TRUE(log.contains("9801"));
    EXPECT_TRUE(log.contains("exec update Goods set name='贴膜' where id=1"));
}

TEST(RmoClient, OversizedBlockIsRefused)
{
    TestHome home;
    FakeService svc(home.file("svc.db"), FakeService::Mode::Oversized);
    TRmoClient c("127.0.0.1", svc.port());
    c.timeoutMs = 5000;
    ASSERT_TRUE(c.RemoteConnect("127.0.0.1", svc.port()));
    // The announced size has to be refused by itself, without waiting for the bytes. The
    // connection is dropped too, since the rest of the stream can no longer be split into answers.
    EXPECT_THROW(c.RemoteSelect("select * from Goods"), RmoProtocolError);
    EXPECT_FALSE(c.connected());
}

TEST(RmoClient, TableOfSelect)
{
    RecordingMessageService msgs;
    setMessageService(&msgs);
    // The name comes back in lower case, extra spaces before it are skipped and a comma ends it.
    EXPECT_EQ(TRmoClient::TableOfSelect("select * from  PartBasic where 1=1"), "partbasic");
    EXPECT_EQ(TRmoClient::TableOfSelect("select a,b FROM T_Table,x"), "t_table");
    // A line break before "from" is not accepted in place of a space, although the statement is
    // valid SQL. The user sees a message and the call ends in SilentAbort.
    EXPECT_THROW(TRmoClient::TableOfSelect("select *\nfrom PartBasic"), SilentAbort);
    EXPECT_EQ(msgs.last(), "SQL语句错误！");
    // Only a plain identifier is taken as the table.
    for (const char* sql : {"select * from [PartBasic]", "select * from t;drop", "select * from (select 1)", "select * from x--"}) {
        EXPECT_THROW(TRmoClient::TableOfSelect(sql), SilentAbort) << sql;
        EXPECT_EQ(msgs.last(), "SQL语句错误！");
    }
    EXPECT_EQ(TRmoClient::TableOfSelect("select * from 手机_1"), "手机_1");
    EXPECT_THROW(TRmoClient::TableOfSelect("update x set a=1"), SilentAbort);
    EXPECT_EQ(msgs.last(), "无法自动提交，请先执行select");
    // The message service is a local object, so the global pointer has to be reset before it goes
    // out of scope.
    setMessageService(nullptr);
}

namespace {

// The statements the service executed, without the prefix.
QStringList executed(const QStringList& log)
{
    // The order is kept, and so is the leading "exec " or "blob ". Openings, logins and selects
    // are left out, so a test can compare writes alone.
    QStringList out;
    for (const QString& l : log)
        if (l.startsWith("exec ") || l.startsWith("blob ")) out << l;
    return out;
}

}  // namespace

TEST(RmoClient, HookedResultSetWritesItsEditsBack)
{
    TestHome home;
    FakeService svc(home.file("svc.db"));
    registerRmoClient();
    TRmoHelper helper(svc.port());
    ASSERT_TRUE(helper.Register("127.0.0.1", -1));
    helper.ExecSQL("insert into Phones(name) values('A1')");
    helper.ExecSQL("insert into Phones(name) values('B2')");
    helper.ExecSQL("insert into Tags values('K''1','old')");

    TMyADOQuery q;
    helper.OpenSQL(q, "select ID,name,price from Phones order by ID");
    // The remote route installs these two handlers. They send the statement to the service before
    // the local record set changes, so a refusal can still stop the post.
    ASSERT_TRUE(q.BeforePost && q.BeforeDelete);
    ASSERT_EQ(q.RecordCount(), 2);

    // An edit becomes an update of every data field but the key.
    q.Next();
    q.Edit();
    q.setFieldValue("name", "B2's");
    q.setFieldValue("price", Money::parse("12.5"));
    q.Post();
    EXPECT_EQ(q.FieldByName("name").toString(), "B2's");

    // An appended record becomes an insert; a null is written as NULL.
    q.Append();
    // The price is left unset and goes out as NULL. The key is not part of the insert at all; the
    // service assigns 3.
    q.setFieldValue("name", "C3");
    q.Post();
    EXPECT_EQ(q.RecordCount(), 3);

    // A delete removes the current record by its key.
    q.First();
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);

    // The service refuses (name is not null): the post stops, rows unchanged.
    q.First();
    q.Edit();
    q.setFieldValue("name", Value());
    // The failed post leaves the record in the Edit state with the refused value, so Cancel is
    // needed to bring "B2's" back.
    EXPECT_THROW(q.Post(), DbError);
    EXPECT_EQ(q.state(), TMyADOQuery::State::Edit);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("name").toString(), "B2's");
    q.Append();
    q.setFieldValue("price", 5);
    EXPECT_THROW(q.Post(), DbError);
    // Cancelling a refused append removes the new record, so the count is 2 again.
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 2);

    // A text key with a quote is quoted, the quote doubled.
    TMyADOQuery tags;
    // Two spaces and capitals in the select still give the table "tags" in the statements written
    // back. SQLite ignores the case of table names, so they reach Tags.
    helper.OpenSQL(tags, "select ID,name from  TAGS where 1=1");
    tags.Edit();
    tags.setFieldValue("name", "new");
    tags.Post();
    tags.Delete();

    auto* c = static_cast<TRmoClient*>(helper.client());
    c->close();
    svc.finish();
    // mid(3) drops the three inserts that set up the data. The two refused statements are in the
    // list as well, because the service logs before it executes.
    EXPECT_EQ(executed(svc.log()).mid(3),
              QStringList({"exec Update phones Set name='B2''s',price=12.5 where ID=2",
                           "exec insert into phones(name,price) values ('C3',NULL)",
                           "exec delete from phones where ID=1",
                           "exec Update phones Set name=NULL,price=12.5 where ID=2",
                           "exec insert into phones(name,price) values (NULL,5)",
                           "exec Update tags Set name='new' where ID='K''1'",
                           "exec delete from tags where ID='K''1'"}));
    DbConnection db(home.file("svc.db"));
    EXPECT_EQ(db.select("select ID,name from Phones order by ID").rowCount(), 2);
    EXPECT_EQ(db.scalar("select name from Phones where ID=2").toString(), "B2's");
    EXPECT_EQ(db.scalar("select name from Phones where ID=3").toString(), "C3");
    EXPECT_EQ(db.scalar("select count(*) from Tags").toInt(), 0);
}

TEST(RmoClient, InsertWithBlobsFetchesTheNewKeyAndSendsEachBlob)
{
    TestHome home;
    FakeService svc(home.file("svc.db"));
    TRmoClient c("127.0.0.1", svc.port());
    ASSERT_TRUE(c.RemoteConnect("127.0.0.1", svc.port()));
    TMyADOQuery q;
    // No field "ID": the key is the read-only gid.
    c.RemoteOpen(q, "select gid,name,pic,memo from Parts");
    ASSERT_EQ(TRmoClient::KeyField(q), "gid");
    q.Append();
    q.setFieldValue("name", "壳");
    q.setFieldValue("pic", QByteArray("PNG"));
    q.Post();
    // The key fetched from the service is stored in the new record although gid is read-only to
    // callers; the next line checks that the mark is in place afterwards.
    EXPECT_EQ(q.FieldByName("gid").toInt(), 1);
    EXPECT_TRUE(q.FieldReadOnly("gid"));
    EXPECT_EQ(q.Tag, 0);
    // The next edit reaches the service.
    q.Edit();
    q.setFieldValue("name", "膜");
    q.Post();
    c.close();
    svc.finish();
    QStringList log = svc.log();
    // With no UserName or Password set, no login follows the opening, so one removal is enough.
    log.removeFirst();  // the opening
    // A post sends the plain fields first and then one update for each blob. After an append the
    // new key has to be fetched in between, as the blob updates need it in their where clause. The
    // unset memo is sent with empty content, hence the trailing space, and the second post sends
    // both blobs again though only the name changed.
    EXPECT_EQ(log, QStringList({"select select gid,name,pic,memo from Parts",
                                "exec insert into parts(name) values ('壳')",
                                "select select max(gid) as myid from parts",
                                "blob update parts set pic=:Pbob where gid=1 PNG",
                                "blob update parts set memo=:Pbob where gid=1 ",
                                "exec Update parts Set name='膜' where gid=1",
                                "blob update parts set pic=:Pbob where gid=1 PNG",
                                "blob update parts set memo=:Pbob where gid=1 "}));
    DbConnection db(home.file("svc.db"));
    EXPECT_EQ(db.scalar("select pic from Parts where gid=1").toBlob(), QByteArray("PNG"));
}

// With a Connection set and no Register call, the helper queries that database directly. Without
// handlers, Post and Delete change only the records in memory, so the table still holds "A1".
TEST(RmoClient, LocalQueriesAreNotHooked)
{
    TestHome home;
    DbConnection db(home.file("local.db"));
    db.execute("create table Phones(ID integer primary key, name text)");
    db.execute("insert into Phones(name) values('A1')");
    registerRmoClient();
    TRmoHelper helper;
    helper.Connection = &db;
    TMyADOQuery q;
    helper.OpenSQL(q, "select ID,name from Phones");
    EXPECT_FALSE(q.BeforePost);
    EXPECT_FALSE(q.BeforeDelete);
    q.Edit();
    q.setFieldValue("name", "B2");
    q.Post();
    q.Delete();
    EXPECT_EQ(db.scalar("select name from Phones").toString(), "A1");
}

TEST(RmoClient, DatesGoBetweenHashesOnlyForAnAccessServiceAndOnlyWhenWellFormed)
{
    TestHome home;
    FakeService svc(home.file("svc.db"));
    TRmoClient c("127.0.0.1", svc.port());
    ASSERT_TRUE(c.RemoteRegister("127.0.0.1", -1));
    ASSERT_EQ(c.RegisterReply, "ACCESS");
    c.RemoteExecSQL("insert into Visits(seen) values('2024-01-01')");
    TMyADOQuery q;
    c.RemoteOpen(q, "select ID,seen from Visits");
    q.Edit();
    q.setFieldValue("seen", QDate(2024, 5, 1));
    EXPECT_THROW(q.Post(), DbError);  // this service's engine knows no "#" dates
    // The refused post left the record in the Edit state, so no new Edit() is needed. This text is
    // not a plain date: it goes out as an ordinary string with its quote doubled, even to an
    // ACCESS service.
    q.setFieldValue("seen", "2024-05-01#'");
    q.Post();
    // With the reply cleared the service no longer counts as ACCESS, and the same kind of date
    // value goes out between quotes.
    c.RegisterReply.clear();
    q.Edit();
    q.setFieldValue("seen", QDate(2024, 5, 2));
    q.Post();
    c.close();
    svc.finish();
    EXPECT_EQ(executed(svc.log()).mid(1),
              QStringList({"exec Update visits Set seen=#2024-05-01# where ID=1",
                           "exec Update visits Set seen='2024-05-01#''' where ID=1",
                           "exec Update visits Set seen='2024-05-02' where ID=1"}));
}
