#pragma once
// SysSetup.ini [Server]: which engine holds the registry and the account
// sets. Engine = sqlite (the default: files in SQLData/) or postgresql (the
// registry and every set are databases of one server). S_Name is the host,
// or "host,port"; S_User the server's user (default postgres); S_Pass the
// password, through the secret store.

#include <QString>

struct ServerSettings {
    bool server = false;  // Engine=postgresql
    QString host;
    int port = 5432;
    QString user = QStringLiteral("postgres");
    QString password;

    // The settings of the program folder's SysSetup.ini.
    static ServerSettings read();
    // Writes [Server] with the password protected.
    void write() const;

    // The DbConnection path of a database of that server.
    QString path(const QString& dbname) const;
    // The maintenance database of the server.
    QString maintenancePath() const { return path(QStringLiteral("postgres")); }
};

// A connection path as it may be handed on (a companion program's command
// line): the server's password taken out.
QString withoutPassword(const QString& path);

// One value of a libpq connection text, quoted.
QString pgConnValue(const QString& v);
