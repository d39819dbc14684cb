/*
 * Shows the saved quotations that match a date range, a customer text and a handler, and lets the
 * user print, convert or delete them. SpeedButton6Click gathers the filter boxes and replaces the
 * grid's rows; view, N19Click and N14Click then take the id from the current row, while N15Click
 * takes the ids of the listed rows. The deletions pass through removeQuotations, which runs the
 * query again so that the grid follows the database. The constructor fills the filter boxes before
 * it connects their signals and ends with the first query.
 */
#include "QuotationQuery.h"

#include "QuotationSheet.h"
#include "RepairOrderSheet.h"
#include "RepairWidgets.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/GridModel.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ReportFrame.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "repairs/Quotation.h"
#include "session/Operators.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RepairWidgets;

TF_wx_QuotationsCX::TF_wx_QuotationsCX(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_wx_QuotationsCX"));
    setWindowTitle(S("估价单查询"));
    ReportFrame::Parts p;
    p.text = false;
    p.partner = false;
    frame = new ReportFrame(db, p, this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(160);
    ComboBox1->setToolTip(S("可以输入客户编号、名称、车牌号码进行查询"));
    AdvComboBox1 = list(this, "AdvComboBox1");
    frame->addFilter(new QLabel(S("客户名称："), this));
    frame->addFilter(ComboBox1);
    frame->addFilter(new QLabel(S("经办人："), this));
    frame->addFilter(AdvComboBox1);
    SpeedButton4 = frame->addButton("SpeedButton4", S("查看单据"));
    SpeedButton5 = frame->addButton("SpeedButton5", S("删除单据"));

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({col("id", "单据号", 150, "", GridColumn::Footer::Text), col("Date_Time", "日期", 140, "", GridColumn::Footer::Count),
                           col("C_Name", "客户名称", 140), col("CarNO", "车牌号码", 90), col("C_Type", "车型", 90),
                           col("Personnel_Name", "经办人", 70), col("pj_je", "配件估价", 80, "0.00", GridColumn::Footer::Sum),
                           col("wx_je", "维修估价", 80, "0.00", GridColumn::Footer::Sum),
                           col("Other_je", "其它费用", 80, "0.00", GridColumn::Footer::Sum),
                           col("zje", "费用合计", 90, "0.00", GridColumn::Footer::Sum)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    // The object name is the key handed over for the column layout, so it has to be set before
    // this point, as it is at the top.
    DBGridEh1->keepLayout(objectName());
    frame->body()->addWidget(DBGridEh1, 1);
    (new QVBoxLayout(this))->addWidget(frame);
    resize(1100, 560);

    // One menu serves two places: it drops down under SpeedButton5 and hangs as a submenu in the
    // grid's context menu.
    DeleteMenu = new QMenu(this);
    DeleteMenu->addAction(S("删除当前选中的估价单"), this, &TF_wx_QuotationsCX::N14Click);
    DeleteMenu->addAction(S("删除当前查询到的估价单"), this, &TF_wx_QuotationsCX::N15Click);
    DeleteMenu->addAction(S("删除所有的估价单"), this, &TF_wx_QuotationsCX::N16Click);
    QMenu* menu = frame->addGridMenu(DBGridEh1);
    menu->addAction(S("查看单据"), this, &TF_wx_QuotationsCX::view);
    menu->addAction(S("生成维修单"), this, &TF_wx_QuotationsCX::N19Click);
    menu->addMenu(DeleteMenu)->setText(S("删除估价单"));

    const QDate today = QDate::currentDate();
    frame->DateTimePicker1->setDate(today);
    frame->DateTimePicker2->setDate(today);
    {
        const ResultSet rs = db_.select(S("select C_Name from CustomerBasic where C_ZT = :v0 order by C_ID"), {S("维修客户")});
        for (int r = 0; r < rs.rowCount(); ++r) ComboBox1->addItem(rs.at(r, 0).toString());
        // Adding items to an empty combo box makes the first one current. Resetting the index and
        // the text makes the opening query run with an empty customer text instead of the first
        // customer's name.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
    }
    // SpeedButton6Click passes the box's text on as the handler, so this caption reaches the query
    // as it stands when no single clerk is chosen.
    AdvComboBox1->addItem(S("所有员工"));
    AdvComboBox1->addItems(Operators::activeClerks(db_));
    AdvComboBox1->setCurrentIndex(0);

    // The grid is looked up when the frame asks for it, so an empty list yields null at that
    // moment, whatever it held before.
    frame->setTarget([this] { return DBGridEh1->rowCount() > 0 ? DBGridEh1 : nullptr; }, [] { return S("估价单查询"); });
    frame->setQuery([this] { SpeedButton6Click(); });
    // Choosing a handler queries at once, while the editable customer box waits for Enter, so
    // typing a name does not run a query for each key.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { SpeedButton6Click(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_wx_QuotationsCX::view);
    connect(SpeedButton5, &QPushButton::clicked, this,
            [this] { DeleteMenu->popup(SpeedButton5->mapToGlobal(QPoint(0, SpeedButton5->height()))); });
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);
    SpeedButton6Click();
}

void TF_wx_QuotationsCX::SpeedButton6Click()
{
    Repairs::QuotationFilter f;
    f.from = frame->DateTimePicker1->date();
    f.to = frame->DateTimePicker2->date();
    f.customer = ComboBox1->currentText();
    f.handler = AdvComboBox1->currentText();
    DBGridEh1->setResultSet(Repairs::quotationList(db_, f));
    // The row actions return early when no row is current, so the first row is selected if the new
    // result left none.
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() < 0) DBGridEh1->setCurrent(0);
}

// Only the id comes from the grid; the printed data is gathered from the database by that id. The
// operator printed is the user of the present session.
void TF_wx_QuotationsCX::view()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    ReportHost host(window());
    host.load(ReportRoutines::gather(ReportRoutines::Routine::GJD, db_, id));
    host.setVariable(S("操作员"), session().UseName);
    host.ShowReport();
}

void TF_wx_QuotationsCX::N19Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(S("确认要生成维修单吗?"))) return;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    {
        // The order sheet already has its number once constructed, and the lines are written under
        // that number. If writing them fails, the sheet goes out of scope without being shown.
        TF_wx_wxd order(db_, this);
        fillRepairOrder(db_, order, Repairs::quotationHead(db_, id));
        try {
            Repairs::quotationToRepairLines(db_, id, order.sheetId(), session().UseName);
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
            return;
        }
        // The lines were stored after the order sheet was built, so it must load them before it is
        // shown.
        order.LoadRepairLines();
        showRepairOrder(order);
    }
    SpeedButton6Click();
}

// The deletion runs inside this call, which is why the callers' lambdas may capture their locals
// by reference. The query is repeated after a failure too. Asking for confirmation is left to the
// callers.
void TF_wx_QuotationsCX::removeQuotations(const std::function<void()>& remove)
{
    try {
        remove();
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
    SpeedButton6Click();
}

void TF_wx_QuotationsCX::N14Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(S("是否要删除当前选中的估价单?"))) return;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    removeQuotations([&] { Repairs::deleteQuotations(db_, {id}); });
}

void TF_wx_QuotationsCX::N15Click()
{
    // The same count appears in the question and bounds the loop: with 3 rows listed, rows 0 to 2
    // supply three ids.
    const int n = DBGridEh1->rowCount();
    if (n == 0) return;
    if (!messages().question(S("是否要删除当前查询到的") + QString::number(n) + S("条估价单?"))) return;
    QStringList ids;
    for (int r = 0; r < n; ++r) ids << DBGridEh1->model()->value(r, S("id")).toString();
    removeQuotations([&] { Repairs::deleteQuotations(db_, ids); });
}

// Neither the filters nor the listed rows play a part here, so this also runs when the grid is
// empty.
void TF_wx_QuotationsCX::N16Click()
{
    if (!messages().question(S("是否要删除所有的估价单?"))) return;
    removeQuotations([&] { Repairs::deleteAllQuotations(db_); });
}
