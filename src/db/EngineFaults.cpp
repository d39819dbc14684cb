/*
 * Sorts SQLite and server errors into a few faults and words them for the clerk. A caller gets a
 * Fault from ofSqlite() or ofServer() and passes it with the engine's text to describe(), which
 * also logs it. The log file and the installed sink share one mutex, so lines from several threads
 * do not mix.
 */
#include "EngineFaults.h"

#include "core/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <sqlite3.h>

namespace EngineFaults {

namespace {

std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}

QMutex& logLock()
{
    static QMutex m;
    return m;
}

void log(const QString& line)
{
    const QMutexLocker lock(&logLock());
    const QString dir = AppPaths::file(QStringLiteral("DebugLog"));
    if (QDir().mkpath(dir)) {
        QFile f(dir + QStringLiteral("/db.log"));
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line + QLatin1Char('\n')).toUtf8());
    }
    // The sink is called even when the file could not be written. It runs with the lock held, so
    // it must not call describe() with a fault or setLogSink() itself, or the thread would wait
    // for itself.
    if (sink()) sink()(line);
}

}  // namespace

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
// SQLITE_BUSY, and so Locked.
Fault ofSqlite(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL: return Fault::DiskFull;
    case SQLITE_READONLY: return Fault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Fault::Locked;
    case SQLITE_NOTADB: return Fault::NotASet;
    default: return Fault::None;
    }
}

// Refused logins are tested first, because they may also come with the connection gone and would
// then be reported as a lost connection.
Fault ofServer(const char* sqlState, bool connectionLost, const QString& text)
{
    const QByteArray s(sqlState ? sqlState : "");
    if (s == "28P01" || s == "28000" || text.contains(QLatin1String("authentication failed")) ||
        text.contains(QLatin1String("no pg_hba.conf entry")))
        return Fault::AuthRefused;
    if (connectionLost || s.startsWith("08") || s == "57P01" || s == "57P02" || s == "57P03") return Fault::ConnectionLost;
    if (s == "53100") return Fault::DiskFull;
    if (s == "25006") return Fault::ReadOnly;
    if (s == "55P03" || s == "55006") return Fault::Locked;
    return Fault::None;
}

QString sentence(Fault f)
{
    switch (f) {
    case Fault::DiskFull: return QStringLiteral("磁盘空间已满，数据没有保存。请清理磁盘后再试。");
    case Fault::ReadOnly: return QStringLiteral("账套文件或数据库是只读的，不能保存数据。请检查文件的权限。");
    case Fault::ConnectionLost: return QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请检查网络后重新登录。");
    case Fault::AuthRefused: return QStringLiteral("数据库服务器拒绝登录，请检查用户名和密码。");
    case Fault::Locked: return QStringLiteral("账套正被其他操作员或程序使用，请稍后再试。");
    case Fault::NotASet: return QStringLiteral("所选文件不是账套文件，或者已经损坏。");
    case Fault::None: break;
    }
    return {};
}

QString describe(Fault f, const QString& engineText)
{
    if (f == Fault::None) return engineText;
    const QString text = sentence(f) + QStringLiteral("\n详细信息：") + engineText;
    log(sentence(f) + QStringLiteral(" | ") + engineText);
    return text;
}

// An empty function removes the sink. Taking the log's lock keeps it from being replaced during a
// call.
void setLogSink(std::function<void(const QString&)> s)
{
    const QMutexLocker lock(&logLock());
    sink() = std::move(s);
}

}  // namespace EngineFaults
