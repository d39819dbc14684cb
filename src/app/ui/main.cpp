// Program entry.

#include "DebugLog.h"
#include "Entry.h"
#include "kit/ui/ShellLook.h"
#include "kit/ui/WidgetMessageService.h"

#include <QApplication>
#include <QFont>
#include <memory>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qutovu"));
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);
    loadQtTranslations();
    installShellLook();
    installWidgetMessages();
    // The debug window lives for the whole run, before and after the main
    // window.
    auto debug = std::make_unique<TBaseDebug>();
    const int rc = ProgramEntry();
    debug.reset();
    setMessageService(nullptr);
    return rc;
}
