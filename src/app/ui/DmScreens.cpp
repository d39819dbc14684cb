/*
 * Forwards the data module's screen routines to the shared screen registry and column chooser.
 */
#include "DmScreens.h"

#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"

namespace DMScreens {

bool SeTtitle(DataGrid& grid) { return ::SeTtitle(grid, CheckPopedom(Rights::Other, 9)); }

// The class name is ignored; only the form name is looked up.
bool FindForm(const QString&, const QString& formName) { return screens().FindForm(formName) != nullptr; }

void TabClose() { screens().TabClose(); }

void CloseDockForm(QWidget* form) { screens().CloseDockForm(form); }

}  // namespace DMScreens
