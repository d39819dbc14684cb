/*
 * Shows the profit statement as a tree with an overall and a monthly amount per line, and opens
 * the documents behind a line. The tree is built once from ProfitStatement::lines(), and each item
 * carries its index in that table, which ties it to the amount arrays and to the detail query.
 * LoadProfitTotals has to run before query, because query only fills a column of items that
 * already exist. The detail window loads its rows while it is constructed and picks the document
 * to open by the first two letters of the row's id.
 */
#include "ProfitScreens.h"

#include "MoneyWidgets.h"

#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "session/Rights.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace MoneyUi;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }


}  // namespace

TF_Money_Mx::TF_Money_Mx(DbConnection& db, const QString& month, const QString& caption, int line, QWidget* parent)
    : QDialog(parent), db_(db)
{
    setObjectName(S("F_Money_Mx"));
    setWindowTitle(S("经营情况明细"));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(toolBar(this, {{"ToolButton1", "导出", Qt::Key_F2, "F2", [this] { exportClick(); }},
                                  {"ToolButton2", "打印", Qt::Key_F3, "F3", [this] { printClick(); }},
                                  {"ToolButton3", "查看单据", Qt::Key_F4, "F4", [this] { showDocument(); }},
                                  {"ToolButton4", "退出", Qt::Key_Escape, "Esc", [this] { reject(); }}}));
    auto* labels = new QHBoxLayout;
    Label2 = new QLabel(month, this);
    Label4 = new QLabel(caption, this);
    labels->addWidget(new QLabel(S("查询日期："), this));
    labels->addWidget(Label2);
    labels->addSpacing(30);
    labels->addWidget(new QLabel(S("科目名称："), this));
    labels->addWidget(Label4);
    labels->addStretch();
    lay->addLayout(labels);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({footed(GridColumn::of("id", "单据号", 140), GridColumn::Footer::Text, "记录数："),
                           footed(GridColumn::of("Date_Time", "日期", 140), GridColumn::Footer::Count),
                           GridColumn::of("sm", "科目名称", 110), GridColumn::of("Personnel_Name", "经办人", 80),
                           footed(GridColumn::of("je", "发生金额", 100, "0.00"), GridColumn::Footer::Sum), GridColumn::of("bz", "备注", 160)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setTitle(S("经营情况明细"));
    DBGridEh1->keepLayout(S("F_Money_Mx"));
    gridAction(this, DBGridEh1, "设置显示列", [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    gridAction(this, DBGridEh1, "导    出", [this] { exportClick(); });
    gridAction(this, DBGridEh1, "打    印", [this] { printClick(); });
    gridAction(this, DBGridEh1, "查看单据", [this] { showDocument(); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { showDocument(); });
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(statusLine(this, "  F2-导出 F3-打印 F4-查看单据 Esc-退出"));
    // The rows are loaded once, here. An exception is reported and caught inside the constructor,
    // so the window still opens, without the rows.
    try {
        DBGridEh1->setResultSet(ProfitStatement::lineDetail(db_, line, month));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
    resize(760, 460);
}

void TF_Money_Mx::exportClick()
{
    if (DBGridEh1->rowCount() > 0) exportGrid(*DBGridEh1, this);
}

void TF_Money_Mx::printClick()
{
    GridPrintOptions o;
    o.title = S("经营情况明细");
    // Built from the two labels, so the printed heading names the same month and line as the
    // window.
    o.subtitle = S("查询日期：") + Label2->text() + S("   科目名称：") + Label4->text();
    GridPrinter::preview(*DBGridEh1, o, this);
}

void TF_Money_Mx::showDocument()
{
    // With no rows or no current row there is no id to read.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    using R = ReportRoutines::Routine;
    // Maps the first two letters of a document id to the routine that opens it: an id starting
    // with "XT" goes to XSTH, one starting with "CT" to TH. An id with another prefix runs through
    // the loop and nothing opens.
    static const std::pair<const char*, R> routes[] = {{"RK", R::RK}, {"CT", R::TH},  {"CK", R::XS}, {"XT", R::XSTH},
                                                       {"WX", R::WXD}, {"BS", R::BSD}, {"BY", R::BYD}};
    for (const auto& [prefix, routine] : routes) {
        if (id.left(2) != QLatin1String(prefix)) continue;
        // The call below is written with :: because the member function of the same name would
        // otherwise hide the free one. Exceptions stop here and are shown as a message, leaving
        // the list open.
        try {
            ReportHost host(window());
            ::showDocument(host, routine, db_, id);
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
        }
        // The prefixes are distinct, so the first match settles it, whether the document opened or
        // failed.
        return;
    }
}

// ---------------------------------------------------------------------------

TF_Money_Jyqk::TF_Money_Jyqk(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Money_Jyqk"));
    setWindowTitle(S("经营情况表(利润表)"));
    auto* lay = new QVBoxLayout(this);
    std::vector<QPushButton*> tools;
    lay->addLayout(toolBar(this, {{"ToolButton1", "导出", Qt::Key_F2, "F2", [this] { saveToExcel(); }},
                                  {"ToolButton2", "打印", Qt::Key_F3, "F3", [] {}},
                                  {"ToolButton3", "查看明细", Qt::Key_F4, "F4", [this] { showDetail(); }},
                                  {"ToolButton4", "退出", Qt::Key_Escape, "Esc", [this] { reject(); }}},
                       &tools));
    // toolBar appends the buttons in the order of the list above, so index 1 is the second entry;
    // a tool inserted before it would shift this index.
    ToolButton2 = tools[1];
    ToolButton2->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("查询月份："), this));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(S("yyyy-MM"));
    row->addWidget(DateTimePicker1);
    BitBtn1 = makeButton(this, "BitBtn1", S("查询"));
    row->addWidget(BitBtn1);
    row->addStretch();
    lay->addLayout(row);
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(S("RzTreeView1"));
    RzTreeView1->setColumnCount(3);
    RzTreeView1->setHeaderLabels({S("科目名称"), S("累计发生金额"), S("当月发生金额")});
    RzTreeView1->header()->resizeSection(0, 200);
    RzTreeView1->header()->resizeSection(1, 150);
    lay->addWidget(RzTreeView1, 1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { query(); });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { showDetail(); });
    // Builds the items and fills the overall column; query then writes the month column into those
    // same items. The other way round query would find an empty tree and the month column would
    // stay at zero.
    LoadProfitTotals();
    query();
    resize(560, 480);
}

// The day is dropped: 2024-03-15 gives "2024-03", the form in which query and showDetail pass the
// month on.
QString TF_Money_Jyqk::month() const { return DateTimePicker1->date().toString(S("yyyy-MM")); }

void TF_Money_Jyqk::LoadProfitTotals()
{
    RzTreeView1->clear();
    const auto& lines = ProfitStatement::lines();
    // Item i belongs to line i, so a parent index found in the table can be used directly on this
    // vector.
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < ProfitStatement::kLines; ++i) {
        // Both amounts start as a formatted zero, which is what stays visible if loading them
        // fails.
        const QStringList cells{S(lines[i].caption), ProfitStatement::cell(Money()), ProfitStatement::cell(Money())};
        // A negative parent makes a top-level item. Otherwise the parent's item is taken from the
        // vector while it is still growing, so a parent must stand before its children in the
        // table: a line with parent 2 needs items[2] to exist already.
        auto* it = lines[i].parent < 0 ? new QTreeWidgetItem(RzTreeView1, cells) : new QTreeWidgetItem(items[size_t(lines[i].parent)], cells);
        // query and showDetail read this index back to find the line that belongs to an item.
        it->setData(0, Qt::UserRole, i);
        it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.push_back(it);
    }
    RzTreeView1->expandAll();
    WaitCursor wait;
    try {
        // Called without a month, for the overall column. If it throws, total_ keeps its earlier
        // values and the texts below are not touched.
        total_ = ProfitStatement::amounts(db_);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    for (int i = 0; i < ProfitStatement::kLines; ++i) items[size_t(i)]->setText(1, ProfitStatement::cell(total_[size_t(i)]));
}

void TF_Money_Jyqk::query()
{
    WaitCursor wait;
    try {
        // Assigned only when the call succeeds, so after a failure month_ and the month column
        // both still hold the amounts loaded before.
        month_ = ProfitStatement::amounts(db_, month());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    // The iterator goes through the tree, children included, so the amount is looked up by the
    // index stored in the item and not by a running counter.
    QTreeWidgetItemIterator it(RzTreeView1);
    for (; *it; ++it) (*it)->setText(2, ProfitStatement::cell(month_[size_t((*it)->data(0, Qt::UserRole).toInt())]));
}

void TF_Money_Jyqk::saveToExcel()
{
    // An empty path ends the export without a message.
    const QString path = askXlsFileName(this);
    if (path.isEmpty()) return;
    try {
        // Writes the amounts already in memory without asking the database again, so a newly
        // picked month reaches the file only after query has run for it.
        ProfitStatement::exportXls(total_, month_, path);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(S("导出完成！"));
}

void TF_Money_Jyqk::showDetail()
{
    QTreeWidgetItem* it = RzTreeView1->currentItem();
    if (!it) return;
    // Column 0 supplies the caption and the stored index selects the line. The month is read from
    // the picker at this moment.
    TF_Money_Mx dlg(db_, month(), it->text(0), it->data(0, Qt::UserRole).toInt(), this);
    dlg.exec();
}
