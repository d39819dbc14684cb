/*
 * Builds the column dialog and runs it over a grid. SeTtitle() fills the list from the grid's
 * columns, shows the dialog modally and writes the ticks back only after it was accepted. The
 * dialog itself knows nothing of the grid.
 */
#include "ColumnChooser.h"

#include "DataGrid.h"
#include "EditBoxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));
    auto* group = new QGroupBox(QStringLiteral("设置下列要显示的列"), this);
    CheckListBox1 = new QListWidget(group);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(CheckListBox1);
    auto* note = new QLabel(QStringLiteral("把要显示的列选\n中，系统每次进\n入的时候会自动\n隐藏掉未选中的\n列。"), this);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("BtnSave"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("BtnExit"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addWidget(note);
    side->addStretch();
    side->addWidget(save);
    side->addWidget(quit);
    auto* l = new QHBoxLayout(this);
    l->addWidget(group, 1);
    l->addLayout(side);
    resize(360, 380);
}

bool SeTtitle(DataGrid& grid, bool allowed)
{
    if (!allowed) return false;
    // Declared outside the block so that the dialog and the order outlive it, while the wait
    // cursor object is gone before exec() waits for the operator.
    std::unique_ptr<TF_SeTtitle> chooser;
    std::vector<int> order;
    {
        WaitCursor wait;
        chooser = std::make_unique<TF_SeTtitle>(grid.window());
        // List row i stands for column order[i]: with the order 2, 0, 1 the first row is column 2.
        // The loop after the dialog relies on the same pairing, so rows must not be sorted or
        // removed.
        order = grid.displayOrder();
        for (int c : order) {
            auto* item = new QListWidgetItem(grid.columns()[size_t(c)].title, chooser->CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(grid.isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (chooser->exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < order.size(); ++i)
        grid.setColumnVisible(order[i], chooser->CheckListBox1->item(int(i))->checkState() == Qt::Checked);
    return true;
}

