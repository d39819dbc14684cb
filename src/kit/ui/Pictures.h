#pragma once
// Pictures of the program's buttons. Every picture comes from one freely
// licensed icon theme (Adwaita, installed from Debian's adwaita-icon-theme),
// looked up through one table from the command a button runs to the icon's
// name. A command without an entry, or an icon the machine does not have,
// gives a null icon: the button then shows its face text alone.

#include <QIcon>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

namespace Pictures {

// The theme the pictures come from.
QString themeName();

// The icon name the table gives for a command id ("Purchase.AdvShapeButton1",
// "menu.Bf", "nav.Sale" ...); empty when the table has none.
QString iconName(const QString& commandId);

// The theme's icon of that name in every size the theme has, or a null icon.
QIcon themeIcon(const QString& iconName);

// themeIcon(iconName(commandId)).
QIcon forCommand(const QString& commandId);

// Reads theme icons' pictures, each at the size (in device pixels) it is
// about to be painted at, on a thread of its own, while the caller goes on
// making and laying out its window: the first paint then finds them read and
// scaled. Icons that are not the theme's are left alone. A picture asked for
// before its turn is read at once, as without this.
void readAhead(const std::vector<std::pair<QIcon, QSize>>& pictures);

}  // namespace Pictures
