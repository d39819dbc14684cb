/*
 * Leads the user through a customer import on two stacked pages: the first chooses a workbook and
 * matches its columns to the customer fields, the second lists the outcome. Opening a file or
 * changing the title row reloads the titles in book_ and then rebuilds map_ from them. map_ is the
 * mapping that is checked and imported, and the combo boxes in MapGrid mirror it. A mapping value
 * of 0 means no column, so sheet columns count from 1 in it.
 */
#include "CustomerImportDialog.h"

#include "core/Messages.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/SheetImportUi.h"
#include "session/Session.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TF_InputCustomer::TF_InputCustomer(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("F_InputCustomer"));
    setWindowTitle(QStringLiteral("导入客户信息"));
    Pages = new QStackedWidget(this);

    auto* first = new QWidget(Pages);
    first->setObjectName(QStringLiteral("1"));
    Edit1 = new QLineEdit(first);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    FileButton = new QPushButton(QStringLiteral("..."), first);
    FileButton->setFixedWidth(32);
    TitleRowBox = SheetImportUi::titleRowBox(first, [this](int row) { setTitleRow(row); });
    MapGrid = new QTableWidget(CustomerImport::kFields, 2, first);
    MapGrid->setObjectName(QStringLiteral("MapGrid"));
    MapGrid->setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    MapGrid->verticalHeader()->hide();
    MapGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int i = 0; i < CustomerImport::kFields; ++i) {
        auto* item = new QTableWidgetItem(CustomerImport::fieldCaptions()[i]);
        item->setFlags(Qt::ItemIsEnabled);
        MapGrid->setItem(i, 0, item);
        auto* box = new QComboBox(MapGrid);
        // "无" takes index 0 in each box, so the box index can be stored in map_ unchanged: index 3
        // means the third sheet column.
        box->addItem(QStringLiteral("无"));
        MapGrid->setCellWidget(i, 1, box);
        // activated fires on a choice by the user and not on setCurrentIndex, so setMapping can
        // move the box without calling itself again.
        connect(box, &QComboBox::activated, this, [this, i](int index) { setMapping(i, index); });
    }
    ImportButton = new QPushButton(QStringLiteral("导入"), first);
    ExitButton = new QPushButton(QStringLiteral("退出"), first);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("请选择文件："), first));
    fileRow->addWidget(Edit1, 1);
    fileRow->addWidget(FileButton);
    fileRow->addWidget(new QLabel(QStringLiteral("标题行："), first));
    fileRow->addWidget(TitleRowBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    buttons->addWidget(ExitButton);
    auto* fl = new QVBoxLayout(first);
    fl->addWidget(new QLabel(QStringLiteral("第一步：选择要导入的Excel文件"), first));
    fl->addLayout(fileRow);
    fl->addWidget(new QLabel(QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段"), first));
    fl->addWidget(MapGrid, 1);
    fl->addLayout(buttons);
    Pages->addWidget(first);

    auto* second = new QWidget(Pages);
    second->setObjectName(QStringLiteral("2"));
    ResultList = new QListWidget(second);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    DoneButton = new QPushButton(QStringLiteral("完成"), second);
    auto* sl = new QVBoxLayout(second);
    sl->addWidget(new QLabel(QStringLiteral("第三步：导入完成"), second));
    sl->addWidget(new QLabel(QStringLiteral("导入信息"), second));
    sl->addWidget(ResultList, 1);
    auto* done = new QHBoxLayout;
    done->addStretch();
    done->addWidget(DoneButton);
    sl->addLayout(done);
    Pages->addWidget(second);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Pages);
    resize(520, 480);

    connect(FileButton, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.xls *.xlsx"));
        if (!f.isEmpty()) openFile(f);
    });
    connect(ImportButton, &QPushButton::clicked, this, [this] { runImport(); });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The constructor puts a combo box in column 1 of each field row, so field must lie between 0 and
// kFields - 1.
QComboBox* TF_InputCustomer::mapBox(int field) const { return qobject_cast<QComboBox*>(MapGrid->cellWidget(field, 1)); }

void TF_InputCustomer::openFile(const QString& path)
{
    Edit1->setText(path);
    try {
        book_ = CustomerImport::open(path);
    } catch (const std::exception& e) {
        // The previous workbook and its mapping are dropped with the failed one; otherwise rows of
        // the old file would still be held under the new path shown in Edit1.
        book_ = {};
        map_ = {};
        ImportButton->setEnabled(false);
        TitleRowBox->setEnabled(false);
        messages().show(QStringLiteral("打开EXCEL失败,错误信息:") + QString::fromUtf8(e.what()), QStringLiteral("系统提示"),
                        MessageService::Icon::Error);
        return;
    }
    ImportButton->setEnabled(true);
    // book_ counts the title row from 0 while the box shows sheet rows from 1, so titleRow 0 is
    // displayed as 1.
    SheetImportUi::showTitleRow(TitleRowBox, book_.titleRow + 1);
    mapByTitles();
}

// The workbook must take the new row first, because the mapping that follows reads the titles it
// yields. Choices made by hand are replaced.
void TF_InputCustomer::setTitleRow(int row)
{
    SheetImport::setTitleRow(book_, row - 1);
    SheetImportUi::showTitleRow(TitleRowBox, row);
    mapByTitles();
}

void TF_InputCustomer::mapByTitles()
{
    map_ = CustomerImport::autoMap(book_.titles);
    SheetImportUi::fillMapBoxes(MapGrid, book_.titles, std::vector<int>(map_.begin(), map_.end()));
}

void TF_InputCustomer::setMapping(int field, int column)
{
    // The upper bound is inclusive because 0 stands for "无": with five titles, 0 to 5 are accepted
    // and 5 is the last column. Other values are ignored.
    if (field < 0 || field >= CustomerImport::kFields || column < 0 || column > book_.titles.size()) return;
    map_[size_t(field)] = column;
    // Needed when the call comes from code; after a user's choice the box already shows this
    // column.
    if (mapBox(field)->currentIndex() != column) mapBox(field)->setCurrentIndex(column);
}

void TF_InputCustomer::runImport()
{
    // The method can be called without the button, so it honours the disabled state that a failed
    // open leaves behind.
    if (!ImportButton->isEnabled()) return;
    // The mapping is checked before any row is handled; a refusal keeps the user on the first page
    // with the choices intact.
    const QString refusal = CustomerImport::check(map_);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    ResultList->clear();
    CustomerImport::Outcome out;
    {
        WaitCursor wait;
        out = CustomerImport::run(db_, book_, map_, session().UseName);
    }
    ResultList->addItems(out.lines);
    // Page 1 offers just the finish button, which accepts the dialog, so another import needs a
    // new dialog.
    Pages->setCurrentIndex(1);
}
