#include "db/DbConnection.h"
#include "core/IniFile.h"
#include "settings/Backup.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void fillDatabase(DbConnection& db)
{
    db.executeScript("create table Goods(id integer primary key, name text, price MONEY);");
    for (int i = 0; i < 50; ++i) db.execute("insert into Goods(name,price) values(:v0,:v1)", {QString("商品%1").arg(i), Money::fromUnits(i)});
}

}  // namespace

TEST(Backup, NameStampAndInterval)
{
    TestHome home;
    IniFile ini = IniFile::sysSetup();
    EXPECT_EQ(backupNameStamp(QDateTime(QDate(2024, 3, 16), QTime(9, 5))), "2024_3_16_9_5");
    EXPECT_EQ(timedBackupInterval(ini), 0);
    ini.WriteBool("F_Bf", "CheckBox1", true);
    EXPECT_EQ(timedBackupInterval(ini), 0);  // 0 hours never fires
    ini.WriteInteger("F_Bf", "AdvEdit3", 2);
    EXPECT_EQ(timedBackupInterval(ini), 7200000);
    ini.WriteInteger("F_Bf", "AdvEdit3", 5000);
    EXPECT_EQ(timedBackupInterval(ini), INT_MAX);
    ini.WriteBool("F_Bf", "CheckBox1", false);
    EXPECT_EQ(timedBackupInterval(ini), 0);
}

TEST(Backup, TimedBackupWritesAValidCopyAndReportsFailure)
{
    TestHome home;
    DbConnection db(home.file("set.db"));
    fillDatabase(db);
    IniFile ini = IniFile::sysSetup();
    QDir().mkpath(home.file("bak"));
    ini.WriteString("F_Bf", "AdvEdit2", home.file("bak") + "/");
    QStringList log;
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 30));
    const QString file = runTimedBackup(at, ini, db, [&](const QString& t) { log << t; });
    EXPECT_EQ(file, home.file("bak/2024_3_5_9_7.Dat"));
    EXPECT_TRUE(log.isEmpty());
    {
        DbConnection copy(file, DbConnection::Mode::OpenExisting);
        EXPECT_EQ(copy.scalar("select count(*) from Goods").toInt(), 50);
        EXPECT_EQ(copy.scalar("select name from Goods where id=7").toString(), "商品6");
    }
    // Within the same minute the second backup replaces the first.
    db.execute("delete from Goods where id>10");
    runTimedBackup(at.addSecs(20), ini, db, [&](const QString& t) { log << t; });
    {
        DbConnection copy(file, DbConnection::Mode::OpenExisting);
        EXPECT_EQ(copy.scalar("select count(*) from Goods").toInt(), 10);
    }
    EXPECT_EQ(QDir(home.file("bak")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder without the file gives the log line and no file.
    ini.WriteString("F_Bf", "AdvEdit2", home.file("missing") + "/");
    runTimedBackup(at, ini, db, [&](const QString& t) { log << t; });
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("自动备份数据库失败："));
    EXPECT_FALSE(QFile::exists(home.file("missing/2024_3_5_9_7.Dat")));
}

TEST(Backup, ZipxRoundTripAndFormat)
{
    TestHome home;
    const QString file = home.file("x.Dat");
    QByteArray data;
    for (int i = 0; i < 100000; ++i) data += char(i * 7 % 251);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString packed;
    PackFileZipx(file, packed);
    ASSERT_EQ(packed, file + ".zipx");
    const QByteArray z = readAll(packed);
    EXPECT_EQ(quint32(uchar(z[0])) | quint32(uchar(z[1])) << 8 | quint32(uchar(z[2])) << 16 | quint32(uchar(z[3])) << 24,
              quint32(data.size()));
    EXPECT_EQ(uchar(z[4]), 0x78);  // zlib header
    QFile::remove(file);
    QString unpacked;
    UnpackFileZipx(packed, unpacked);
    EXPECT_EQ(unpacked, file);
    EXPECT_EQ(readAll(file), data);
    EXPECT_TRUE(QFile::exists(packed));

    // An empty file: four zero bytes and the stream of nothing.
    const QString empty = home.file("e.Dat");
    QFile(empty).open(QIODevice::WriteOnly);
    PackFileZipx(empty, packed);
    EXPECT_EQ(readAll(packed).left(4), QByteArray(4, '\0'));
    QFile::remove(empty);
    UnpackFileZipx(packed, unpacked);
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(readAll(empty).size(), 0);

    // A missing file packs to its own name; a damaged one raises.
    PackFileZipx(home.file("none.Dat"), packed);
    EXPECT_EQ(packed, home.file("none.Dat"));
    QFile bad(home.file("b.Dat.zipx"));
    bad.open(QIODevice::WriteOnly);
    bad.write(QByteArray("\xff\xff\xff\x7f", 4) + "garbage");
    bad.close();
    EXPECT_THROW(UnpackFileZipx(home.file("b.Dat.zipx"), unpacked), std::runtime_error);
}

namespace {

// A minimal SMTP server on 127.0.0.1 for one session, run on its own thread:
// EHLO, optional STARTTLS, AUTH LOGIN, MAIL, RCPT, DATA, QUIT.
class SmtpServer {
public:
    struct Seen {
        bool tlsAtAuth = false;
        bool authSeen = false;
        QByteArray user, password, data;
        QStringList recipients;
    };

    SmtpServer(bool offerStartTls, QString cert, QString key) : tls_(offerStartTls), cert_(cert), key_(key)
    {
        std::promise<quint16> port;
        auto f = port.get_future();
        thread_ = std::thread([this, p = std::move(port)]() mutable { serve(p); });
        port_ = f.get();
    }
    ~SmtpServer()
    {
        if (thread_.joinable()) thread_.join();
    }
    quint16 port() const { return port_; }
    Seen wait()
    {
        thread_.join();
        return seen_;
    }

private:
    class Server : public QTcpServer {
    protected:
        void incomingConnection(qintptr d) override
        {
            auto* s = new QSslSocket(this);
            s->setSocketDescriptor(d);
            addPendingConnection(s);
        }
    };

    static QByteArray line(QSslSocket& s)
    {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(10000)) return QByteArray();
        return s.readLine().trimmed();
    }
    static void say(QSslSocket& s, const QByteArray& text)
    {
        s.write(text + "\r\n");
        s.waitForBytesWritten(5000);
    }

    void serve(std::promise<quint16>& port)
    {
        Server server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        if (!server.waitForNewConnection(20000)) return;
        auto* s = static_cast<QSslSocket*>(server.nextPendingConnection());
        say(*s, "220 localhost ESMTP test");
        for (;;) {
            const QByteArray l = line(*s);
            if (l.isEmpty() && s->state() != QAbstractSocket::ConnectedState) break;
            const QByteArray cmd = l.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                if (tls_ && !s->isEncrypted()) say(*s, "250-localhost\r\n250-STARTTLS\r\n250 AUTH LOGIN PLAIN");
                else say(*s, "250-localhost\r\n250 AUTH LOGIN PLAIN");
            } else if (l.toUpper() == "STARTTLS" && tls_) {
                say(*s, "220 go ahead");
                s->setLocalCertificate(QSslCertificate(readAll(cert_)));
                s->setPrivateKey(QSslKey(readAll(key_), QSsl::Rsa));
                s->startServerEncryption();
                if (!s->waitForEncrypted(10000)) break;
            } else if (l.toUpper().startsWith("AUTH LOGIN")) {
                seen_.authSeen = true;
                seen_.tlsAtAuth = s->isEncrypted();
                const QList<QByteArray> parts = l.split(' ');
                if (parts.size() > 2) {
                    seen_.user = QByteArray::fromBase64(parts[2]);
                } else {
                    say(*s, "334 VXNlcm5hbWU6");
                    seen_.user = QByteArray::fromBase64(line(*s));
                }
                say(*s, "334 UGFzc3dvcmQ6");
                seen_.password = QByteArray::fromBase64(line(*s));
                say(*s, "235 ok");
            } else if (cmd == "MAIL") {
                say(*s, "250 ok");
            } else if (cmd == "RCPT") {
                seen_.recipients << QString::fromUtf8(l.mid(8));
                say(*s, "250 ok");
            } else if (cmd == "DATA") {
                say(*s, "354 go");
                for (;;) {
                    const QByteArray d = line(*s);
                    if (d == "." || (d.isEmpty() && s->state() != QAbstractSocket::ConnectedState)) break;
                    seen_.data += d + "\n";
                }
                say(*s, "250 queued");
            } else if (cmd == "QUIT") {
                say(*s, "221 bye");
                break;
            } else {
                say(*s, "502 no");
            }
        }
        s->disconnectFromHost();
    }

    bool tls_;
    QString cert_, key_;
    quint16 port_ = 0;
    Seen seen_;
    std::thread thread_;
};

struct MailFixture : ::testing::Test {
    TestHome home;
    QString cert, key, file;
    void SetUp() override
    {
        cert = home.file("cert.pem");
        key = home.file("key.pem");
        const int rc = QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                                     cert, "-days", "2", "-subj", "/CN=localhost", "-addext",
                                                     "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        ASSERT_EQ(rc, 0) << "openssl is needed (scripts/install-deps.sh)";
        file = home.file("2024_3_5_9_7.Dat");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'B') + "backup end");
    }
    std::unique_ptr<TEmail> mail(quint16 port, QStringList* failures)
    {
        auto m = std::make_unique<TEmail>();
        m->SetHost("127.0.0.1");
        m->SetPort(port);
        m->SetUserName("shop@example.com");
        m->SetPassword("mail-secret");
        m->SetToAddress("boss@example.com;keeper@example.com");
        m->SetFileName(file);
        m->SetCaFile(cert);
        m->SetFailureCallback([failures](const QString& t) { *failures << t; });
        return m;
    }
};

}  // namespace

TEST_F(MailFixture, BackupMailGoesOverStartTlsWithTheFileAttached)
{
    SmtpServer server(true, cert, key);
    QStringList failures;
    EXPECT_TRUE(mail(server.port(), &failures)->Execute());
    const SmtpServer::Seen seen = server.wait();
    EXPECT_TRUE(failures.isEmpty()) << failures.join("|").toStdString();
    EXPECT_TRUE(seen.authSeen);
    EXPECT_TRUE(seen.tlsAtAuth);
    EXPECT_EQ(seen.user, "shop@example.com");
    EXPECT_EQ(seen.password, "mail-secret");
    EXPECT_EQ(seen.recipients.size(), 2);
    EXPECT_TRUE(seen.data.contains("2024_3_5_9_7.Dat.zipx"));
    // The attachment is the packed file, which is deleted afterwards.
    EXPECT_FALSE(QFile::exists(file + ".zipx"));
    EXPECT_TRUE(QFile::exists(file));
    const int at = seen.data.indexOf("filename=\"2024_3_5_9_7.Dat.zipx\"");
    ASSERT_GE(at, 0);
    const int start = seen.data.indexOf("\n\n", at) + 2;
    const int end = seen.data.indexOf("\n--", start);
    QByteArray attached = QByteArray::fromBase64(seen.data.mid(start, end - start).replace("\n", ""));
    const QString zipx = home.file("got.Dat.zipx");
    QFile out(zipx);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(attached);
    out.close();
    QString unpacked;
    UnpackFileZipx(zipx, unpacked);
    EXPECT_EQ(readAll(unpacked), readAll(file));
}

TEST_F(MailFixture, ServerWithoutStartTlsGetsNoPassword)
{
    SmtpServer server(false, cert, key);
    QStringList failures;
    EXPECT_FALSE(mail(server.port(), &failures)->Execute());
    const SmtpServer::Seen seen = server.wait();
    EXPECT_FALSE(seen.authSeen);
    EXPECT_TRUE(seen.password.isEmpty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("备份邮件发送失败："));
    EXPECT_FALSE(QFile::exists(file + ".zipx"));
}
