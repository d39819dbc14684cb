/*
 * Converts between the [Server] section of the ini file and the connection text for the server
 * engine. read() and write() handle the stored form, path() builds the text from the fields in
 * memory, and withoutPassword() takes the password out of such a text again. The pattern there
 * relies on the quoting that pgConnValue() gives the values in path().
 */
#include "ServerSettings.h"

#include "core/IniFile.h"
#include "core/SecretStore.h"
#include "db/PgEngine.h"

#include <QRegularExpression>

namespace {
const QString kSection = QStringLiteral("Server");
}

QString pgConnValue(const QString& v)
{
    QString out = v;
    // Backslashes are doubled first; the other way round, those put before quotes would be doubled
    // too. a'b\c becomes 'a\'b\\c'.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

ServerSettings ServerSettings::read()
{
    const IniFile ini = IniFile::sysSetup();
    ServerSettings s;
    s.server = ini.ReadString(kSection, QStringLiteral("Engine"), QStringLiteral("sqlite")).trimmed()
                   .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    const QString name = ini.ReadString(kSection, QStringLiteral("S_Name")).trimmed();
    // "db1,5433" gives host db1 and port 5433; with "db1,70000" the host is still db1 and the port
    // keeps its default 5432.
    const int comma = name.lastIndexOf(QLatin1Char(','));
    s.host = comma < 0 ? name : name.left(comma).trimmed();
    if (comma >= 0) {
        bool ok = false;
        const int port = name.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536) s.port = port;
    }
    const QString user = ini.ReadString(kSection, QStringLiteral("S_User")).trimmed();
    if (!user.isEmpty()) s.user = user;
    s.password = SecretStore::read(ini, kSection, QStringLiteral("S_Pass"));
    return s;
}

void ServerSettings::write() const
{
    IniFile ini = IniFile::sysSetup();
    ini.setAutoSave(false);
    ini.WriteString(kSection, QStringLiteral("Engine"), server ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    ini.WriteString(kSection, QStringLiteral("S_Name"), host + QLatin1Char(',') + QString::number(port));
    ini.WriteString(kSection, QStringLiteral("S_User"), user);
    SecretStore::write(ini, kSection, QStringLiteral("S_Pass"), password);
    ini.save();
}

QString ServerSettings::path(const QString& dbname) const
{
    QString ci = QLatin1String(PgDialect::kPrefix);
    // Without a host the key is left out and libpq falls back to its own default.
    if (!host.isEmpty()) ci += QStringLiteral("host=") + pgConnValue(host) + QLatin1Char(' ');
    ci += QStringLiteral("port=") + QString::number(port) + QStringLiteral(" user=") + pgConnValue(user);
    if (!password.isEmpty()) ci += QStringLiteral(" password=") + pgConnValue(password);
    ci += QStringLiteral(" connect_timeout=10 dbname=") + pgConnValue(dbname);
    return ci;
}

QString withoutPassword(const QString& path)
{
    if (!PgDialect::isServerPath(path)) return path;
    // The quoted branch steps over backslash pairs, so a space or an escaped quote inside the
    // password does not end the match early.
    static const QRegularExpression re(QStringLiteral("\\s*\\bpassword\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S*)"));
    QString out = path;
    out.remove(re);
    return out;
}
