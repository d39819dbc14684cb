#include "Entry.h"

#include "MainWindow.h"
#include "app/Messages.h"
#include "app/SingleInstance.h"

#include <QApplication>

int ProgramEntry(IAccountChooser* chooser)
{
    SingleInstance lock;
    if (!lock.tryLock()) {
        messages().show(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"), MessageService::Icon::Information);
        return 0;
    }
    TForm1 form(chooser);
    form.showMaximized();
    return QApplication::exec();
}
