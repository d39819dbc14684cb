// The main window's document prints and its report component.

#include "MainWindow.h"

#include "DebugLog.h"
#include "ScreenRegistry.h"
#include "settings/ReportStore.h"
#include "settings/ui/PrintSetup.h"
#include "settings/ui/ReportHost.h"
#include "settings/ui/ReportScreens.h"

using ReportRoutines::Routine;

void TForm1::registerReportScreens()
{
    // Created once and shared by the report screens and the Print methods below, which repeat the
    // same test. The F_Report factory dereferences RMReport1 when a screen opens, so the host has
    // to exist by then.
    if (!RMReport1) RMReport1 = new ReportHost(this);
    // The defaults the program folder lacks (never over a shop's own).
    ReportStore::installDefaults();
    // baseDebug() is asked anew for each line, so lines are dropped while it returns null.
    ReportStore::setLogSink([](const QString& line) {
        if (TBaseDebug* d = baseDebug()) d->LogValue(line);
    });
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_Report"), [this](const OpenRequest& q) -> QWidget* { return new TF_Report(*RMReport1, q.parent); });
    r.registerScreen(QStringLiteral("F_Print_Setup"), [](const OpenRequest& q) -> QWidget* { return new TF_Print_Setup(q.parent); });
}

// Each use generates one method: QUTOVU_PRINT(RK) becomes PrintRK(id), which passes Routine::RK to
// showDocument. The argument must therefore name a member of Routine and match a Print method
// declared on TForm1.
#define QUTOVU_PRINT(name)                                                         \
    void TForm1::Print##name(const QString& id)                                    \
    {                                                                              \
        if (!RMReport1) RMReport1 = new ReportHost(this);                          \
        showDocument(*RMReport1, Routine::name, dm_->ADOConnection1(), id);        \
    }

QUTOVU_PRINT(RK)
QUTOVU_PRINT(TH)
QUTOVU_PRINT(XS)
QUTOVU_PRINT(XSTH)
QUTOVU_PRINT(DBD)
QUTOVU_PRINT(BSD)
QUTOVU_PRINT(BYD)
QUTOVU_PRINT(WXD)
QUTOVU_PRINT(GJD)
QUTOVU_PRINT(SKD)
QUTOVU_PRINT(FKD)
QUTOVU_PRINT(RK_HC)
QUTOVU_PRINT(TH_HC)
QUTOVU_PRINT(XS_HC)
QUTOVU_PRINT(XSTH_HC)
QUTOVU_PRINT(DBD_HC)
QUTOVU_PRINT(BSD_HC)
QUTOVU_PRINT(BYD_HC)
QUTOVU_PRINT(WXD_HC)

#undef QUTOVU_PRINT
