/*
 * Builds the title row box, shows a row in it and refills the map grid's column lists, keeping no
 * state between calls.
 */
#include "SheetImportUi.h"

#include "kit/SheetImport.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace SheetImportUi {

QSpinBox* titleRowBox(QWidget* parent, std::function<void(int)> chosen)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QStringLiteral("TitleRowBox"));
    box->setRange(1, SheetImport::kLastRow);
    box->setEnabled(false);
    QObject::connect(box, &QSpinBox::valueChanged, box, std::move(chosen));
    return box;
}

void showTitleRow(QSpinBox* box, int row)
{
    // setValue would otherwise emit valueChanged and run the handler connected in titleRowBox.
    const QSignalBlocker quiet(box);
    box->setValue(row);
    box->setEnabled(true);
}

void fillMapBoxes(QTableWidget* grid, const QStringList& titles, const std::vector<int>& map)
{
    for (int i = 0; i < grid->rowCount() && i < int(map.size()); ++i) {
        auto* box = qobject_cast<QComboBox*>(grid->cellWidget(i, 1));
        if (!box) continue;
        box->clear();
        box->addItem(QStringLiteral("无"));
        box->addItems(titles);
        // "无" is index 0, so a 1-based column is its own index: 3 selects titles[2].
        box->setCurrentIndex(map[size_t(i)]);
    }
}

}  // namespace SheetImportUi
