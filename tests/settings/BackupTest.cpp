/*
 * Tests the backup path from the settings to the mailed file: naming and interval, the database
 * copy, packing, mail over STARTTLS, and the PostgreSQL dump and restore calls. Most tests work in
 * a TestHome folder that also holds SysSetup.ini, write settings there, run a backup and open the
 * resulting file as a database of its own. The mail tests share a fixture and talk to a local SMTP
 * server that records what it received. Several tests let a second connection or thread work
 * during a copy, to prove that a backup holds one committed state.
 */
#include "db/DbConnection.h"
#include "core/IniFile.h"
#include "settings/Backup.h"
#include "settings/Restore.h"
#include "db/PgTools.h"
#include "Engines.h"
#include "core/SecretStore.h"
#include "TestHome.h"
#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace {

// A file that cannot be opened reads as empty, just like an empty file, so the empty-file case
// below also asks whether the file exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In a fresh table the ids run from 1 but the names from 0, so the row with id 7 is 商品6.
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
    // No part of the stamp is padded: five past nine gives 9_5, not 09_05.
    EXPECT_EQ(backupNameStamp(QDateTime(QDate(2024, 3, 16), QTime(9, 5))), "2024_3_16_9_5");
    EXPECT_EQ(timedBackupInterval(ini), 0);
    ini.WriteBool("F_Bf", "CheckBox1", true);
    EXPECT_EQ(timedBackupInterval(ini), 0);  // 0 hours never fires
    ini.WriteInteger("F_Bf", "AdvEdit3", 2);
    // The setting is in hours and the result in milliseconds: 2 * 3,600,000 = 7,200,000.
    EXPECT_EQ(timedBackupInterval(ini), 7200000);
    ini.WriteInteger("F_Bf", "AdvEdit3", 5000);
    // 5000 hours are 18,000,000,000 ms, beyond the 2,147,483,647 an int holds, so the interval is
    // capped instead of wrapping round.
    EXPECT_EQ(timedBackupInterval(ini), INT_MAX);
    // The tick box outranks the hours: 5000 is still stored, yet the interval is 0.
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
    // The 30 seconds do not reach the name. The second run, 20 seconds later at 9:07:50, therefore
    // gets the same file name.
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 30));
    const QString file = runTimedBackup(at, ini, db, [&](const QString& t) { log << t; });
    EXPECT_EQ(file, home.file("bak/2024_3_5_9_7.Dat"));
    EXPECT_TRUE(log.isEmpty());
    {
        // The inner scope closes this connection before the next backup replaces the file.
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
    // Hidden files are counted too, so a temporary file left beside the backup would make this
    // more than 1.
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
    // The values repeat only after 251 bytes, a prime that does not line up with power-of-two
    // buffers, so a swapped or repeated chunk shows in the comparison.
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
    // The packed file opens with the unpacked size, lowest byte first: 100000 is 0x186A0, stored
    // as A0 86 01 00.
    EXPECT_EQ(quint32(uchar(z[0])) | quint32(uchar(z[1])) << 8 | quint32(uchar(z[2])) << 16 | quint32(uchar(z[3])) << 24,
              quint32(data.size()));
    EXPECT_EQ(uchar(z[4]), 0x78);  // zlib header
    // With the original gone, the file found at this path afterwards can only come from unpacking.
    QFile::remove(file);
    QString unpacked;
    UnpackFileZipx(packed, unpacked);
    EXPECT_EQ(unpacked, file);
    EXPECT_EQ(readAll(file), data);
    EXPECT_TRUE(QFile::exists(packed));

    // An empty file: four zero bytes and the stream of nothing.
    const QString empty = home.file("e.Dat");
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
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
    // The header claims 0x7FFFFFFF bytes and what follows is no zlib stream, so unpacking has to
    // fail with an exception and not return a partial file.
    bad.write(QByteArray("\xff\xff\xff\x7f", 4) + "garbage");
    bad.close();
    EXPECT_THROW(UnpackFileZipx(home.file("b.Dat.zipx"), unpacked), std::runtime_error);
}

namespace {

// Gives each mail test its own home, a fresh certificate and key, and a 5010-byte file to send.
// mail() builds a sender for that file with two recipients separated by a semicolon. The failure
// list is captured by pointer, so it must outlive the sender.
struct MailFixture : ::testing::Test {
    TestHome home;
    QString cert, key, file;
    void SetUp() override
    {
        cert = home.file("cert.pem");
        key = home.file("key.pem");
        ASSERT_TRUE(SmtpServer::makeCertificate(cert, key)) << "openssl is needed (scripts/install-deps.sh)";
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
        // The server's own certificate serves as the CA file, which lets the client verify a
        // certificate no public authority signed.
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
    // Seeing a login is not enough: it must have come after the switch to TLS, or the password
    // would have crossed in clear.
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
    // The part's headers end at a blank line, and + 2 steps over its two newlines. The base64 body
    // runs to the next line starting with two hyphens, the MIME boundary; its line breaks are
    // removed before decoding.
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
    // When the server does not offer STARTTLS, the send gives up before logging in: false is
    // returned, one failure text is reported, and the packed file is removed as after a success.
    EXPECT_FALSE(mail(server.port(), &failures)->Execute());
    const SmtpServer::Seen seen = server.wait();
    EXPECT_FALSE(seen.authSeen);
    EXPECT_TRUE(seen.password.isEmpty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("备份邮件发送失败："));
    EXPECT_FALSE(QFile::exists(file + ".zipx"));
}

TEST(BackupSettings, SaveKeepsRecipientsProtectsThePasswordAndChecksAddresses)
{
    TestHome home;
    IniFile ini = IniFile::sysSetup();
    BackupSettings b;
    b.CheckBox3 = true;
    b.AdvEdit8 = "boss@example.com; keeper@shop.cn";
    b.mail.host = "smtp.example.com";
    b.mail.port = 587;
    b.mail.user = "shop@example.com";
    b.mail.password = "mail-secret";
    saveBackupSettings(ini, b);
    // Unticked: the stored recipients stay.
    b.CheckBox3 = false;
    b.AdvEdit8 = "other@example.com";
    saveBackupSettings(ini, b);
    EXPECT_EQ(ini.ReadString("F_Bf", "AdvEdit8"), "boss@example.com; keeper@shop.cn");
    EXPECT_FALSE(readBackupSettings(ini).CheckBox3);
    // The password is stored protected only.
    EXPECT_FALSE(readAll(home.file("SysSetup.ini")).contains("mail-secret"));
    EXPECT_TRUE(SecretStore::isProtected(ini.ReadString("F_Bf", "SmtpPass")));
    EXPECT_EQ(backupMailSettings(ini).password, "mail-secret");
    EXPECT_EQ(backupMailSettings(ini).port, 587);

    // Refused recipients change nothing.
    b.CheckBox3 = true;
    // In order: no at sign, no domain, no local part, a line break that would begin another SMTP
    // command, a space inside the second address of a list, and two at signs. One bad entry
    // refuses the whole list, and the save throws.
    for (const char* bad : {"boss", "boss@", "@example.com", "a@b.cn\r\nRCPT TO:<x@y.cn>", "a@b.cn;c d@e.cn", "a@b@c.cn"}) {
        b.AdvEdit8 = QString::fromUtf8(bad);
        EXPECT_FALSE(checkRecipients(b.AdvEdit8).isEmpty()) << bad;
        EXPECT_THROW(saveBackupSettings(ini, b), std::invalid_argument) << bad;
    }
    EXPECT_EQ(ini.ReadString("F_Bf", "AdvEdit8"), "boss@example.com; keeper@shop.cn");
    // A comma separates as well as a semicolon, and a trailing separator is no error.
    EXPECT_TRUE(checkRecipients("a@b.cn,c@d.cn;").isEmpty());

    // A clear value of an older file is read and rewritten protected.
    ini.WriteString("F_Bf", "SmtpPass", "old-clear");
    EXPECT_EQ(backupMailSettings(ini).password, "old-clear");
    b = readBackupSettings(ini);
    saveBackupSettings(ini, b);
    EXPECT_TRUE(SecretStore::isProtected(ini.ReadString("F_Bf", "SmtpPass")));
    EXPECT_FALSE(readAll(home.file("SysSetup.ini")).contains("old-clear"));
}

TEST(Backup, PackingAndTheCopyTellTheirSteps)
{
    TestHome home;
    // Packing: one zlib stream at level 9 as a single call makes it, fed in
    // chunks that are told as they go.
    const QString file = home.file("big.Dat");
    QByteArray data;
    // The 17 bytes beyond 3 MiB leave a short last chunk, and its report must still bring the
    // progress exactly to the total.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) data += char((i * 31 + i / 4096) % 253);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    std::vector<qint64> packed;
    QString result;
    PackFileZipx(file, result, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, data.size());
        packed.push_back(done);
    });
    ASSERT_EQ(result, file + ".zipx");
    ASSERT_GE(packed.size(), 3u);
    EXPECT_TRUE(std::is_sorted(packed.begin(), packed.end()));
    EXPECT_EQ(packed.back(), data.size());
    // qCompress puts its size header highest byte first, the packed file lowest first. Skipping
    // four bytes on both sides compares the zlib streams alone.
    EXPECT_EQ(readAll(result).mid(4), qCompress(data, 9).mid(4));

    // The copy of a set in steps: pages told up to the whole, and a copy
    // that holds the rows of the moment it began although another
    // connection commits between its steps.
    const QString set = home.file("set.db");
    DbConnection db(set);
    fillDatabase(db);
    db.executeScript("create table Filler(b text);");
    // One transaction around the inserts makes a single commit of 6000 rows of 1000 characters,
    // enough pages for the copy to need several steps.
    db.begin();
    for (int i = 0; i < 6000; ++i) db.execute("insert into Filler(b) values(:v0)", {QString(1000, QChar('a' + i % 26))});
    db.commit();
    DbConnection writer(set);
    std::vector<std::pair<qint64, qint64>> steps;
    backupSetFile(set, home.file("a.Dat"), [&](qint64 done, qint64 total) {
        // The list is still empty only in the first progress call, so the delete is committed
        // once, in the middle of the copy. The source then has 3000 rows, while the copy must
        // still show 6000.
        if (steps.empty()) writer.execute("delete from Filler where rowid % 2 = 0");
        steps.emplace_back(done, total);
    });
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.back().first, steps.back().second);
    // The first report must fall short of the total; otherwise the delete would have run after the
    // last page and proved nothing.
    EXPECT_LT(steps.front().first, steps.front().second);
    DbConnection copy(home.file("a.Dat"), DbConnection::Mode::OpenExisting);
    EXPECT_EQ(copy.scalar("PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(copy.scalar("select count(*) from Filler").toInt(), 6000);
    EXPECT_EQ(db.scalar("select count(*) from Filler").toInt(), 3000);
}

TEST(Backup, ManualAndExitFileNames)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_THROW(manualBackupFile("   ", at), std::invalid_argument);
    // The folder is trimmed and joined to the stamp with a slash; a folder of blanks only throws.
    EXPECT_EQ(manualBackupFile(" /tmp/bak ", at), "/tmp/bak/2024_3_5_9_7.Dat");
    // The exit name gets .Dat appended even when it already ends in it.
    EXPECT_EQ(exitBackupFile("/tmp/a.Dat"), "/tmp/a.Dat.Dat");
}

TEST(Backup, HoldsTheRowsCommittedWhenItBegan)
{
    TestHome home;
    const QString set = home.file("set.db");
    {
        DbConnection db(set);
        fillDatabase(db);
        // Enough pages that the copy takes a while.
        db.executeScript("create table Filler(b text);");
        for (int i = 0; i < 3000; ++i) db.execute("insert into Filler(b) values(:v0)", {QString(1000, QChar('a' + i % 26))});
    }
    DbConnection writer(set);
    writer.begin();
    // Left open, these two statements count for nothing. Once committed they make 51 goods and,
    // with every third of the 3000 rows gone, 2000 filler rows.
    writer.execute("insert into Goods(name,price) values('未提交',:v0)", {Money(1)});
    writer.execute("delete from Filler where rowid % 3 = 0");
    // The open write transaction is not in the copy.
    backupSetFile(set, home.file("a.Dat"));
    {
        DbConnection copy(home.file("a.Dat"), DbConnection::Mode::OpenExisting);
        EXPECT_EQ(copy.scalar("PRAGMA quick_check").toString(), "ok");
        EXPECT_EQ(copy.scalar("select count(*) from Goods").toInt(), 50);
        EXPECT_EQ(copy.scalar("select count(*) from Filler").toInt(), 3000);
    }
    // It commits while a copy runs: the copy holds one moment, before or
    // after the commit, never a mix.
    std::thread backup([&] { backupSetFile(set, home.file("b.Dat")); });
    writer.commit();
    backup.join();
    DbConnection copy(home.file("b.Dat"), DbConnection::Mode::OpenExisting);
    EXPECT_EQ(copy.scalar("PRAGMA quick_check").toString(), "ok");
    const int goods = int(copy.scalar("select count(*) from Goods").toInt());
    const int filler = int(copy.scalar("select count(*) from Filler").toInt());
    // Goods and filler change in the same transaction, so a pair such as 51 and 3000 would mean
    // that the copy mixed pages from both sides of the commit.
    EXPECT_TRUE((goods == 50 && filler == 3000) || (goods == 51 && filler == 2000)) << goods << " " << filler;
}

TEST_F(MailFixture, TwoOverlappingSendsOfOneBackupBothArrive)
{
    // The last argument sets the server up for two mails. Both senders pack the same backup at
    // once, so neither may overwrite or delete the other's packed file, while the attachment name
    // stays the same for both.
    SmtpServer server(true, cert, key, 2);
    QStringList failures;
    auto a = mail(server.port(), &failures);
    auto b = mail(server.port(), &failures);
    std::thread ta([&] { a->Execute(); });
    std::thread tb([&] { b->Execute(); });
    ta.join();
    tb.join();
    const auto seen = server.waitAll();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) EXPECT_TRUE(s.data.contains("filename=\"2024_3_5_9_7.Dat.zipx\""));
    EXPECT_TRUE(failures.isEmpty()) << failures.join("|").toStdString();
    EXPECT_TRUE(QFile::exists(file));
    // No packed file or send folder is left.
    EXPECT_EQ(QDir(home.path()).entryList({"*.zipx", ".send-*"}, QDir::AllEntries | QDir::Hidden).size(), 0);
}

TEST_F(MailFixture, TheTimedBackupLogsInWithTheProtectedPassword)
{
    SmtpServer server(true, cert, key);
    DbConnection db(home.file("set.db"));
    fillDatabase(db);
    IniFile ini = IniFile::sysSetup();
    BackupSettings b;
    b.CheckBox1 = true;
    b.AdvEdit2 = home.path();
    b.AdvEdit3 = 1;
    b.CheckBox3 = true;
    b.AdvEdit8 = "boss@example.com";
    b.mail = {"127.0.0.1", server.port(), "shop@example.com", "mail-secret", cert};
    saveBackupSettings(ini, b);
    // The certificate path is written straight to the settings, so the TLS check does not depend
    // on saveBackupSettings storing it.
    ini.WriteString("F_Bf", "SmtpCaFile", cert);
    // The file holds no clear password at this point, so the login seen by the server proves that
    // the timed backup turned the protected value back.
    ASSERT_FALSE(readAll(home.file("SysSetup.ini")).contains("mail-secret"));
    QStringList log;
    runTimedBackup(QDateTime(QDate(2024, 3, 5), QTime(9, 8)), ini, db, [&](const QString& t) { log << t; });
    const SmtpServer::Seen seen = server.wait();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(seen.tlsAtAuth);
    EXPECT_EQ(seen.password, "mail-secret");
    EXPECT_TRUE(seen.data.contains("2024_3_5_9_8.Dat.zipx"));
}

TEST(ServerBackup, PgDumpWithAnArgumentListAndThePasswordInTheEnvironmentOnly)
{
    // In the connection string the password is quoted and holds a space and an escaped quote; once
    // parsed it reads p w'x.
    const PgTools::ToolCall c =
        PgTools::dumpCall("postgresql:host=/tmp/s port=5433 user=shop password='p w\\'x' dbname=qutovu", "/tmp/a b.Dat");
    EXPECT_EQ(c.program, "pg_dump");
    EXPECT_TRUE(c.arguments.contains("--format=custom"));
    EXPECT_TRUE(c.arguments.contains("--file=/tmp/a b.Dat"));
    // Command-line arguments show in the system's process list, so no argument may carry any part
    // of the password; it travels in PGPASSWORD.
    for (const QString& a : c.arguments) EXPECT_FALSE(a.contains("p w")) << a.toStdString();
    EXPECT_EQ(c.environment.value("PGPASSWORD"), "p w'x");
    EXPECT_FALSE(PgTools::listCall("x").environment.contains("PGPASSWORD"));
    // The restore's tool likewise, into the database the path names.
    const QString conn = "postgresql:host=/tmp/s port=5433 user=shop password='p w\\'x' dbname=qutovu";
    // Only the database name is swapped; host and password carry over, as the restore call below
    // shows.
    const QString other = PgTools::withDatabase(conn, "qutovu_restore_1");
    EXPECT_EQ(PgTools::databaseOf(conn), "qutovu");
    EXPECT_EQ(PgTools::databaseOf(other), "qutovu_restore_1");
    const PgTools::ToolCall r = PgTools::restoreCall(other, "/tmp/a b.Dat");
    EXPECT_EQ(r.program, "pg_restore");
    EXPECT_EQ(r.arguments.last(), "/tmp/a b.Dat");
    EXPECT_TRUE(r.arguments.contains("--no-owner"));
    EXPECT_TRUE(r.arguments.contains("--exit-on-error"));
    // value(0) gives an empty string if no such argument exists, so the check below fails with a
    // message instead of reading past the list.
    const QString target = r.arguments.filter("--dbname=").value(0);
    EXPECT_TRUE(target.contains("dbname='qutovu_restore_1'") && target.contains("host='/tmp/s'")) << target.toStdString();
    for (const QString& a : r.arguments) EXPECT_FALSE(a.contains("p w")) << a.toStdString();
    EXPECT_EQ(r.environment.value("PGPASSWORD"), "p w'x");

    TestHome home;
    TestDatabase base(Engine::PostgreSQL, home);
    const QString file = home.file("2024_3_5_9_7.Dat");
    {
        DbConnection db(base.path());
        fillDatabase(db);
        backupDatabase(db, file);
    }
    // PGDMP is the signature at the start of a pg_dump archive in custom format.
    EXPECT_TRUE(readAll(file).startsWith("PGDMP"));
    EXPECT_TRUE(PgTools::isServerBackup(file));
    EXPECT_FALSE(PgTools::isServerBackup(home.file("none.Dat")));
    // Such a file is no backup a set of the embedded engine restores.
    EXPECT_EQ(Restore::checkCandidate(file), Restore::notOursText());
}

TEST(Backup, TheTimedBackupDuringAnOpenTransactionCopiesOnlyCommittedRows)
{
    TestHome home;
    DbConnection db(home.file("set.db"));
    fillDatabase(db);
    IniFile ini = IniFile::sysSetup();
    ini.WriteString("F_Bf", "AdvEdit2", home.path() + "/");
    db.begin();
    // The delete is open on the very connection that is handed to the backup, so copying through
    // that connection's own view would give 0 rows instead of 50.
    db.execute("delete from Goods");
    const QString file = runTimedBackup(QDateTime(QDate(2024, 3, 5), QTime(9, 7)), ini, db, {});
    db.rollback();
    DbConnection copy(file, DbConnection::Mode::OpenExisting);
    EXPECT_EQ(copy.scalar("select count(*) from Goods").toInt(), 50);
}
