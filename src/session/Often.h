#pragma once
// Table Often: the operator's shortcut buttons (zt 1) and the recorded recent
// operations (zt 2). Form is the hub key ("Purchase", "Sale", "KC", "Money1",
// "Form1", "Setup", "WX"), Sender the name of the control on that hub.

#include "db/DbConnection.h"

#include <QString>
#include <vector>

struct OftenRow {
    qint64 id = 0;  // the row's rowid
    QString Form, Sender, Caption;
};

namespace Often {

// Most recent operations kept per hub key.
constexpr int kRecentPerHub = 20;
// Most shortcut buttons an operator may define.
constexpr int kMaxShortcuts = 21;

// TDM.AddRecentOperation: one zt 2 row; older rows of that hub key beyond
// the latest kRecentPerHub go in the same transaction. Never raises: a
// failure leaves the table as it was and the caller opens its screen.
void AddRecentOperation(DbConnection& db, const QString& form, const QString& sender, const QString& caption);

// The shortcut rows (zt 1) in stored order.
std::vector<OftenRow> shortcuts(DbConnection& db);
// Replaces every shortcut row by these, in list order, all or nothing.
void saveShortcuts(DbConnection& db, const std::vector<OftenRow>& rows);
// "清除所有操作": every zt 2 row.
void clearRecent(DbConnection& db);

}  // namespace Often
