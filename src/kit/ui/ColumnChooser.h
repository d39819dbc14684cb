#pragma once
// The column chooser "设置显示列" and TDM.SeTtitle: the operator ticks the
// columns of a grid that stay visible.

#include <QDialog>
#include <functional>

class DataGrid;
class QListWidget;

class TF_SeTtitle : public QDialog {
    Q_OBJECT
public:
    explicit TF_SeTtitle(QWidget* parent = nullptr);
    QListWidget* CheckListBox1;
};

// TDM.SeTtitle: `allowed` is the result of the rights gate (U_Other
// position 9, which gives its own message); nothing when it refused; else the chooser lists every column of the grid in display
// order, ticked when visible, and on "保存" applies the ticks. True when
// the ticks were applied.
bool SeTtitle(DataGrid& grid, bool allowed);
