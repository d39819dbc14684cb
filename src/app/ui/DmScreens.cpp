#include "DmScreens.h"

#include "ColumnChooser.h"
#include "Popedom.h"
#include "ScreenRegistry.h"
#include "app/Rights.h"

namespace DMScreens {

bool SeTtitle(DataGrid& grid) { return ::SeTtitle(grid, CheckPopedom(Rights::Other, 9)); }

bool FindForm(const QString&, const QString& formName) { return screens().FindForm(formName) != nullptr; }

void TabClose() { screens().TabClose(); }

void CloseDockForm(QWidget* form) { screens().CloseDockForm(form); }

}  // namespace DMScreens
