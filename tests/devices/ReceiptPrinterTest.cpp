/*
 * Checks the top-up receipt from its bytes to its delivery. A fixed record and fixed print time go
 * through receiptBytes with four sets of settings, and the result is compared with stored golden
 * files and a few fragments written out by hand. Printer names are then parsed as host and port,
 * and finally a receipt is sent to a plain file acting as the device and to a local socket. The
 * device folders and the settings file are shared state, so the last test prepares both before it
 * prints.
 */
#include "devices/ReceiptPrinter.h"

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <future>

namespace {

TPrint_Hycz record()
{
    TPrint_Hycz r;
    r.M_ID = QStringLiteral("M0001");
    r.M_Name = QStringLiteral("王小明");
    r.DateTime = QStringLiteral("2024-03-05 10:20:30");
    r.Balance = Money::parse(QStringLiteral("320.5"));
    // Paid and Bonus are added on the receipt: 100 + 20 gives the 120 expected in the deposit
    // line.
    r.Paid = Money(100);
    r.Bonus = Money(20);
    r.Operator = QStringLiteral("管理员");
    r.Settlement = QStringLiteral("现金");
    r.Note = QStringLiteral("充值送礼😀");  // outside GBK: prints "?"
    return r;
}

const QString kPrintTime = QStringLiteral("2024-03-05 10:21:00");

// Returns the stored bytes for a case. With QUTOVU_WRITE_GOLDEN set, it first overwrites the file
// with the actual bytes, so the comparison then holds by construction and the new file has to be
// checked by eye. An unreadable file yields a marker text, which makes the comparison fail with
// the case's name in it.
QByteArray golden(const char* name, const QByteArray& actual)
{
    const QString path = QStringLiteral(QUTOVU_GOLDEN_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".bin");
    if (qEnvironmentVariableIsSet("QUTOVU_WRITE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) out.write(actual);
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden " + QByteArray(name) + ">");
}

}  // namespace

TEST(ReceiptPrinter, BytesEqualTheGoldenFiles)
{
    struct Case {
        const char* name;
        ReceiptSettings s;
    };
    auto settings = [](const char* bt1, const char* bt2, bool qx, int fs, int kh) {
        ReceiptSettings s;
        s.bt1 = QString::fromUtf8(bt1);
        s.bt2 = QString::fromUtf8(bt2);
        s.jz1 = QStringLiteral("谢谢惠顾");
        s.jz2 = QString();
        s.qx = qx;
        s.fs = fs;
        s.kh = kh;
        return s;
    };
    // The checks after the loop pick these cases by index, so their order matters.
    const Case cases[] = {
        {"copies2_drawer", settings("通达手机", "通达手机", true, 2, 2)},  // 8-byte titles
        {"drawer_no_copies", settings("通达手机", "", true, 0, 3)},
        {"titles16", settings("通达手机连锁门店", "通达手机连锁门店", false, 1, 1)},  // 16-byte titles
        {"no_titles_kh0", settings("", "", false, 1, 0)},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = ReceiptPrinter::receiptBytes(c.s, record(), kPrintTime);
        EXPECT_EQ(bytes, golden(c.name, bytes)) << c.name;
    }
    // What the golden files hold, spelled out once.
    const QByteArray two = ReceiptPrinter::receiptBytes(cases[0].s, record(), kPrintTime);
    // The sequence contains a zero byte, hence the explicit length; without it the literal would
    // end after two bytes. It occurs once although fs asks for two copies.
    EXPECT_EQ(two.count(QByteArray("\x1b\x70\x00\x3c\xff", 5)), 1);
    // An 8-byte title gets (16 - 8) / 2 = 4 spaces in the large type, and (32 - 8) / 2 = 12 in the
    // normal type checked below. A 16-byte title gets 0 and 8.
    EXPECT_TRUE(two.startsWith(QByteArray("\x1b\x70\x00\x3c\xff\x1b\x21\x30    ", 12)));
    EXPECT_EQ(two.count(QByteArray("\x1b\x21\x00", 3)), 2);
    EXPECT_TRUE(two.contains(QByteArray("\x1b\x21\x00", 3) + QByteArray(12, ' ') + Gbk::encode(QStringLiteral("通达手机")) + "\n"));
    EXPECT_TRUE(two.contains(Gbk::encode(QStringLiteral("实际存入：120\n"))));
    EXPECT_TRUE(two.contains(Gbk::encode(QStringLiteral("卡内余额：320.5\n"))));
    EXPECT_TRUE(two.contains(Gbk::encode(QStringLiteral("备注：充值送礼")) + "?\n"));
    // With fs 0 no receipt text is produced even though a title is set; only the drawer bytes
    // remain.
    EXPECT_EQ(ReceiptPrinter::receiptBytes(cases[1].s, record(), kPrintTime), QByteArray("\x1b\x70\x00\x3c\xff", 5));
    const QByteArray sixteen = ReceiptPrinter::receiptBytes(cases[2].s, record(), kPrintTime);
    EXPECT_TRUE(sixteen.startsWith("\x1b\x21\x30" + Gbk::encode(QStringLiteral("通达手机连锁门店")) + "\n\x1b\x21"));
    EXPECT_TRUE(sixteen.contains(QByteArray("\x1b\x21\x00", 3) + QByteArray(8, ' ') + Gbk::encode(QStringLiteral("通达手机连锁门店")) + "\n"));
    const QByteArray plain = ReceiptPrinter::receiptBytes(cases[3].s, record(), kPrintTime);
    EXPECT_TRUE(plain.startsWith(QByteArray(32, '*') + "\n"));
    EXPECT_TRUE(plain.endsWith(Gbk::encode(QStringLiteral("谢谢惠顾")) + "\n\n"));
}

TEST(ReceiptPrinter, NetworkNames)
{
    QString host;
    quint16 port = 0;
    // Without a port in the name, 9100 is filled in.
    EXPECT_TRUE(ReceiptPrinter::parseNetworkPrinter("192.168.1.50", &host, &port));
    EXPECT_EQ(port, 9100);
    EXPECT_TRUE(ReceiptPrinter::parseNetworkPrinter("pos.shop.lan:9101", &host, &port));
    EXPECT_EQ(host, "pos.shop.lan");
    EXPECT_EQ(port, 9101);
    // Port 0 and ports above 65535 are refused, as are bare names, paths, blanks and anything
    // after the digits. The out pointers may be left off.
    for (const char* bad : {"", "lp0", "/dev/usb/lp0", "1.2.3.4:0", "1.2.3.4:70000", "a b:9100", "../x:1", "1.2.3.4:9100;rm"})
        EXPECT_FALSE(ReceiptPrinter::parseNetworkPrinter(QString::fromLatin1(bad))) << bad;
}

// The receipt of the settings reaches a device file and a loopback socket
// alike; without a usable printer nothing is written.
TEST(ReceiptPrinter, DeviceFileAndLoopbackSocket)
{
    TestHome home;
    QDir().mkpath(home.file("dev"));
    ReceiptPrinter::setDeviceFolders({home.file("dev")});
    // The file has to exist beforehand, because write does not create a missing device.
    const QString device = home.file("dev/lp0");
    { QFile f(device); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }

    IniFile ini = IniFile::sysSetup();
    ReceiptSettings s = ReceiptSettings::read(ini);
    EXPECT_EQ(s.kh, 10);
    EXPECT_EQ(s.fs, 1);
    s.Print_Name = device;
    s.bt1 = QStringLiteral("通达手机");
    s.qx = true;
    // PrintTopUpReceipt receives only the record, so printer and titles must be in the settings
    // file before the call.
    s.write(ini);
    PrintTopUpReceipt(record());
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    const QByteArray expected = ReceiptPrinter::receiptBytes(ReceiptSettings::read(ini), record(), QStringLiteral("X"));
    // Everything but the print time is as prepared.
    const qsizetype cut = expected.indexOf(Gbk::encode(QStringLiteral("打印时间：")));
    ASSERT_GT(cut, 0);
    EXPECT_EQ(written.left(cut), expected.left(cut));
    // The real print time has 19 characters against the single "X", so one copy is 18 bytes
    // longer.
    EXPECT_EQ(written.size(), expected.size() + 18);

    // Loopback socket.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray bytes = ReceiptPrinter::receiptBytes(s, record(), kPrintTime);
    // The write runs on a second thread while this one accepts and reads the connection.
    auto sent = std::async(std::launch::async, [&] {
        return ReceiptPrinter::write(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), bytes);
    });
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    // TCP may deliver the receipt in pieces, so reading goes on until the full size has arrived or
    // a wait fails.
    QByteArray got;
    while (got.size() < bytes.size() && peer->waitForReadyRead(3000)) got += peer->readAll();
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(got, bytes);

    // A device that is gone, a port where nobody listens, no printer: nothing.
    QFile::remove(device);
    EXPECT_FALSE(ReceiptPrinter::write(device, bytes));
    EXPECT_FALSE(QFile::exists(device));
    server.close();
    EXPECT_FALSE(ReceiptPrinter::write(QStringLiteral("127.0.0.1:%1").arg(server.serverPort()), bytes));
    EXPECT_FALSE(ReceiptPrinter::write(QString(), bytes));
    // A path outside the printer devices is never opened.
    EXPECT_FALSE(ReceiptPrinter::write(home.file("SysSetup.ini"), bytes));
    // The folder list is static and would otherwise carry over into later tests.
    ReceiptPrinter::setDeviceFolders({});
}
