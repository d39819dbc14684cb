// Time from the start to the main window with an existing account set: the
// data module's connection road, the settings, the hub frames, the menu and
// the first show.

#include "core/AppPaths.h"
#include "session/DataModule.h"
#include "core/Messages.h"
#include "session/Session.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainWindow.h"
#include "StoredPasswordLogins.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "qutovu_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
    return *a;
}

void BM_StartToMainWindow(benchmark::State& state)
{
    app();
    QTemporaryDir dir;
    qputenv("QUTOVU_HOME", dir.path().toUtf8());
    AppPaths::reset();
    FirstAccountSet chooser;
    useStoredPasswordLogins();
    {
        TDM dm;  // the registry and the demonstration set, once
        dm.DataModuleCreate(chooser);
    }
    for (auto _ : state) {
        resetSession();
        TForm1 w(&chooser);
        w.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.currentHub());
        w.hide();
    }
    qunsetenv("QUTOVU_HOME");
    AppPaths::reset();
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
