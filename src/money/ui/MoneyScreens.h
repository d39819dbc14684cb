#pragma once
// The money screens in the screen registry (staff, accounts, expenses and
// income, cash and bank, the profit statement, the business report and the
// shift handover; "F_Set_Personnel",
// "F_Set_Settlement"), and what the document sheets open of them.

#include "db/DbConnection.h"

#include <QString>

class QWidget;
class SheetFrame;

void registerMoneyScreens();

// The employee dialog in add mode for a sheet: "保存后继续添加" hidden (its
// remembered state is left as it is), the branch hidden, "是否禁用该员工" shown or not. Gives the
// stored, trimmed name after a save, "" when cancelled.
QString addEmployeeFromSheet(DbConnection& db, QWidget* parent, bool disabledBoxShown = true);

// The account dialog in add mode (Mode 1). Gives the stored, trimmed name
// after a save, "" when cancelled.
QString addAccountFromSheet(DbConnection& db, QWidget* parent);

// A sheet's "+" buttons beside the handler and the payment method: the
// dialogs above; what was saved is added to its list and selected.
void connectSheetAdders(SheetFrame& sheet, bool disabledBoxShown);

// The item list of a kind ("费用" or "收入"), modal.
void openItemList(DbConnection& db, const QString& kind, QWidget* parent);
