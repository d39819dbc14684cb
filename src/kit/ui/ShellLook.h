#pragma once
// The look every window of the program shares, applied once for the whole
// application:
// - combo boxes have a width of their own and never grow with their items;
//   a current text wider than the box is shown elided;
// - a dialog is never larger than the screen it opens on, and opens inside
//   it (the main window is shown maximized);
// - the style's standard icons are made when first drawn or looked at.
// And the limit of edit boxes to what their column holds.

#include <QString>

class DbConnection;
class QLineEdit;
class QWidget;

// Installs the shared look on the application (idempotent).
void installShellLook();

// The widest a combo box grows, in characters, when it was given no width.
constexpr int kComboChars = 14;

// Limits the box to the declared length of table.column; returns the limit
// (0: the column declares none and the box is left as it is).
int limitToColumn(QLineEdit* box, DbConnection& db, const QString& table, const QString& column);

// Caps a window to the available area of its screen now (the shared look
// does this whenever a window is shown).
void fitToScreen(QWidget* window);
