/*
 * Ties four form names to factories, so that a caller holding only a name can open the purchase
 * receipt, the return or two further screens. Each factory takes the data module's connection when
 * its screen is opened, not when it is registered.
 */
#include "PurchasingScreens.h"

#include "PurchaseOrderScreen.h"
#include "PurchaseSheets.h"
#include "SupplierScreens.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

void registerPurchasingScreens()
{
    auto& r = ScreenRegistry::instance();
    r.registerScreen(QStringLiteral("F_P_Purchase"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_P_Purchase(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_P_TH"), [](const OpenRequest& q) -> QWidget* { return new TF_P_TH(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_p_DD"), [](const OpenRequest& q) -> QWidget* { return new TF_p_DD(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Set_Provide"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Set_Provide(DM()->ADOConnection1(), q.parent); });
}
