#pragma once
// The program's own PostgreSQL server on this machine: when SysSetup.ini
// [Server] names this machine and the program folder holds the server's
// data folder PGData/, a server that does not answer is started from that
// folder with pg_ctl (the program and its arguments as a list, never
// through a shell) and waited for. A server is never stopped by the
// program: not one it found, and not one it started (the shop's other
// counters may be working on it).

#include "ServerSettings.h"

#include <QString>
#include <QStringList>

class LocalServer {
public:
    explicit LocalServer(ServerSettings settings);

    // The server is this machine: no host (the local socket), "(local)",
    // "localhost", a loopback address, or a socket folder.
    static bool isThisMachine(const ServerSettings& s);
    // PGData/ of the program folder, and whether it is a server's data
    // folder (it holds PG_VERSION).
    static QString dataFolder();
    static bool hasDataFolder();
    // Both: the start road may start the server itself.
    bool startable() const { return isThisMachine(settings_) && hasDataFolder(); }

    // A server process runs on the data folder (its postmaster.pid names a
    // living process).
    bool running() const;
    // The maintenance database answers.
    bool answers() const;

    // The pg_ctl program of the newest installed server, or empty.
    static QString pgCtl();
    // The command that starts the server on the data folder at the
    // configured port: pg_ctl, run as the owner of the folder when this
    // program runs as root (the server refuses to run as root).
    struct Command {
        QString program;
        QStringList arguments;
    };
    Command startCommand() const;
    // Starts the server unless one runs already; false with the reason when
    // pg_ctl is missing or would not start. Does not wait.
    bool start(QString* error = nullptr);
    // The start was issued by this object.
    bool startedHere() const { return started_; }

private:
    ServerSettings settings_;
    bool started_ = false;
};
