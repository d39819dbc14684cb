/*
 * Reports what each employee sold and the commission earned on it, in an analysis screen with
 * three tabs, a commission list with a total row, and a detail dialog. Commission rows for both
 * screens come from one function, which turns computed earnings into a result set and carries the
 * commission mode along. That mode decides whether details exist: only employees paid by goods
 * have lines to show. The analysis screen puts them in a grid below, the list opens the dialog,
 * and both load them by employee name and period.
 */
#include "StaffSalesScreens.h"

#include "analyses/SalesAnalyses.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace analysis;

// Turns the earnings into grid rows, one per employee, in the order given. Column positions matter
// as well as names: the list screen adds up columns 1, 2 and 4 by index. tczt holds the mode as a
// number and is not among the displayed columns; commissionDetail() tests it.
ResultSet commissionRows(const std::vector<Commission::Earning>& earnings, bool goodsNote)
{
    ResultSet out({Column::of("ygmc"), Column::of("xsje", true), Column::of("xslr", true), Column::of("tcms"), Column::of("tcje", true),
                   Column::of("bz"), Column::of("tczt")});
    for (const Commission::Earning& e : earnings) {
        // The hint to double-click replaces the employee's own note only when the caller asks for
        // it and the mode is by goods; in every other case e.note is kept.
        const QString note = goodsNote && e.mode == Commission::StaffTcByGoods ? QStringLiteral("双击查看提成明细") : e.note;
        out.addRow({Value(e.name), e.sales, e.profit, Value(e.modeText), e.commission, Value(note), Value(e.mode)});
    }
    return out;
}

namespace {

// sums chooses between footer sums and plain columns for the three amounts. The list screen passes
// false because it adds a total row of its own: amounts of 100 and 50 plus their total row of 150
// would give a footer of 300.
std::vector<GridColumn> commissionColumns(bool sums, const char* nameTitle)
{
    auto s = [sums](const char* f, const char* t) { return sums ? sum(f, t) : col(f, t, 90, "0.00"); };
    return {col("ygmc", nameTitle, 100), s("xsje", "销售总额"), s("xslr", "销售利润"), col("tcms", "提成模式", 180), s("tcje", "提成金额"),
            col("bz", "说明", 260)};
}

// Shared by the lower grid of the analysis screen and by the dialog, which both show the result of
// commissionLines.
std::vector<GridColumn> commissionDetailColumns()
{
    return {countLabel("P_ID", "商品编号", 90), count("P_Name", "商品名称", 150), col("P_Unit", "单位", 40), col("dj", "单价", 70, "0.00"),
            sum("sl", "数量", 60, "0"), sum("zje", "总金额"), sum("tcje", "提成金额")};
}

}  // namespace

TF_s_ygxsfx::TF_s_ygxsfx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_ygxsfx", QStringLiteral("员工销售能力分析"), [] {
          ReportFrame::Parts p;
          p.text = false;
          p.partner = false;
          p.category = true;
          return p;
      }(), parent)
{
    // The names are read once at construction; the chosen one becomes the handler of the filter in
    // query().
    AdvComboBox1 = choiceList(this, "AdvComboBox1", QStringLiteral("所有员工"), staffNames(db));
    frame_->addFilter(new QLabel(QStringLiteral("员工名称："), this));
    frame_->addFilter(AdvComboBox1);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    tabs = new QTabWidget(this);
    frame_->body()->addWidget(tabs, 1);
    DBGridEh1 = new DataGrid(tabs);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({col("ygmc", "员工名称", 110), sum("xssl", "销售数量", 70, "0"), sum("xsje", "销售总额"), sum("thsl", "退货数量", 70, "0"),
                           sum("thje", "退货总额"), sum("zsl", "数量合计", 70, "0"), sum("zje", "金额合计"), sum("cb", "销售成本"),
                           sum("lr", "销售利润")});
    DBGridEh2 = new DataGrid(tabs);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), col("DW_Name", "客户名称", 100),
                           col("Personnel_Name", "员工名称", 70), col("W_Name", "仓库名称", 70), col("P_ID", "商品编码", 80),
                           col("P_Name", "商品名称", 130), col("T_P_Unit", "单位", 40), col("dj", "单价", 70, "0.00"),
                           col("dzl", "折扣率", 60, "1.000"), sum("sl", "销售数量", 70, "0"), sum("zje", "总金额"), sum("lr", "利润"),
                           col("bz", "备注", 120)});
    DBGridEh2->setFrozenColumns(2);
    DBGridEh2->setFilterRowVisible(true);
    auto* page3 = new QWidget(tabs);
    auto* l3 = new QVBoxLayout(page3);
    l3->setContentsMargins(0, 0, 0, 0);
    DBGridEh3 = new DataGrid(page3);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setColumns(commissionColumns(true, "员工名称"));
    l3->addWidget(DBGridEh3, 3);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("员工提成明细(只显示按商品销售提成明细)"), page3);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(title);
    head->addSpacing(20);
    head->addWidget(new QLabel(QStringLiteral("员工名称："), page3));
    Label5 = new QLabel(page3);
    Label5->setObjectName(QStringLiteral("Label5"));
    head->addWidget(Label5);
    head->addStretch();
    l3->addLayout(head);
    DBGridEh4 = new DataGrid(page3);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    DBGridEh4->setColumns(commissionDetailColumns());
    DBGridEh4->setFrozenColumns(2);
    l3->addWidget(DBGridEh4, 2);
    tabs->addTab(DBGridEh1, QStringLiteral("员工销售汇总"));
    tabs->addTab(DBGridEh2, QStringLiteral("员工销售明细"));
    tabs->addTab(page3, QStringLiteral("员工销售提成"));
    // The commission detail grid is left out here, so it gets neither a kept layout nor the
    // frame's grid menu.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        g->keepLayout(objectName());
        frame_->addGridMenu(g);
    }
    connect(DBGridEh3->view(), &QAbstractItemView::clicked, this, &TF_s_ygxsfx::commissionDetail);
    // Commission is computed from the period and the employee without a goods category, so the
    // category filter is disabled on the third tab. The button beside it is looked up by object
    // name, and the test covers a frame that has none.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int t) {
        frame_->splx->setEnabled(t != 2);
        if (QWidget* b = frame_->findChild<QWidget*>(QStringLiteral("splxButton"))) b->setEnabled(t != 2);
    });
    frame_->setTarget(
        [this]() -> DataGrid* {
            // On the third tab the target is the upper grid with one row per employee, not the
            // detail lines below it.
            DataGrid* g = tabs->currentIndex() == 0 ? DBGridEh1 : tabs->currentIndex() == 1 ? DBGridEh2 : DBGridEh3;
            return g;
        },
        [this] { return tabs->tabText(tabs->currentIndex()); });
    frame_->setQuery([this] { query(); });
}

// Runs the query of the tab in front and leaves the other grids alone. The first two take the
// whole filter, category included; the commission takes just dates and employee from it.
void TF_s_ygxsfx::query()
{
    ReportFilter f = frame_->filter();
    f.handler = chosen(AdvComboBox1);
    switch (tabs->currentIndex()) {
    case 0:
        showRows(DBGridEh1, SalesAnalyses::staffSummary(db_, f));
        break;
    case 1:
        DBGridEh2->setResultSet(SalesAnalyses::staffLines(db_, f));
        break;
    default:
        // The last argument leaves out the double-click hint, because on this screen a single
        // click shows the details underneath.
        showRows(DBGridEh3, commissionRows(Commission::earnings(db_, f.from, f.to, f.handler, false), false));
        break;
    }
}

// Fills the lower grid for the clicked employee. The row count is tested first, so that no current
// value is read from an empty grid.
void TF_s_ygxsfx::commissionDetail()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentValue(QStringLiteral("tczt")).toInt() != Commission::StaffTcByGoods) {
        // Any mode other than by goods also ends here, so the name and lines of the employee
        // clicked before do not stay beside the new row.
        Label5->clear();
        DBGridEh4->setResultSet(ResultSet());
        return;
    }
    const QString name = DBGridEh3->currentValue(QStringLiteral("ygmc")).toString();
    Label5->setText(name);
    // The employee is identified by name, and the period is read from the date fields at the
    // moment of the click.
    DBGridEh4->setResultSet(
        SalesAnalyses::commissionLines(db_, frame_->DateTimePicker1->date(), frame_->DateTimePicker2->date(), name));
}

// ---------------------------------------------------------------------------

TF_ygtctj::TF_ygtctj(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_ygtctj", QStringLiteral("员工提成统计"), [] {
          ReportFrame::Parts p;
          p.dateLabel = QStringLiteral("统计日期：");
          p.text = false;
          p.partner = false;
          return p;
      }(), parent)
{
    AdvComboBox1 = choiceList(this, "AdvComboBox1", QStringLiteral("所有员工"), staffNames(db));
    frame_->addFilter(new QLabel(QStringLiteral("经办人："), this));
    frame_->addFilter(AdvComboBox1);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    ListView1 = new DataGrid(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // No footer sums here, since query() appends the total as a row.
    ListView1->setColumns(commissionColumns(false, "员工姓名"));
    // The list is shown in its own order, 合计 last.
    ListView1->view()->horizontalHeader()->setSectionsClickable(false);
    frame_->body()->addWidget(ListView1, 1);
    auto* status = new QLabel(QStringLiteral("  F2-导出 F3-打印 Esc-退出"), this);
    frame_->body()->addWidget(status);
    ListView1->setTitle(QStringLiteral("员工提成"));
    // The row number of the signal is ignored; openDetail() reads the current row itself.
    connect(ListView1, &DataGrid::rowDoubleClicked, this, [this](int) { openDetail(); });
    // The print carries the period under its title.
    frame_->setTarget([this] { return ListView1->rowCount() > 0 ? ListView1 : nullptr; }, [] { return QStringLiteral("员工提成"); },
                      [this] {
                          // Built when it is called, so it gives the dates then in the fields.
                          return QStringLiteral("统计日期：") + frame_->DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))
                                 + QStringLiteral("至") + frame_->DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
                      });
    frame_->setQuery([this] { query(); });
}

// Loads the earnings, adds up the three amounts and appends the sums as the last row. For sales of
// 200 and 300 that row shows 500.
void TF_ygtctj::query()
{
    const ReportFilter f = frame_->filter();
    ResultSet rows = commissionRows(Commission::earnings(db_, f.from, f.to, chosen(AdvComboBox1), true), true);
    Money sales, profit, commission;
    // The loop has to finish before the total row is added, or the total would count itself. The
    // indices are the positions of xsje, xslr and tcje set in commissionRows().
    for (int i = 0; i < rows.rowCount(); ++i) {
        sales += rows.at(i, 1).toMoney();
        profit += rows.at(i, 2).toMoney();
        commission += rows.at(i, 4).toMoney();
    }
    // The values must follow the column order of commissionRows(). Mode text and note are empty
    // and the mode is -1, as this row belongs to no employee. It is added even when there are no
    // earnings, so the result has at least one row after a query.
    rows.addRow({Value(QStringLiteral("合计")), sales, profit, Value(QString()), commission, Value(QString()), Value(-1)});
    // The rows are moved and not copied; rows must not be used after this.
    ListView1->setResultSet(std::move(rows));
}

// Opens the dialog only for an employee whose mode text is the one for commission by goods; on
// other rows a double-click does nothing. The comparison uses the text shown in tcms, so it relies
// on the list being filled from the same wording.
void TF_ygtctj::openDetail()
{
    if (ListView1->rowCount() == 0 || ListView1->currentValue(QStringLiteral("tcms")).toString() != Commission::modeReportText(Commission::StaffTcByGoods))
        return;
    // The dialog gets the list's period as its starting dates and lives on the stack: exec()
    // blocks until it is closed, and it is destroyed on return.
    TF_tcmx d(db_, ListView1->currentValue(QStringLiteral("ygmc")).toString(), frame_->DateTimePicker1->date(),
              frame_->DateTimePicker2->date(), this);
    d.exec();
}

// ---------------------------------------------------------------------------

TF_tcmx::TF_tcmx(DbConnection& db, const QString& employee, const QDate& from, const QDate& to, QWidget* parent)
    : QDialog(parent), db_(db)
{
    // The object name must be set before keepLayout() below, which takes it as its argument.
    setObjectName(QStringLiteral("F_tcmx"));
    setWindowTitle(QStringLiteral("员工提成明细"));
    auto* l = new QVBoxLayout(this);
    ReportFrame::Parts p;
    p.text = false;
    p.partner = false;
    frame = new ReportFrame(db, p, this);
    frame->addFilter(new QLabel(QStringLiteral("员工名称："), this));
    // The label is more than display: its text is the employee name used by the query and in the
    // title of the target.
    Label3 = new QLabel(employee, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    frame->addFilter(Label3);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(commissionDetailColumns());
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->keepLayout(objectName());
    frame->addGridMenu(DBGridEh1);
    frame->body()->addWidget(DBGridEh1, 1);
    l->addWidget(frame);
    // The dates from the caller go in before the first runQuery(), so the dialog opens on the same
    // period as the list. Changing them here leaves the list's own dates alone.
    frame->DateTimePicker1->setDate(from);
    frame->DateTimePicker2->setDate(to);
    frame->setTarget([this] { return DBGridEh1; }, [this] { return QStringLiteral("(") + Label3->text() + QStringLiteral(")提成明细"); });
    // Dates and name are read on each run, so a repeated query follows the fields as they stand.
    frame->setQuery([this] {
        DBGridEh1->setResultSet(
            SalesAnalyses::commissionLines(db_, frame->DateTimePicker1->date(), frame->DateTimePicker2->date(), Label3->text()));
    });
    // The frame's button has to be connected by hand to close this window, which is a plain
    // QDialog and not a TF_Analysis.
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 460);
    // Comes last, once the query function and the grid are in place, so the dialog appears already
    // filled.
    frame->runQuery();
}

void registerStaffSalesScreens()
{
    // TF_tcmx has no entry here: it needs an employee and a period, which openDetail() supplies
    // when it creates the dialog.
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_s_ygxsfx"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_s_ygxsfx(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_ygtctj"), [](const OpenRequest& q) -> QWidget* { return new TF_ygtctj(DM()->ADOConnection1(), q.parent); });
}
