#pragma once
// The data module's routines that work on screens: TDM.SeTtitle,
// TDM.FindForm, TDM.TabClose, TDM.CloseDockForm, TDM.SetADOChain.

#include <QString>

class DataGrid;
class QWidget;

namespace DMScreens {

// The column chooser behind the right U_Other position 9.
bool SeTtitle(DataGrid& grid);
bool FindForm(const QString& formClass, const QString& formName);
void TabClose();
void CloseDockForm(QWidget* form);
// Called by every screen while it is made; nothing to do.
inline void SetADOChain(QWidget*) {}

}  // namespace DMScreens
