/*
 * Enters the factories of two sales screens in the screen registry; DM() is asked for the
 * connection when a screen is opened, not at registration.
 */
#include "SalesScreens.h"

#include "SaleSheet.h"
#include "SalesOrderScreen.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

void registerSalesScreens()
{
    screens().registerScreen(QStringLiteral("F_S_XS"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_S_XS(DM()->ADOConnection1(), q.parent); });
    screens().registerScreen(QStringLiteral("F_S_DD"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_S_DD(DM()->ADOConnection1(), q.parent); });
}
