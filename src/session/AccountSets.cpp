/*
 * Manages account sets, where a set is a database of its own plus a row in the DBSet table of a
 * registry database. ServerSettings::read decides per call between a PostgreSQL server and local
 * .db files, and the functions that touch databases branch on it. A set's name becomes part of
 * paths and statements, so it is checked by isValidDatabaseName first. Creation makes the database
 * before the row and removal deletes the row last, so a failure in the database step leaves the
 * registry row as it was.
 */
#include "AccountSets.h"

#include "db/DbFile.h"

#include "Rights.h"
#include "ServerSettings.h"

#include "core/AppPaths.h"
#include "core/Convert.h"
#include "db/Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Works on whole code points: the last range lies above 0xFFFF, where a QString holds two units
// per character.
bool isCjk(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

// The empty suffix is the database itself, the others are SQLite's side files. A leftover journal
// or WAL could otherwise be picked up by a new database of the same name. Missing files are no
// error.
void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

AccountSetRow rowOf(const ResultSet& rs, int r)
{
    AccountSetRow row;
    row.id = rs.at(r, QStringLiteral("id")).toInt();
    row.DB_Name = rs.at(r, QStringLiteral("DB_Name")).toString();
    row.rq = rs.at(r, QStringLiteral("rq")).toString();
    row.DB_Bz = rs.at(r, QStringLiteral("DB_Bz")).toString();
    row.S_Name = rs.at(r, QStringLiteral("S_Name")).toString();
    row.DB_ZT = int(rs.at(r, QStringLiteral("DB_ZT")).toInt());
    return row;
}

std::vector<AccountSetRow> rowsOf(const ResultSet& rs)
{
    std::vector<AccountSetRow> out;
    out.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) out.push_back(rowOf(rs, r));
    return out;
}

// The server's database name of a set (a checked name, quoted).
QString serverName(const QString& name) { return name.toLower(); }
// An identifier cannot be bound as a parameter, so it is put into the statement text. Nothing is
// escaped here: the name must have passed isValidDatabaseName, which refuses quotes. Quoted names
// are case-sensitive in PostgreSQL, hence the lower-casing.
QString quoted(const QString& name) { return QLatin1Char('"') + serverName(name) + QLatin1Char('"'); }

}  // namespace

namespace AccountSets {

QString inUseText() { return QStringLiteral("该账套正在使用中，不能被删除！"); }
QString invalidNameText() { return QStringLiteral("数据库名称只能由字母、数字、下划线或汉字组成！"); }

// Separators, dots, quotes and blanks are refused, which keeps a name inside the data directory
// and inside its quotes. The limit of 50 counts UTF-16 units, so a character above 0xFFFF uses
// two.
bool isValidDatabaseName(const QString& name)
{
    if (name.isEmpty() || name.size() > 50) return false;
    for (char32_t c : name.toUcs4()) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        isCjk(c);
        if (!ok) return false;
    }
    return true;
}

QString databaseFile(const QString& name)
{
    if (!isValidDatabaseName(name)) throw DbError(invalidNameText());
    const ServerSettings server = ServerSettings::read();
    if (server.server) return server.path(serverName(name));
    return AppPaths::sqlDataDir() + QLatin1Char('/') + name + QStringLiteral(".db");
}

QString registryFile() { return databaseFile(QLatin1String(kRegistryName)); }

// The home directory wins over the program's own. An empty result tells createDatabase to build
// the schema itself.
QString templateFile()
{
    const QString inHome = AppPaths::file(QStringLiteral("Tovu_DB"));
    if (QFileInfo(inHome).isFile()) return inHome;
    const QString besideExe = AppPaths::executableDir() + QStringLiteral("/Tovu_DB");
    if (QFileInfo(besideExe).isFile()) return besideExe;
    return QString();
}

bool databaseExists(const QString& name)
{
    if (!isValidDatabaseName(name)) return false;
    const ServerSettings server = ServerSettings::read();
    if (server.server) {
        DbConnection admin(server.maintenancePath());
        return admin.select(QStringLiteral("select count(*) from pg_database where datname=:v0"), {serverName(name)})
                   .at(0, 0).toInt() > 0;
    }
    // Compared without case, so Shop finds shop.db even where the file system tells them apart;
    // this matches the server, where names are lower-cased.
    const QString wanted = name + QStringLiteral(".db");
    const QStringList files = QDir(AppPaths::sqlDataDir()).entryList(QDir::Files);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool registryExists() { return databaseExists(QLatin1String(kRegistryName)); }

std::unique_ptr<DbConnection> openRegistryDatabase()
{
    const ServerSettings server = ServerSettings::read();
    // A server database must exist before it can be connected to, so it is created through the
    // maintenance connection first.
    if (server.server && !registryExists()) {
        DbConnection admin(server.maintenancePath());
        admin.execute(QStringLiteral("create database ") + quoted(QLatin1String(kRegistryName)));
    }
    return std::make_unique<DbConnection>(registryFile());
}

std::vector<AccountSetRow> list(DbConnection& registry)
{
    return rowsOf(registry.select(QStringLiteral("select * from DBSet order by id")));
}

std::vector<AccountSetRow> defaults(DbConnection& registry)
{
    return rowsOf(registry.select(QStringLiteral("select * from DBSet where DB_ZT=1 order by id")));
}

void createDatabase(const QString& name)
{
    const QString path = databaseFile(name);
    // Must stay ahead of the try blocks: their handlers delete the database of this name, which
    // would destroy an existing set.
    if (databaseExists(name)) throw DbError(QStringLiteral("数据库已经存在，请重新输入！"));
    const ServerSettings server = ServerSettings::read();
    if (server.server) {
        DbConnection admin(server.maintenancePath());
        admin.execute(QStringLiteral("create database ") + quoted(name));
        try {
            DbConnection db(path, DbConnection::Mode::OpenExisting);
            Schema::createAccountSet(db);
            Schema::addStarterRows(db);
        } catch (...) {
            // db is already destroyed here, so its connection does not block the drop. A failing
            // drop is swallowed so that the caller gets the first error.
            try {
                admin.execute(QStringLiteral("drop database if exists ") + quoted(name));
            } catch (const DbError&) {
            }
            throw;
        }
        return;
    }
    try {
        const QString tmpl = templateFile();
        if (!tmpl.isEmpty()) {
            DbConnection source(tmpl, DbConnection::Mode::OpenExisting);
            source.backupTo(path);
        } else {
            DbConnection db(path);
            Schema::createAccountSet(db);
            Schema::addStarterRows(db);
        }
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

void create(DbConnection& registry, const NewAccountSetParams& p)
{
    const QString name = p.S_Name.trimmed();
    // Comes first, so a refused name or a failed build throws before the registry is changed.
    createDatabase(name);
    if (p.isDefault) registry.execute(QStringLiteral("update DBSet set DB_ZT=0"));
    registry.execute(QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
                     {p.DB_Name.trimmed(), TDMConv::dateText(QDate::currentDate()), p.DB_Bz, name, p.isDefault ? 1 : 0});
    // The settings go into the new set's own database, not the registry, and have no where clause.
    DbConnection db(databaseFile(name), DbConnection::Mode::OpenExisting);
    db.execute(QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,Fkc=:v3,"
                              "CK_TS=:v4,SelectMH=:v5,POSws=:v6,SPid=:v7,MemberID=:v8"),
               {QString(), p.PurchasePrice_TS, p.P_MinimumPrice_TS, p.Fkc, p.CK_TS, p.SelectMH, p.POSws, p.SPid,
                p.MemberID});
}

void update(DbConnection& registry, const QString& S_Name, const QString& DB_Name, const QString& DB_Bz,
            bool isDefault)
{
    asUnit(registry, [&] {
        // Clears the flag everywhere before the next statement sets it on one row; the other order
        // would wipe it again.
        if (isDefault) registry.execute(QStringLiteral("update DBSet set DB_ZT=0"));
        registry.execute(QStringLiteral("update DBSet set DB_Name=:v0,DB_Bz=:v1,DB_ZT=:v2 where S_Name=:v3"),
                         {DB_Name.trimmed(), DB_Bz, isDefault ? 1 : 0, S_Name});
    });
}

void remove(DbConnection& registry, const QString& S_Name, const QString& inUse)
{
    Rights::require(Rights::Other, Rights::kAccountSets);
    if (!inUse.isEmpty() && S_Name.trimmed().compare(inUse.trimmed(), Qt::CaseInsensitive) == 0)
        throw DbError(inUseText());
    const ServerSettings server = ServerSettings::read();
    // A set whose database is gone or whose name is invalid skips both branches, so its row can
    // still be deleted.
    if (server.server && isValidDatabaseName(S_Name) && databaseExists(S_Name)) {
        DbConnection admin(server.maintenancePath());
        admin.execute(QStringLiteral("drop database ") + quoted(S_Name));
    } else if (!server.server && isValidDatabaseName(S_Name) && databaseExists(S_Name)) {
        const QString wanted = S_Name + QStringLiteral(".db");
        const QDir dir(AppPaths::sqlDataDir());
        for (const QString& f : dir.entryList(QDir::Files)) {
            if (f.compare(wanted, Qt::CaseInsensitive) != 0) continue;
            const QString path = dir.filePath(f);
            // Another program or instance working in it: refused like the set in use.
            if (DbFile::heldOpen(path)) throw DbError(inUseText());
            if (!QFile::remove(path)) throw DbError(QStringLiteral("无法删除数据库文件 %1").arg(path));
            // The main file is already gone; this clears the side files.
            removeDatabaseFiles(path);
        }
    }
    registry.execute(QStringLiteral("delete from DBSet where S_Name=:v0"), {S_Name});
}

}  // namespace AccountSets
