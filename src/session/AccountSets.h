#pragma once
// The account sets: the registry Tovu_DBSetStandard (table DBSet) and one
// database file per set in SQLData/ of the program folder, or with
// SysSetup.ini [Server] Engine=postgresql one database of that server each
// (named in lower case; a new set is built by the schema code). A database name
// (DBSet.S_Name) becomes a file name only after isValidDatabaseName.

#include "db/DbConnection.h"
#include "core/Money.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

struct AccountSetRow {
    int64_t id = 0;
    QString DB_Name;  // the name shown to the operator
    QString rq;       // date added, "yyyy-mm-dd"
    QString DB_Bz;    // description
    QString S_Name;   // database name
    int DB_ZT = 0;    // 1 = opened at start without asking
};

// The step-2 choices of the creation wizard, written into the new set's
// Sys_Setup row.
struct NewAccountSetParams {
    QString DB_Name, S_Name, DB_Bz;
    bool isDefault = false;
    Money PurchasePrice_TS;
    bool P_MinimumPrice_TS = false;
    bool Fkc = false;
    bool CK_TS = false;
    bool SelectMH = false;
    int POSws = 0;
    bool SPid = false;
    bool MemberID = false;
};

namespace AccountSets {

constexpr const char* kRegistryName = "Tovu_DBSetStandard";
constexpr const char* kDemoName = "QuTovu";

// Letters, digits, '_' and CJK characters, at most 50 of them.
bool isValidDatabaseName(const QString& name);
// SQLData/<name>.db; throws DbError for a name that is not valid.
QString databaseFile(const QString& name);
QString registryFile();
// The template Tovu_DB: in the program folder, else beside the executable;
// empty when there is none.
QString templateFile();

// A database file of that name exists (the name compared without case).
bool databaseExists(const QString& name);

// The registry exists / opened (on the server its database is made when
// missing).
bool registryExists();
std::unique_ptr<DbConnection> openRegistryDatabase();

std::vector<AccountSetRow> list(DbConnection& registry);
std::vector<AccountSetRow> defaults(DbConnection& registry);  // DB_ZT = 1

// Makes the database file of a new set: the template restored when it
// exists, else a set built by the schema code. Nothing is left behind when
// it fails. Throws when the file exists already.
void createDatabase(const QString& name);

// The wizard's "完成": the file, the default flag, the DBSet row and the
// new set's Sys_Setup row. Throws on the first failure.
void create(DbConnection& registry, const NewAccountSetParams& p);

// Name, remark and default flag of the row of that database.
void update(DbConnection& registry, const QString& S_Name, const QString& DB_Name, const QString& DB_Bz,
            bool isDefault);

// Deletes the database file and the DBSet row. The set in use is refused,
// and so is an operator without the right U_Other 13 (nothing changes).
void remove(DbConnection& registry, const QString& S_Name, const QString& inUse);

// The refusals' texts.
QString inUseText();
QString invalidNameText();

}  // namespace AccountSets
