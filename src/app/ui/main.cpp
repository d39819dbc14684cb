// Program entry.

#include "Entry.h"
#include "WidgetMessageService.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qutovu"));
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);
    installWidgetMessages();
    const int rc = ProgramEntry();
    setMessageService(nullptr);
    return rc;
}
