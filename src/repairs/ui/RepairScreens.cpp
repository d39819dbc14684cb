/*
 * Registers a factory under each repair screen's name, so that the screen registry can create the
 * widget when a screen is asked for. The database connection is fetched inside each factory, when
 * the screen opens, and not at registration.
 */
#include "RepairScreens.h"

#include "HandsetRegisterScreen.h"
#include "QuotationQuery.h"
#include "QuotationSheet.h"
#include "RepairOrderSheet.h"
#include "RepairQueryScreen.h"

#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

void registerRepairScreens()
{
    screens().registerScreen(QStringLiteral("F_wx_wxd"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_wx_wxd(DM()->ADOConnection1(), q.parent); });
    screens().registerScreen(QStringLiteral("F_wx_Quotations"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_wx_Quotations(DM()->ADOConnection1(), q.parent); });
    screens().registerScreen(QStringLiteral("F_fcwx"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_fcwx(DM()->ADOConnection1(), q.parent); });
    // The dialog gives itself this same name as objectName and passes it to its grids'
    // keepLayout().
    screens().registerScreen(QStringLiteral("F_wx_cx"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_wx_cx(DM()->ADOConnection1(), q.parent); });
    screens().registerScreen(QStringLiteral("F_wx_QuotationsCX"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_wx_QuotationsCX(DM()->ADOConnection1(), q.parent); });
}
