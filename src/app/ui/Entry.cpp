#include "Entry.h"

#include "MainWindow.h"
#include "app/Messages.h"
#include "app/ProcessExit.h"
#include "app/RmoHelper.h"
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

void ApplicationEvents1Exception(std::exception_ptr e)
{
    messages().error(exceptionText(e));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProcessEnded&) {
        throw;
    } catch (...) {
        ApplicationEvents1Exception(std::current_exception());
    }
    return false;
}
