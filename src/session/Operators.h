#pragma once
// Operators: the Users rows, their warehouses (U_Ware), the rename that
// moves an operator's name through every table holding it, and the
// password change. Adding, changing, deleting and authorising operators
// need the session operator's right U_Setup 11 (Rights::kOperators).
//
// Passwords (U_Pass) are stored as typed (trimmed), not hashed: the POS
// front end reads Users and compares them itself. They never go back to a
// screen: what the operator screens read carries no password.

#include "db/RmoHelper.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace Operators {

struct OperatorEdit {
    QString id;        // empty for a new operator
    QString oldName;   // the name before the change (modification)
    QString name;
    QString password;  // a modification with both boxes empty keeps the stored one
    QString confirm;
    bool ht = true, qt = false, mobile = false;
    QString chainId, chainName;
    QStringList warehouses;  // ticked warehouses; none ticked = every warehouse
};

struct Named {
    QString id, name;
};

// What the operator screens show, read here so that no screen issues SQL.
// The list: id, U_Name, U_Ht, U_Qt, U_Mobile of every operator.
ResultSet list(DbConnection& db);
QStringList names(DbConnection& db);                            // every operator's name
std::vector<Named> others(DbConnection& db, const QString& id);  // every operator but that one
QString nameOf(DbConnection& db, const QString& id);
QStringList warehouseNames(DbConnection& db);                   // WareBasic.w_name in id order
std::vector<Named> branches(DbConnection& db);                  // Chain rows
// Employees not stopped, in table order or (`byNumber`) by employee number.
QStringList activeClerks(DbConnection& db, bool byNumber = false);

// One operator as the dialog shows him (no password).
struct OperatorRow {
    bool found = false;
    QString id, name;
    bool ht = false, qt = false, mobile = false;
    QString chainId, chainName;
    QStringList warehouses;  // his U_Ware rows; none = every warehouse
};
OperatorRow load(DbConnection& db, const QString& id);

// The next two-character operator id: one above the highest two-character
// id, "02" when none can be read.
QString GetUsesId(DbConnection& db);

// The code an operator carries in document numbers: the id's last two
// characters ("01" for admin).
QString useIdOf(const QString& id, const QString& name);

// The message that refuses the entries, or an empty text.
QString validate(const OperatorEdit& e);

// Saves in one transaction. A new operator gets the next id; an add whose
// code would clash with another operator's, or a name that another operator
// has, is refused (DbError with the message). A rename moves the name
// through every table with a U_Name column and the layout sections of
// Grid.ini that carry it. Returns the operator's id.
QString save(DbConnection& db, TRmoHelper& helper, const OperatorEdit& e);

// Deletes the Users row and his U_Ware rows; admin is refused. Both this
// and save() need the right U_Setup 11 (else DbError, nothing changes).
void remove(DbConnection& db, TRmoHelper& helper, const QString& id);

// The password change of the logged-in operator: the message to show on a
// refusal, or an empty text when the password was changed.
QString changePassword(DbConnection& db, const QString& name, const QString& oldPassword,
                       const QString& newPassword, const QString& confirm);

}  // namespace Operators

namespace Operators {

// What the rights editor stores for one operator. Each string is padded
// with '0' to its group's full length, so that a right added later is
// never granted by accident.
struct RightsEdit {
    QString id;
    QStringList backOffice;  // U_Setup .. U_Member
    bool frontEndVisible = false;
    QString pos;             // U_POS ('' when the front-end tab is hidden)
    QString clerk;           // mryg; empty or "无" stores null
    Money discount;          // yhje
    bool mobileVisible = false;
    QStringList mobile;      // Mobile_Xsgl, Mobile_Jhgl, Mobile_Kcgl, Mobile_Jbxx
};
// Needs the right U_Setup 11; admin is refused.
void saveRights(DbConnection& db, TRmoHelper& helper, const RightsEdit& r);

// An operator's stored rights as the editor loads them; each string as
// stored (unpadded), one per group of Rights::backOffice() / mobile().
struct StoredRights {
    bool found = false;
    QString name;
    bool ht = false, qt = false, mobile = false;
    QStringList backOffice;
    QString pos;
    QStringList mobileRights;
    QString clerk;  // mryg
    Money discount; // yhje
};
StoredRights loadRights(DbConnection& db, const QString& id);

}  // namespace Operators
