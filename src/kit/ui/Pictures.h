#pragma once
// Pictures of the program's buttons. Every picture comes from one freely
// licensed icon theme (Adwaita, installed from Debian's adwaita-icon-theme),
// looked up through one table from the command a button runs to the icon's
// name. A command without an entry, or an icon the machine does not have,
// gives a null icon: the button then shows its face text alone.

#include <QIcon>
#include <QString>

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

// The theme pictures shown, at the sizes shown, are kept as plain pixels in
// one file of the program folder, so that a start reads that file instead
// of decoding and scaling each theme file again. A kept picture holds while
// its theme file has the size and time it had when it was read; otherwise,
// or when the file is unreadable or cut short, the theme file is read as
// before. The file of the kept pictures.
QString keptPicturesFile();
// Writes that file when a picture was read from the theme in this run: the
// pictures shown in the run, the owner's alone. Called as the program ends;
// a failure leaves the pictures to be read from the theme again.
void keepShownPictures();

}  // namespace Pictures
