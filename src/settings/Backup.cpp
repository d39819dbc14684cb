/*
 * Writes backup files of an account set, packs and unpacks them, and mails them. A timed run goes
 * from runTimedBackup() through timedBackupFileName() and backupSetFile() to backupDatabase();
 * when mail is switched on, a TEmail then packs the file and sends it through libcurl on a thread
 * of its own. Output is built in a temporary file or a QSaveFile and put in place when complete,
 * so a failure leaves an older file of that name as it was. The settings are in the F_Bf section
 * of the ini file.
 */
#include "Backup.h"

#include "core/AppPaths.h"
#include "core/SecretStore.h"
#include "core/SystemLibrary.h"
#include "db/PgTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QUuid>

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <stdexcept>
#include <thread>

// Just the year is padded: 5 March 2024, 14:07 gives 2024_3_5_14_7. Minutes are the finest part,
// so two backups into one folder within the same minute share a name and the later replaces the
// earlier.
QString backupNameStamp(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1_%2_%3_%4_%5").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month()).arg(d.day()).arg(t.hour()).arg(t.minute());
}

namespace {

// Pages a backup copies between two looks at its progress (4 MB of pages
// of 4 KB): small enough that a window keeps repainting.
constexpr int kBackupPagesPerStep = 1024;
constexpr qsizetype kPackChunk = 1 << 20;

}  // namespace

void backupDatabase(DbConnection& db, const QString& file, const BackupSteps& steps)
{
    // The temporary file sits in the target's own folder because rename() cannot move a file
    // across file systems. The random id keeps two backups of one target apart.
    const QFileInfo target(file);
    const QString temp = target.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + target.fileName() + QLatin1Char('.') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    try {
        // On the server engine the server's own tool writes the file.
        if (db.isServer()) {
            // The server's tool writes into a file that is already the owner's alone.
            QFile own(temp);
            if (!own.open(QIODevice::WriteOnly) || !own.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw DbError(QStringLiteral("无法写入备份文件 ") + file);
            own.close();
            PgTools::dump(db.path(), temp, steps ? std::function<void()>([&] { steps(0, 0); }) : std::function<void()>());
        } else if (steps) {
            db.backupTo(temp, kBackupPagesPerStep, [&](int copied, int total) { steps(copied, total); });
        } else {
            db.backupTo(temp);
        }
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法写入备份文件 ") + file);
    }
}

// Writes four length bytes followed by a zlib stream. An unreadable file, a zlib error or lack of
// memory is not thrown: result is then file itself, and a caller compares the two to learn whether
// packing worked, as TEmail::Execute() does.
void PackFileZipx(const QString& file, QString& result, const BackupSteps& steps)
{
    result = file;
    try {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return;
        const QByteArray data = in.readAll();
        if (in.error() != QFile::NoError) return;
        // compressBound() gives the largest size the packed data can need, so one buffer serves
        // all chunks and avail_out is set once.
        const uLong bound = compressBound(uLong(data.size()));
        QByteArray out(qsizetype(4 + bound), Qt::Uninitialized);
        const quint32 len = quint32(quint64(data.size()) & 0xFFFFFFFFu);
        // Lowest byte first: a length of 300 is 0x012C and is stored as 2C 01 00 00.
        // unpackZipxTo() reads it back in the same order.
        for (int i = 0; i < 4; ++i) out[i] = char((len >> (8 * i)) & 0xFF);
        // One zlib stream at level 9, fed a chunk at a time so that the
        // steps can be told.
        z_stream z{};
        if (deflateInit(&z, 9) != Z_OK) return;
        z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
        z.avail_out = uInt(bound);
        qsizetype fed = 0;
        int rc = Z_OK;
        // With 2.5 MiB of data the rounds feed 1, 1 and 0.5 MiB, the last with Z_FINISH. The loop
        // tests at its end so that an empty file also gets its Z_FINISH and a complete stream.
        do {
            const qsizetype n = qMin(kPackChunk, data.size() - fed);
            z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.constData() + fed));
            z.avail_in = uInt(n);
            fed += n;
            rc = deflate(&z, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
            if (steps) steps(fed - qsizetype(z.avail_in), data.size());
        } while (rc == Z_OK && fed < data.size());
        while (rc == Z_OK) rc = deflate(&z, Z_FINISH);
        const uLong written = z.total_out;
        deflateEnd(&z);
        if (rc != Z_STREAM_END) return;
        out.truncate(qsizetype(4 + written));
        QSaveFile dst(file + QStringLiteral(".zipx"));
        if (!dst.open(QIODevice::WriteOnly) || !dst.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            dst.write(out) != out.size() || !dst.commit())
            return;
        result = file + QStringLiteral(".zipx");
    } catch (const std::bad_alloc&) {
        result = file;
    }
}

void UnpackFileZipx(const QString& file, QString& result)
{
    QString name = file;
    if (name.endsWith(QStringLiteral(".zipx"))) name.chop(5);
    unpackZipxTo(file, name);
    result = name;
}

// Reverses PackFileZipx(), but reports failure by throwing. The target is written last, after the
// length and zlib's checksum have been verified, so damaged input does not touch an existing file.
void unpackZipxTo(const QString& file, const QString& name)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error(("无法打开文件 " + file).toStdString());
    const QByteArray data = in.readAll();
    if (data.size() < 4) throw std::runtime_error("压缩文件已损坏");
    quint32 len = 0;
    for (int i = 0; i < 4; ++i) len |= quint32(static_cast<unsigned char>(data[i])) << (8 * i);
    // A deflate stream expands at most about 1032:1; a larger claim is damage.
    if (quint64(len) > quint64(data.size()) * 1100 + 64) throw std::runtime_error("压缩文件已损坏");
    // The claimed length was limited before this allocation: a packed file of 1000 bytes may claim
    // at most 1,100,064.
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    uLongf outLen = len;
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                              reinterpret_cast<const Bytef*>(data.constData() + 4), uLong(data.size() - 4));
    if (rc != Z_OK || outLen != len) throw std::runtime_error("压缩文件已损坏");
    QSaveFile dst(name);
    if (!dst.open(QIODevice::WriteOnly) || !dst.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        dst.write(out) != out.size() || !dst.commit())
        throw std::runtime_error(("无法写入文件 " + name).toStdString());
}

MailSettings backupMailSettings(const IniFile& ini)
{
    const QString s = QStringLiteral("F_Bf");
    MailSettings m;
    m.host = ini.ReadString(s, QStringLiteral("SmtpHost"));
    m.port = ini.ReadInteger(s, QStringLiteral("SmtpPort"), 25);
    m.user = ini.ReadString(s, QStringLiteral("SmtpUser"));
    try {
        m.password = SecretStore::read(ini, s, QStringLiteral("SmtpPass"));
    } catch (const SecretError&) {
        m.password.clear();  // an altered value or another key: no login
    }
    m.caFile = ini.ReadString(s, QStringLiteral("SmtpCaFile"));
    return m;
}

// What the keys control: CheckBox1 switches the timed backup on, AdvEdit3 is its interval in hours
// and AdvEdit2 its folder or name prefix. CheckBox3 switches the mail on and AdvEdit8 lists its
// recipients. CheckBox2 is the flag stored by setExitBackupOffer().
BackupSettings readBackupSettings(const IniFile& ini)
{
    const QString s = QStringLiteral("F_Bf");
    BackupSettings b;
    b.CheckBox1 = ini.ReadBool(s, QStringLiteral("CheckBox1"), false);
    b.AdvEdit2 = ini.ReadString(s, QStringLiteral("AdvEdit2"));
    b.AdvEdit3 = ini.ReadInteger(s, QStringLiteral("AdvEdit3"), 0);
    b.CheckBox3 = ini.ReadBool(s, QStringLiteral("CheckBox3"), false);
    b.AdvEdit8 = ini.ReadString(s, QStringLiteral("AdvEdit8"));
    b.CheckBox2 = ini.ReadBool(s, QStringLiteral("CheckBox2"), false);
    b.mail = backupMailSettings(ini);
    return b;
}

// Returns the message for the first bad entry, or an empty text. Line breaks are refused because
// Execute() puts the recipients into the To header, where a break would start a new header line.
// Blank entries are passed over, so a trailing separator is accepted.
QString checkRecipients(const QString& recipients)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>\"]+@[^@\\s<>\"]+$"));
    if (recipients.contains(QLatin1Char('\r')) || recipients.contains(QLatin1Char('\n')))
        return QStringLiteral("接收邮箱地址不能换行！");
    const QStringList parts = QString(recipients).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const QString a = p.trimmed();
        if (a.isEmpty()) continue;
        const int at = int(a.indexOf(QLatin1Char('@')));
        if (!address.match(a).hasMatch() || at == 0 || at == a.size() - 1) return QStringLiteral("接收邮箱地址不正确：") + a;
    }
    return {};
}

// The checks come before the first write, so refused settings leave the ini object unchanged.
// CheckBox2 is not written here; setExitBackupOffer() stores it by itself.
void saveBackupSettings(IniFile& ini, const BackupSettings& b)
{
    if (b.CheckBox3) {
        const QString why = checkRecipients(b.AdvEdit8);
        if (!why.isEmpty()) throw std::invalid_argument(why.toStdString());
    }
    if (b.mail.host.contains(QLatin1Char('\n')) || b.mail.user.contains(QLatin1Char('\n')) ||
        b.mail.host.contains(QLatin1Char('\r')) || b.mail.user.contains(QLatin1Char('\r')))
        throw std::invalid_argument("邮件服务器和邮箱账号不能换行！");
    const QString s = QStringLiteral("F_Bf");
    ini.WriteBool(s, QStringLiteral("CheckBox1"), b.CheckBox1);
    ini.WriteString(s, QStringLiteral("AdvEdit2"), b.AdvEdit2);
    ini.WriteInteger(s, QStringLiteral("AdvEdit3"), b.AdvEdit3);
    ini.WriteBool(s, QStringLiteral("CheckBox3"), b.CheckBox3);
    // With mail switched off the recipients are neither checked nor written, so the stored list
    // stays for when it is switched on again.
    if (b.CheckBox3) ini.WriteString(s, QStringLiteral("AdvEdit8"), b.AdvEdit8);
    ini.WriteString(s, QStringLiteral("SmtpHost"), b.mail.host.trimmed());
    ini.WriteInteger(s, QStringLiteral("SmtpPort"), b.mail.port);
    ini.WriteString(s, QStringLiteral("SmtpUser"), b.mail.user.trimmed());
    SecretStore::write(ini, s, QStringLiteral("SmtpPass"), b.mail.password);
}

void setExitBackupOffer(IniFile& ini, bool on) { ini.WriteBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox2"), on); }

QString manualBackupFile(const QString& folder, const QDateTime& now)
{
    QString dir = folder.trimmed();
    if (dir.isEmpty()) throw std::invalid_argument("请选择备份的路径！");
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir + backupNameStamp(now) + QStringLiteral(".Dat");
}

QString exitBackupFile(const QString& chosen) { return chosen + QStringLiteral(".Dat"); }

void backupSetFile(const QString& setPath, const QString& file, const BackupSteps& steps)
{
    DbConnection own(setPath, DbConnection::Mode::OpenExisting);
    backupDatabase(own, file, steps);
}

namespace {

// Mail headers are ASCII, so the text goes in as a base64 encoded word. Such a word may have at
// most 75 characters: the subject sent below takes 60, and a much longer one would have to be
// split.
QByteArray mimeWord(const QString& text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

}  // namespace

// Under Start() the callback runs on the sending thread, not on the one that set it, so it must
// not touch windows directly.
void TEmail::fail(const QString& why) const
{
    if (onFailure_) onFailure_(why);
}

bool TEmail::Execute()
{
    if (host_.trimmed().isEmpty()) {
        fail(QStringLiteral("备份邮件发送失败：没有设置邮件服务器"));
        return false;
    }
    // Each send packs in a folder of its own, so that two sends of one
    // backup never share (or delete) one packed file.
    const QFileInfo source(file_);
    const QString folder = source.absolutePath() + QStringLiteral("/.send-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString sendFile = file_;
    if (source.isFile() && QDir().mkpath(folder)) {
        // PackFileZipx() writes beside the path it is given, so packing through this link puts the
        // .zipx into the private folder. If the link or the packing fails, sendFile stays the
        // original and goes out unpacked.
        const QString link = folder + QLatin1Char('/') + source.fileName();
        if (QFile::link(source.absoluteFilePath(), link)) {
            QString result;
            PackFileZipx(link, result, packing_);
            if (result != link) sendFile = result;
        }
    }
    if (packing_) packing_(1, 1);
    const auto cleanUp = [&] {
        if (!QFileInfo(folder).exists()) return;
        QDir(folder).removeRecursively();
    };

    QString loadError;
    const CurlLibrary* lib = curlLibrary(&loadError);
    if (!lib) {
        fail(QStringLiteral("备份邮件发送失败：无法加载邮件组件（%1）").arg(loadError));
        cleanUp();
        return false;
    }
    CURL* curl = lib->easy_init();
    if (!curl) {
        fail(QStringLiteral("备份邮件发送失败：无法初始化邮件组件"));
        cleanUp();
        return false;
    }
    // Port 465 speaks TLS from the first byte; on other ports the connection starts plain and is
    // raised by STARTTLS.
    const bool smtps = port_ == 465;
    const QByteArray url = (smtps ? "smtps://" : "smtp://") + host_.trimmed().toUtf8() + ':' + QByteArray::number(port_);
    const QByteArray user = user_.toUtf8(), pass = password_.toUtf8(), ca = QFile::encodeName(caFile_);
    const QByteArray from = '<' + user_.trimmed().toUtf8() + '>';
    lib->easy_setopt(curl, CURLOPT_URL, url.constData());
    // The password goes only over TLS: STARTTLS is required, a server that
    // cannot do it is left before any login.
    lib->easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!caFile_.isEmpty()) lib->easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user_.isEmpty()) {
        lib->easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        lib->easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
        lib->easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    lib->easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, 600L);
    // libcurl may otherwise use signals for its timeouts, which does not suit sending on a thread.
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    curl_slist* rcpt = nullptr;
    QByteArray toHeader = "To: ";
    const QStringList recipients = QString(to_).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& r : recipients) {
        const QByteArray a = r.trimmed().toUtf8();
        if (a.isEmpty()) continue;
        rcpt = lib->slist_append(rcpt, ('<' + a + '>').constData());
        toHeader += (toHeader.size() > 4 ? ", " : "") + a;
    }
    lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);

    curl_slist* headers = nullptr;
    headers = lib->slist_append(headers, ("From: " + user_.trimmed().toUtf8()).constData());
    headers = lib->slist_append(headers, toHeader.constData());
    headers = lib->slist_append(headers, ("Subject: " + mimeWord(QStringLiteral("岚拓软件管理软件数据备份"))).constData());
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_mime* mime = lib->mime_init(curl);
    curl_mimepart* body = lib->mime_addpart(mime);
    const QByteArray bodyText = QStringLiteral("数据备份文件在附件中，请及时下载！").toUtf8();
    lib->mime_data(body, bodyText.constData(), size_t(bodyText.size()));
    lib->mime_type(body, "text/plain; charset=UTF-8");
    curl_mimepart* att = lib->mime_addpart(mime);
    const QByteArray path = QFile::encodeName(sendFile);
    const CURLcode attRc = lib->mime_filedata(att, path.constData());
    lib->mime_filename(att, QFileInfo(sendFile).fileName().toUtf8().constData());
    lib->mime_type(att, "application/octet-stream");
    lib->mime_encoder(att, "base64");
    lib->easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    char err[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, err);
    CURLcode rc = attRc;
    // A missing backup file becomes a reported failure instead of a message without its
    // attachment.
    if (rc == CURLE_OK && !QFileInfo::exists(sendFile)) rc = CURLE_READ_ERROR;
    if (rc == CURLE_OK) rc = lib->easy_perform(curl);

    // libcurl keeps pointers to the mime tree and both lists rather than copies, so they are
    // released after the transfer. The packed file is read during easy_perform(), so its folder
    // also has to last until then.
    lib->mime_free(mime);
    lib->slist_free_all(headers);
    lib->slist_free_all(rcpt);
    lib->easy_cleanup(curl);
    cleanUp();
    if (rc != CURLE_OK) {
        fail(QStringLiteral("备份邮件发送失败：") + QString::fromUtf8(err[0] ? err : lib->easy_strerror(rc)));
        return false;
    }
    return true;
}

// The thread owns the mail and nobody waits for it: a sending still under way when the process
// ends is cut off.
void TEmail::Start(std::unique_ptr<TEmail> mail)
{
    std::thread([m = std::move(mail)]() mutable { m->Execute(); }).detach();
}

// Returns milliseconds, or 0 for no timed backup. The product is formed in 64 bits and capped: 3
// hours give 10,800,000, while 597 hours would be 2,149,200,000 and become INT_MAX.
int timedBackupInterval(const IniFile& ini)
{
    const QString s = QStringLiteral("F_Bf");
    if (!ini.ReadBool(s, QStringLiteral("CheckBox1"), false)) return 0;
    const int hours = ini.ReadInteger(s, QStringLiteral("AdvEdit3"), 0);
    if (hours <= 0) return 0;
    const qint64 ms = qint64(hours) * 3600000;
    return ms > INT_MAX ? INT_MAX : int(ms);
}

// AdvEdit2 is a folder or the start of a file name. If bak is an existing folder the name is
// bak/2024_3_5_14_7.Dat, otherwise bak2024_3_5_14_7.Dat; being relative, either then goes through
// AppPaths::file().
QString timedBackupFileName(const IniFile& ini, const QDateTime& now)
{
    QString prefix = ini.ReadString(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit2")).trimmed();
    prefix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')) && QFileInfo(prefix).isDir()) prefix += QLatin1Char('/');
    QString name = prefix + backupNameStamp(now) + QStringLiteral(".Dat");
    if (QFileInfo(name).isRelative()) name = AppPaths::file(name);
    return name;
}

// A failed backup is logged and does not end the run: the mail step follows all the same, and the
// name is returned in either case, so it is no proof that the file exists. steps runs on the
// caller's thread, packing and mailFailed on the mail's.
QString runTimedBackup(const QDateTime& now, const IniFile& ini, DbConnection& db,
                       const std::function<void(const QString&)>& writeUseLog, const TEmail::FailureCallback& mailFailed,
                       const BackupSteps& steps, const BackupSteps& packing)
{
    const QString file = timedBackupFileName(ini, now);
    try {
        // Through a connection of its own: the copy holds committed data
        // only, also when the timer comes while the program's connection
        // is in a transaction.
        backupSetFile(db.path(), file, steps);
    } catch (const std::exception& e) {
        if (writeUseLog) writeUseLog(QStringLiteral("自动备份数据库失败：") + QString::fromUtf8(e.what()));
    }
    if (ini.ReadBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox3"), false)) {
        const MailSettings m = backupMailSettings(ini);
        auto mail = std::make_unique<TEmail>();
        mail->SetHost(m.host);
        mail->SetPort(m.port);
        mail->SetUserName(m.user);
        mail->SetPassword(m.password);
        mail->SetToAddress(ini.ReadString(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit8")));
        mail->SetFileName(file);
        mail->SetCaFile(m.caFile);
        mail->SetFailureCallback(mailFailed);
        mail->SetPackingSteps(packing);
        TEmail::Start(std::move(mail));
    }
    return file;
}
