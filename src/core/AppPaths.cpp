/*
 * Resolves the program folder once, caches it and derives the data, backup and other paths from
 * it.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means not resolved yet; reset() returns to that state.
QString g_home;
}

namespace AppPaths {

QString executableDir()
{
    // applicationDirPath() needs the application object. Before it exists, the Linux link to the
    // running binary is used and its last part cut off: "/opt/a/prog" gives "/opt/a".
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString home()
{
    if (!g_home.isEmpty()) return g_home;
    const QString env = qEnvironmentVariable("QUTOVU_HOME");
    QString dir;
    if (!env.isEmpty()) {
        dir = env;
    } else {
        const QString exe = executableDir();
        if (QFileInfo(exe).isWritable()) {
            dir = exe;
        } else {
            QString data = qEnvironmentVariable("XDG_DATA_HOME");
            if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
            dir = data + QStringLiteral("/qutovu");
        }
    }
    QDir().mkpath(dir);
    // Made absolute, so a relative QUTOVU_HOME keeps its meaning if the working directory changes
    // later.
    g_home = QDir(dir).absolutePath();
    return g_home;
}

QString file(const QString& name) { return home() + QLatin1Char('/') + name; }

QString sqlDataDir()
{
    const QString d = file(QStringLiteral("SQLData"));
    QDir().mkpath(d);
    return d;
}

void reset() { g_home.clear(); }

QString backupDir()
{
    const QString dir = file(QStringLiteral("Backup"));
    QDir().mkpath(dir);
    return dir;
}

QString documentsDir()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

}  // namespace AppPaths
