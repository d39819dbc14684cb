#pragma once
// Suppliers (ProvideBasic): the list and its search, the next free code,
// adding and modifying with the opening balance and its document, the
// rename carried into every table that keeps the supplier's name, deleting,
// and the supplier head the purchase sheets show.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDateTime>
#include <QString>

namespace Purchasing {

// The supplier list: every supplier with a code, those whose code, name,
// short name or telephone contains `typed` (taken literally, % and _
// included); disabled ones only when `showStopped`.
ResultSet supplierList(DbConnection& db, const QString& typed, bool showStopped);

// The next free supplier code: the largest code taken as a whole number,
// plus one, at least five digits. Empty when a stored code is not a whole
// number (the operator types a code then).
QString GetProvideID(DbConnection& db);

struct SupplierValues {
    QString code, name, linkman, tel, address, remark;
    Money opening;           // 期初欠款 (negative: prepaid)
    bool stopped = false;    // 禁用该供货商
    bool isDefault = false;  // 默认供货商
};

// The opening amount may be changed while the supplier's movements add up
// to nothing (its balance equals its opening amount).
bool openingEditable(DbConnection& db, const QString& code);

// Adds a supplier in one unit of work; gives the refusal to show ("" when
// saved): empty code or name, a code taken, a second default supplier.
// A non-zero opening amount writes the opening-balance document, numbered
// "FK" + the time stamp. Database errors are thrown (nothing is written).
QString addSupplier(DbConnection& db, const SupplierValues& v, const QString& operatorName, const QDateTime& now);

// Modifies a supplier in one unit of work: the row; while `openingEnabled`
// the balance, the opening amount and the opening-balance document; and,
// when the name differs from `oldName`, the name in the six tables that
// keep it. Gives the refusal ("" when saved).
QString modifySupplier(DbConnection& db, const SupplierValues& v, const QString& oldName, bool openingEnabled,
                       const QString& operatorName, const QDateTime& now);

// Deleting: refused while any movement line names the supplier.
QString deleteRefusal(DbConnection& db, const QString& code);
void deleteSupplier(DbConnection& db, const QString& code);

// The supplier as the purchase sheets show it.
struct SupplierHead {
    bool found = false;
    QString id, name, linkman, tel, address;
    Money balance;  // Provide_Money: above 0 the shop owes, below 0 it paid in advance
};
// By code; an empty code gives the default supplier (none: not found).
SupplierHead loadSupplier(DbConnection& db, const QString& code);

// "我方欠款：" for a balance of 0 or more, else "我方预付：" (the box shows
// the amount positive).
QString balanceCaption(Money balance);
Money balanceShown(Money balance);
// "我方欠款：12.00" / "我方预付：3.00".
QString balanceText(Money balance);

}  // namespace Purchasing
