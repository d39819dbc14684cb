/*
 * Ties two screen names to functions that build their widgets, so a screen comes into being, on
 * the data module's ADOConnection1, when its function is called.
 */
#include "GoodsScreens.h"

#include "GoodsList.h"
#include "PartBegin.h"

#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

void registerGoodsScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_Part"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_Part(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_PartBegin"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_PartBegin(DM()->ADOConnection1(), q.parent); });
}
