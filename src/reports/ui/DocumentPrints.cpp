/*
 * Previews a document of a given number through one report host shared by the prints. The
 * constructor publishes the object through documentPrints() and the destructor withdraws it; the
 * Print methods differ only in the routine they pass on.
 */
#include "DocumentPrints.h"

#include "kit/ui/ScreenRegistry.h"
#include "reports/ReportRoutines.h"
#include "reports/ReportStore.h"
#include "reports/ui/PrintSetup.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportScreens.h"

using ReportRoutines::Routine;

namespace {
DocumentPrints* g_prints = nullptr;
}

DocumentPrints* documentPrints() { return g_prints; }

DocumentPrints::DocumentPrints(QWidget* window) : window_(window) { g_prints = this; }

DocumentPrints::~DocumentPrints()
{
    // A later instance may have taken the pointer over, so only the one still published clears it.
    if (g_prints == this) g_prints = nullptr;
}

ReportHost& DocumentPrints::reportHost()
{
    if (!RMReport1) RMReport1 = new ReportHost(window_);
    return *RMReport1;
}

void DocumentPrints::registerReportScreens()
{
    reportHost();
    ReportStore::installDefaults();
    ScreenRegistry& r = screens();
    // The factory keeps this, so the object has to outlive every opening of the screen.
    r.registerScreen(QStringLiteral("F_Report"), [this](const OpenRequest& q) -> QWidget* { return new TF_Report(reportHost(), q.parent); });
    r.registerScreen(QStringLiteral("F_Print_Setup"), [](const OpenRequest& q) -> QWidget* { return new TF_Print_Setup(q.parent); });
}

// QUTOVU_PRINT(RK) defines PrintRK, which passes Routine::RK; the name has to exist in the header
// and among the routines.
#define QUTOVU_PRINT(name) \
    void DocumentPrints::Print##name(const QString& id) { showDocument(reportHost(), Routine::name, printConnection(), id); }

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
