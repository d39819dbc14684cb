#pragma once
// A PostgreSQL data folder PGData/ in a test's program folder, made with
// initdb as the program's setup makes it (as the unprivileged user postgres
// when the test runs as root: the server refuses to run as root), listening
// only on a Unix socket in a short folder of its own. The server is not
// started; stop() ends one that runs on it, by its process id.

#include "session/LocalServer.h"
#include "session/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <unistd.h>

class LocalPgData {
public:
    // `programFolder` is the test's program folder (QUTOVU_HOME).
    explicit LocalPgData(const QString& programFolder)
    {
        const bool root = ::geteuid() == 0;
        socketDir_ = QStringLiteral("/tmp/qls-%1-%2").arg(::getpid()).arg(++counter());
        QDir(socketDir_).removeRecursively();
        QDir().mkpath(socketDir_);
        const QString data = programFolder + QStringLiteral("/PGData");
        if (root) {
            // The server's user must reach the program folder and own its data.
            QFile::setPermissions(programFolder, QFile::permissions(programFolder) | QFileDevice::ExeOther | QFileDevice::ReadOther);
            QDir().mkpath(data);
            run(QStringLiteral("chown"), {QStringLiteral("postgres"), data, socketDir_});
        }
        const QString bin = QFileInfo(LocalServer::pgCtl()).absolutePath();
        error_ = run(bin + QStringLiteral("/initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("qutovu"),
                                                       QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                                       QStringLiteral("--locale=C.UTF-8")},
                     root);
        if (!error_.isEmpty()) return;
        QFile conf(data + QStringLiteral("/postgresql.conf"));
        if (conf.open(QIODevice::Append)) {
            conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nfsync = off\n")
                           .arg(socketDir_)
                           .toUtf8());
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        settings.server = true;
        settings.host = socketDir_;
        settings.port = probe.serverPort();
        settings.user = QStringLiteral("qutovu");
        data_ = data;
    }
    ~LocalPgData()
    {
        stop();
        QDir(socketDir_).removeRecursively();
    }

    // Empty when the folder was made; else what initdb said.
    const QString& error() const { return error_; }
    ServerSettings settings;

    // Starts the server on the folder and waits (a minute at most) until it
    // answers; true when it does.
    bool startAndWait()
    {
        LocalServer local(settings);
        if (!local.start()) return false;
        for (int i = 0; i < 600 && !local.answers(); ++i) QThread::msleep(100);
        return local.answers();
    }

    // Ends the server that runs on the folder, if any, and waits for it.
    void stop()
    {
        QFile f(data_ + QStringLiteral("/postmaster.pid"));
        if (data_.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
        const pid_t pid = pid_t(QString::fromLatin1(f.readLine()).trimmed().toLongLong());
        if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return;
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) QThread::msleep(50);
    }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    static QString run(const QString& program, QStringList args, bool asPostgres = false)
    {
        QProcess p;
        QString prog = program;
        if (asPostgres) {
            args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
            prog = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(prog, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }

    QString socketDir_, data_, error_;
};
