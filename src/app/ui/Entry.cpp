#include "Entry.h"

#include "DebugLog.h"
#include "MainWindow.h"
#include "QuitWhenExposed.h"
#include "kit/ui/Pictures.h"
#include "kit/ui/ShellLook.h"
#include "kit/ui/WidgetMessageService.h"
#include "core/Messages.h"
#include "core/PrivateFiles.h"
#include "devices/ProcessExit.h"
#include "db/RmoHelper.h"
#include "session/SingleInstance.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

bool loadQtTranslations()
{
    static QTranslator* qt = nullptr;
    if (qt) return true;
    auto* t = new QTranslator(qApp);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QStringLiteral("qtbase_zh_CN"), dir) && !t->load(QStringLiteral("qt_zh_CN"), dir)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qt = t;
    return true;
}

namespace {

// The end of the process once the program is over. By then everything it
// keeps is whole on disk: the main window and its screens are gone, the
// database is closed (its log folded into the file), the settings were
// written as they changed and the debug log is closed. What the application
// object, Qt's painting threads and the libraries' statics would still do is
// give memory back that the end of the process takes back anyway, so the
// process ends here. Unless the program still offers text through the
// clipboard: then the application object runs its end, which (on X11) hands
// that text to the clipboard manager.
void endAfterTheProgram(int rc)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard() || clipboard->ownsSelection()) return;
    EndProcess(rc);
}

}  // namespace

int ProgramEntry(IAccountChooser* chooser)
{
    SingleInstance lock;
    if (!lock.tryLock()) {
        messages().show(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"), MessageService::Icon::Information);
        return 0;
    }
    // Sets and settings files of earlier runs become the owner's alone.
    PrivateFiles::narrowProgramFolder();
    TForm1 form(chooser);
    if (!qEnvironmentVariableIsEmpty("QUTOVU_QUIT_WHEN_SHOWN")) new QuitWhenExposed(&form);
    form.showMaximized();
    return QApplication::exec();
}

int RunProgram(int& argc, char** argv, IAccountChooser* chooser)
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
    const int rc = ProgramEntry(chooser);
    Pictures::keepShownPictures();
    debug.reset();
    setMessageService(nullptr);
    endAfterTheProgram(rc);
    return rc;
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
