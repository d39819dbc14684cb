/*
 * Finds the PostgreSQL data folder PGData of the program folder, builds the pg_ctl command that
 * serves it and launches that command detached. start() leaves at once when a process already runs
 * on the folder; otherwise it runs what startCommand() composed around the program found by
 * pgCtl(). A launch does not mean the server is ready, so the caller still has to ask answers()
 * until the maintenance database opens.
 */
#include "LocalServer.h"

#include "core/AppPaths.h"
#include "db/DbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>

#include <cerrno>
#include <csignal>
#include <unistd.h>

LocalServer::LocalServer(ServerSettings settings) : settings_(std::move(settings)) {}

bool LocalServer::isThisMachine(const ServerSettings& s)
{
    const QString h = s.host.trimmed();
    // An empty host or a path means a Unix socket, which exists only on this machine. Names are
    // matched without regard to case; any other host, even an address this machine carries, counts
    // as remote.
    if (h.isEmpty() || h.startsWith(QLatin1Char('/'))) return true;
    for (const char* local : {"(local)", "localhost", "127.0.0.1", "::1"})
        if (h.compare(QLatin1String(local), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString LocalServer::dataFolder() { return AppPaths::file(QStringLiteral("PGData")); }

bool LocalServer::hasDataFolder() { return QFileInfo(dataFolder() + QStringLiteral("/PG_VERSION")).isFile(); }

bool LocalServer::running() const
{
    QFile f(dataFolder() + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    const qint64 pid = QString::fromLatin1(f.readLine()).trimmed().toLongLong(&ok);
    // The first line of postmaster.pid is the server's process id. Signal 0 delivers nothing and
    // only tests that the process exists; zero or a negative id is refused because kill() would
    // then address a process group.
    if (!ok || pid <= 0) return false;
    // A process of another user answers EPERM: it is alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool LocalServer::answers() const
{
    try {
        // The probe closes again on leaving the scope. Only the opening counts, so a refused
        // password gives false just like a stopped server.
        DbConnection probe(settings_.maintenancePath(), DbConnection::Mode::OpenExisting);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString LocalServer::pgCtl()
{
    // Debian keeps the server programs per major version.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/pg_ctl"));
        const QVersionNumber n = QVersionNumber::fromString(v);
        // Compared as version numbers 16 beats 9.6, although "9.6" sorts higher as text.
        if (QFileInfo(p).isExecutable() && (best.isEmpty() || n > bestVersion)) {
            best = p;
            bestVersion = n;
        }
    }
    if (!best.isEmpty()) return best;
    return QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
}

LocalServer::Command LocalServer::startCommand() const
{
    const QString folder = dataFolder();
    // -W: pg_ctl returns at once; the caller waits for the connection.
    // -o reaches the server through pg_ctl's own shell, so it carries only
    // the port number.
    QStringList args{QStringLiteral("start"), QStringLiteral("-W"), QStringLiteral("-D"), folder, QStringLiteral("-l"),
                     folder + QStringLiteral("/server.log"), QStringLiteral("-o"),
                     QStringLiteral("-p %1").arg(settings_.port)};
    Command c{pgCtl(), args};
    if (::geteuid() == 0) {
        const QString owner = QFileInfo(folder).owner();
        if (!owner.isEmpty() && owner != QLatin1String("root")) {
            // The pg_ctl path has to enter the argument list before program is replaced, which
            // gives: runuser -u owner -- pg_ctl start and so on.
            c.arguments = QStringList{QStringLiteral("-u"), owner, QStringLiteral("--"), c.program} + c.arguments;
            c.program = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        }
    }
    return c;
}

bool LocalServer::start(QString* error)
{
    if (running()) return true;
    const Command c = startCommand();
    if (c.program.isEmpty()) {
        if (error) *error = QStringLiteral("找不到数据库服务程序 pg_ctl");
        return false;
    }
    if (!QProcess::startDetached(c.program, c.arguments)) {
        if (error) *error = QStringLiteral("数据库服务程序不能启动");
        return false;
    }
    // Set only after a launch, so startedHere() stays false when the server was already running.
    started_ = true;
    return true;
}
