// Program entry.

#include "Entry.h"
#include "WidgetMessages.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qutovu"));
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);
    WidgetMessageService boxes;
    setMessageService(&boxes);
    const int rc = ProgramEntry();
    setMessageService(nullptr);
    return rc;
}
