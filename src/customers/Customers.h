#pragma once
// Customers (CustomerBasic) and their opening balances: the list's selects,
// the next customer code, the editor's save with its opening header and the
// rename through the documents, and deletion.
//
// The receivables rule every writer here keeps: a customer's C_Money equals
// the sum of YS_je - SS_je - YH_je over its PJ_CK headers.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Customers {

// The list's base select (type name joined), narrowed to enabled customers
// unless `withDisabled`; `typeList` as the category tree gives it
// ("'00000002','00000005'"), empty for every type.
ResultSet listByType(DbConnection& db, const QString& typeList, bool withDisabled);
// Code, name, short name or phone containing the text (taken literally);
// the type is not applied.
ResultSet search(DbConnection& db, const QString& text, bool withDisabled);

// The highest stored code read as a whole number, plus one, five digits
// ("00001" for the first customer); "" when a stored code is not a whole
// number, so that the operator types one (NextCode). A database error
// reaches the caller.
QString NextCustomerID(DbConnection& db);

// The price levels (mrsj 0-4) as the editor and the list name them.
const QStringList& priceLevels();


struct CustomerRecord {
    QString id, name, linkman, tel, address, note;
    QString type;  // Child_Num of the customer type
    QString typeName;  // what the type field shows (only checked for empty)
    QString salesman;
    bool stopped = false, isDefault = false;
    int priceLevel = 0;
    Money discount = Money(1);
    Money opening;
    bool openingGiven = false;  // a header even for an opening of 0 (the import's given "0")
    QString openingNote;        // bz of the opening header; "期初建账" when empty
};

// A discount not above 0 or above 1 is stored as 1.
Money storedDiscount(Money typed);

// The box at fault: 0 code, 1 name, 2 type; -1 none.
struct Refusal {
    QString message;
    int box = -1;
    bool refused() const { return !message.isEmpty(); }
};
Refusal checkRecord(const CustomerRecord& r);

struct SaveOutcome {
    bool saved = false;
    QString refusal;  // "系统信息": a duplicate code, a second default customer
    QString error;    // "保存失败": the unit of work failed and was rolled back
};

// One unit of work. Adding inserts the customer (C_Money = Customer_Qcje =
// the opening balance) and, for a balance that is not zero, its opening
// header "期初建账". Editing updates the customer; with `openingEditable`
// (the customer has had no business since its opening) also its opening
// balance and header (made, even for 0, when missing); a changed name is
// rewritten in every document table that stores it (renameColumns()).
// `now` stamps the opening header's number and date.
SaveOutcome saveCustomer(DbConnection& db, const CustomerRecord& r, bool adding, bool openingEditable, const QString& oldName,
                         const QString& operatorName, const QDateTime& now);

// Whether the opening balance may still be changed: it equals the balance.
bool openingEditable(const Value& openingBalance, const Value& balance);

// Where a rename writes ("Table.Column", in order).
const QStringList& renameColumns();

// "该客户已经有往来账务，不能删除！" when the customer has movement lines, any
// header but its opening one, or payment records; "" when it may go.
QString deleteRefusal(DbConnection& db, const QString& id);
struct DeleteOutcome {
    bool deleted = false;
    QString refusal, error;
};
// deleteRefusal again, then the customer and its opening header in one
// unit of work.
DeleteOutcome deleteCustomer(DbConnection& db, const QString& id);

// The sum of YS_je - SS_je - YH_je over the customer's headers (what
// C_Money must equal).
Money headerBalance(DbConnection& db, const QString& id);

}  // namespace Customers
