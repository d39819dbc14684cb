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

// How a theme folder's files of an icon are found: through the folder's own
// index of its pictures (icon-theme.cache) while that index is as new as the
// folders it lists, else file by file; or file by file only.
enum class Lookup { Indexed, FileByFile };
// The full-colour PNG files of the icon in one theme folder ("…/Adwaita"),
// smallest size first, each with its size. An icon keeps one context
// ("legacy", "apps" …) in every size: the first by name in the smallest size
// that has the icon, or *context when it is given and not empty, which is
// then set to the context found.
std::vector<std::pair<QSize, QString>> themeFiles(const QString& themeDir, const QString& iconName,
                                                  Lookup lookup = Lookup::Indexed, QString* context = nullptr);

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
