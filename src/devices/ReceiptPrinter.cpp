/*
 * Builds the top-up receipt as GBK bytes with printer control codes and sends it to a local
 * printer device or over TCP. PrintTopUpReceipt ties the steps together: it loads the settings,
 * checks that the printer name is usable, has receiptBytes lay out the text and passes the result
 * to write. The same two tests, device list first and network name second, decide both whether a
 * name is usable and which way the bytes go. The folders searched for devices are shared state
 * that setDeviceFolders replaces.
 */
#include "ReceiptPrinter.h"

#include "core/Gbk.h"
#include "core/IniFile.h"
#include "core/TcpLink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("F_Print_Setup");

QStringList& deviceFolders()
{
    static QStringList folders;
    return folders;
}

QByteArray gbk(const QString& s) { return Gbk::encode(s, '?'); }

}  // namespace

ReceiptSettings ReceiptSettings::read(const IniFile& ini)
{
    ReceiptSettings s;
    s.Print_Name = ini.ReadString(kSection, QStringLiteral("Print_Name"));
    s.bt1 = ini.ReadString(kSection, QStringLiteral("bt1"));
    s.bt2 = ini.ReadString(kSection, QStringLiteral("bt2"));
    s.jz1 = ini.ReadString(kSection, QStringLiteral("jz1"));
    s.jz2 = ini.ReadString(kSection, QStringLiteral("jz2"));
    s.qx = ini.ReadBool(kSection, QStringLiteral("qx"), false);
    s.kh = ini.ReadInteger(kSection, QStringLiteral("kh"), 10);
    s.fs = ini.ReadInteger(kSection, QStringLiteral("fs"), 1);
    return s;
}

void ReceiptSettings::write(IniFile& ini) const
{
    // Automatic saving is held back while the values are set, so that one save() covers them all.
    ini.setAutoSave(false);
    ini.WriteString(kSection, QStringLiteral("Print_Name"), Print_Name);
    ini.WriteString(kSection, QStringLiteral("bt1"), bt1);
    ini.WriteString(kSection, QStringLiteral("bt2"), bt2);
    ini.WriteString(kSection, QStringLiteral("jz1"), jz1);
    ini.WriteString(kSection, QStringLiteral("jz2"), jz2);
    ini.WriteBool(kSection, QStringLiteral("qx"), qx);
    ini.WriteInteger(kSection, QStringLiteral("kh"), kh);
    ini.WriteInteger(kSection, QStringLiteral("fs"), fs);
    ini.save();
    ini.setAutoSave(true);
}

namespace ReceiptPrinter {

QByteArray receiptBytes(const ReceiptSettings& s, const TPrint_Hycz& r, const QString& printTime)
{
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += gbk(text);
        out += '\n';
    };
    const QString rule(32, QLatin1Char('*'));
    // The length is given because the sequence contains a zero byte, at which a plain C string
    // would end. It goes out once, ahead of the copies, even when fs is zero.
    if (s.qx) out += QByteArray("\x1b\x70\x00\x3c\xff", 5);
    for (int copy = 0; copy < s.fs; ++copy) {
        if (!s.bt1.isEmpty()) {
            const QByteArray t = gbk(s.bt1);
            out += QByteArray("\x1b\x21\x30", 3);
            // The title prints in double width, which leaves 16 columns of the 32, so 8 less half
            // the text's bytes centres it. Four Chinese characters are 8 GBK bytes: 8 - 4 gives 4
            // spaces. A title of 16 bytes or more gets none.
            const qsizetype pad = 8 - t.size() / 2;
            if (pad > 0) out += QByteArray(pad, ' ');
            out += t;
            out += '\n';
            out += QByteArray("\x1b\x21\x00", 3);
        }
        if (!s.bt2.isEmpty()) {
            const QByteArray t = gbk(s.bt2);
            // At normal width the middle is column 16: the same 8 bytes get 12 spaces.
            const qsizetype pad = 16 - t.size() / 2;
            if (pad > 0) out += QByteArray(pad, ' ');
            out += t;
            out += '\n';
        }
        line(rule);
        line(QStringLiteral("         会员充值"));
        line(rule);
        line(QStringLiteral("充值时间：") + r.DateTime);
        line(QStringLiteral("会员编号：") + r.M_ID);
        line(QStringLiteral("会员名称：") + r.M_Name);
        line(QStringLiteral("卡内余额：") + r.Balance.toString());
        line(rule);
        line(QStringLiteral("交费金额：") + r.Paid.toString());
        line(QStringLiteral("赠送金额：") + r.Bonus.toString());
        line(QStringLiteral("实际存入：") + (r.Paid + r.Bonus).toString());
        line(QStringLiteral("付款方式：") + r.Settlement);
        line(rule);
        line(QStringLiteral("操作员：") + r.Operator);
        line(QStringLiteral("打印时间：") + printTime);
        line(QStringLiteral("备注：") + r.Note);
        line(rule);
        line(s.jz1);
        line(s.jz2);
        for (int i = 0; i < s.kh; ++i) out += '\n';
    }
    return out;
}

void setDeviceFolders(const QStringList& folders) { deviceFolders() = folders; }

QStringList printerDevices()
{
    const QStringList folders = deviceFolders().isEmpty() ? QStringList{QStringLiteral("/dev/usb"), QStringLiteral("/dev")}
                                                          : deviceFolders();
    QStringList out;
    for (const QString& f : folders) {
        const QDir d(f);
        // QDir::System is needed for device nodes to be listed. The wildcard also lets through
        // names such as lpx, so the pattern below keeps only lp followed by digits.
        for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("lp*")}, QDir::System | QDir::Files, QDir::Name)) {
            if (!QRegularExpression(QStringLiteral("^lp\\d+$")).match(fi.fileName()).hasMatch()) continue;
            out << fi.absoluteFilePath();
        }
    }
    return out;
}

// The outputs are written only on success and either may be null. "kitchen:9101" gives host
// kitchen and port 9101, "localhost" gets port 9100, and "kitchen" alone is refused.
bool parseNetworkPrinter(const QString& name, QString* host, quint16* port)
{
    static const QRegularExpression re(
        QStringLiteral("^([A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?)(?::(\\d{1,5}))?$"));
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch()) return false;
    // A bare word without a dot or port is not taken for a network printer.
    if (!m.captured(1).contains(QLatin1Char('.')) && m.captured(2).isEmpty() &&
        m.captured(1).compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    int p = 9100;
    if (!m.captured(2).isEmpty()) {
        p = m.captured(2).toInt();
        // At most five digits were matched, so toInt cannot overflow, but 70000 still gets here
        // and is refused.
        if (p < 1 || p > 65535) return false;
    }
    if (host) *host = m.captured(1);
    if (port) *port = quint16(p);
    return true;
}

bool isUsablePrinter(const QString& name)
{
    if (name.isEmpty()) return false;
    return printerDevices().contains(name) || parseNetworkPrinter(name);
}

bool write(const QString& printer, const QByteArray& bytes)
{
    if (printer.isEmpty()) return false;
    // A device path starts with a slash, which the host pattern rejects, so a device that has gone
    // away makes the write fail instead of being tried over the network.
    if (printerDevices().contains(printer)) {
        QFile f(printer);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
        const bool ok = f.write(bytes) == bytes.size();
        f.close();
        return ok;
    }
    QString host;
    quint16 port = 0;
    if (!parseNetworkPrinter(printer, &host, &port)) return false;
    const std::unique_ptr<TcpLink> s = TcpLinks::make();
    if (!s || !s->connectTo(host, port, 3000)) return false;
    const bool ok = s->writeAll(bytes, 3000);
    s->disconnect(1000);
    return ok;
}

}  // namespace ReceiptPrinter

void PrintTopUpReceipt(const TPrint_Hycz& record)
{
    const ReceiptSettings s = ReceiptSettings::read(IniFile::sysSetup());
    // Without a usable printer the receipt is skipped silently.
    if (!ReceiptPrinter::isUsablePrinter(s.Print_Name)) return;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ReceiptPrinter::write(s.Print_Name, ReceiptPrinter::receiptBytes(s, record, now));
}
