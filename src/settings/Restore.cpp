#include "Restore.h"

#include "Backup.h"
#include "db/DbFile.h"
#include "db/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace Restore {

QString failurePrefix() { return QStringLiteral("恢复数据库失败："); }
QString notOursText() { return QStringLiteral("所选文件不是本系统的数据备份文件。"); }
QString damagedText() { return QStringLiteral("备份文件已损坏。"); }
QString newerText() { return QStringLiteral("备份文件的数据版本高于本程序。"); }
QString doneText() { return QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"); }

namespace {

QString refusalFor(const QString& file, const DbFileFacts& f)
{
    if (file.isEmpty()) return QStringLiteral("请选择恢复的文件。");
    if (!f.exists) return QStringLiteral("文件不存在：") + file;
    if (!f.isSqlite) return notOursText();
    if (!f.intact) return damagedText();
    if (!f.hasTable(QStringLiteral("Data_ver")) || !f.hasTable(QStringLiteral("Sys_Setup")) ||
        !f.hasTable(QStringLiteral("StockChange")))
        return notOursText();
    if (f.dataVersion > Schema::kDataVersion) return newerText();
    return {};
}

}  // namespace

QString checkCandidate(const QString& file) { return refusalFor(file, file.isEmpty() ? DbFileFacts() : DbFile::inspect(file)); }

namespace {

[[noreturn]] void refuse(const QString& why) { throw DbError(failurePrefix() + why); }

struct TempFile {
    QString path;
    ~TempFile()
    {
        if (path.isEmpty()) return;
        for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
    }
};

}  // namespace

void run(DbConnection& db, const QString& fieldText, const std::function<void(const QString&)>& writeUseLog,
         const RestoreOptions& options)
{
    QString file = fieldText.trimmed();
    if (db.isServer()) refuse(QStringLiteral("服务器上的账套请用服务器的恢复功能。"));
    if (file.endsWith(QStringLiteral(".zipx"))) {
        try {
            QString unpacked;
            UnpackFileZipx(file, unpacked);
            file = unpacked;
        } catch (const std::exception& e) {
            refuse(QString::fromUtf8(e.what()));
        }
    }
    const DbFileFacts facts = file.isEmpty() ? DbFileFacts() : DbFile::inspect(file);
    const QString why = refusalFor(file, facts);
    if (!why.isEmpty()) refuse(why);
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        refuse(QStringLiteral("不能用正在使用的账套文件恢复。"));

    try {
        const int pageSize = int(db.scalar(QStringLiteral("PRAGMA page_size")).toInt());
        TempFile temp;
        QString source = file;
        if (facts.pageSize != pageSize) {
            temp.path = QFileInfo(db.path()).absolutePath() + QStringLiteral("/.restore-") +
                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
            DbFile::copyWithPageSize(file, temp.path, pageSize);
            source = temp.path;
        }
        db.replaceFrom(source, options.pagesPerStep, options.progress);
        Schema::upgrade(db);
    } catch (const std::exception& e) {
        refuse(QString::fromUtf8(e.what()));
    }
    if (writeUseLog) writeUseLog(QStringLiteral("恢复数据库。") + fieldText);
}

}  // namespace Restore
