/*
 * Shows the sales made at the POS on three pages: the sales documents, the single lines sold and
 * the totals per cashier. A query reads the common filters and loads only the page in view. On the
 * first and third page a click on a row loads the lines of that document or cashier into the grid
 * below. The number of the current page links the query, the grid for export and print and its
 * title, so these must change together. Column layouts of two grids are restored on opening and
 * saved on closing.
 */
#include "PosSalesScreen.h"

#include "analyses/PosSales.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace analysis;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Returns the columns for sold lines, used by three grids. The cashier column is added only for
// the list of all lines. The lines of one cashier have the name in the heading above them, and the
// lines of one document have it in the document's row.
std::vector<GridColumn> lineColumns(bool cashier)
{
    std::vector<GridColumn> cols{countLabel("id", "单据号", 130), count("Date_Time", "日期", 135), col("DW_ID", "会员编号", 80),
                                 col("DW_Name", "会员姓名", 90), col("W_Name", "仓库名称", 80)};
    if (cashier) cols.push_back(col("U_Name", "收银员", 70));
    for (GridColumn c : {col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 140), col("dj", "售价", 70, "0.00"), col("dzl", "折扣率", 60, "0.0000"),
                         sum("sl", "销售数量", 70, "0"), sum("zje", "总金额", 85)})
        cols.push_back(c);
    return cols;
}

DataGrid* grid(QWidget* parent, const char* name, std::vector<GridColumn> cols)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumns(std::move(cols));
    // Every grid of this screen keeps its first two columns in place; in the cashier totals these
    // are the name and the amount receivable.
    g->setFrozenColumns(2);
    return g;
}

QLabel* heading(QWidget* parent, const char* text)
{
    auto* l = new QLabel(S(text), parent);
    l->setStyleSheet(QStringLiteral("background: #d9f3ff; padding: 3px;"));
    return l;
}

}  // namespace

TF_POS_xscx::TF_POS_xscx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_POS_xscx", S("前台POS销售查询"), [] {
          ReportFrame::Parts p;
          p.partner = false;
          return p;
      }(), parent)
{
    AdvComboBox1 = choiceList(this, "AdvComboBox1", S("所有员工"), staffNames(db));
    QStringList cashiers;
    const ResultSet users = db.select(QStringLiteral("select U_Name from Users where U_Qt = 1"));
    // With no matching user the list stays empty and the box offers only the entry for all.
    for (int i = 0; i < users.rowCount(); ++i) cashiers << users.at(i, 0).toString();
    AdvComboBox2 = choiceList(this, "AdvComboBox2", S("所有操作员"), cashiers);
    frame_->addFilter(new QLabel(S("经办人："), this));
    frame_->addFilter(AdvComboBox1);
    frame_->addFilter(new QLabel(S("收银员："), this));
    frame_->addFilter(AdvComboBox2);
    // Choosing an entry runs the query at once, for the page in view.
    for (QComboBox* b : {AdvComboBox1, AdvComboBox2}) connect(b, &QComboBox::activated, frame_, &ReportFrame::runQuery);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    frame_->body()->addWidget(PageControl1, 1);

    auto* docs = new QWidget(PageControl1);
    auto* dl = new QVBoxLayout(docs);
    dl->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = grid(docs, "DBGridEh1", {countLabel("id", "单据号", 130), count("Date_Time", "销售日期", 135), col("C_Name", "会员", 90),
                                         col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 70), col("U_Name", "收银员", 70),
                                         sum("YS_je", "应收金额"), sum("SS_je", "实收金额"), sum("YH_je", "优惠金额"), sum("FK_Xj", "现金"),
                                         sum("FK_Czk", "储值卡"), sum("FK_Xyk", "信用卡"), sum("FK_Djq", "代金券"), sum("fk_jf", "积分付款"),
                                         sum("lr", "利润"), col("bz", "备注", 120)});
    // The key is the object name with the digit 1 and must be the same one closeEvent() saves
    // under. The columns have to be set before, which grid() has done. The digit keeps this layout
    // apart from that of DBGridEh3.
    DBGridEh1->restoreLayout(objectName() + QStringLiteral("1"));
    dl->addWidget(DBGridEh1, 3);
    auto* docHead = new QHBoxLayout;
    docHead->addWidget(heading(docs, "该单据商品明细"));
    Label5 = heading(docs, "单据号码：");
    docHead->addWidget(Label5, 1);
    dl->addLayout(docHead);
    DBGridEh2 = grid(docs, "DBGridEh2", lineColumns(false));
    dl->addWidget(DBGridEh2, 2);
    PageControl1->addTab(docs, S("销售单查询"));

    DBGridEh3 = grid(PageControl1, "DBGridEh3", lineColumns(true));
    DBGridEh3->restoreLayout(objectName() + QStringLiteral("3"));
    PageControl1->addTab(DBGridEh3, S("销售流水查询"));

    auto* cash = new QWidget(PageControl1);
    auto* cl = new QVBoxLayout(cash);
    cl->setContentsMargins(0, 0, 0, 0);
    DBGridEh4 = grid(cash, "DBGridEh4", {col("u_name", "收银员", 100), sum("ys", "应收金额"), sum("ss", "实收金额"), sum("yh", "优惠金额"),
                                         sum("xj", "现金"), sum("czk", "储值卡"), sum("xyk", "信用卡"), sum("djq", "代金券"), sum("jf", "积分付款")});
    cl->addWidget(DBGridEh4, 2);
    auto* cashHead = new QHBoxLayout;
    cashHead->addWidget(heading(cash, "该收银员收银明细"));
    Label7 = heading(cash, "收银员：");
    cashHead->addWidget(Label7, 1);
    cl->addLayout(cashHead);
    DBGridEh5 = grid(cash, "DBGridEh5", lineColumns(false));
    cl->addWidget(DBGridEh5, 3);
    PageControl1->addTab(cash, S("收银员收款统计"));

    // Only the main grid of each page gets the menu, the same three that setTarget below can
    // return.
    for (DataGrid* g : {DBGridEh1, DBGridEh3, DBGridEh4}) frame_->addGridMenu(g);
    connect(DBGridEh1->view(), &QAbstractItemView::clicked, this, &TF_POS_xscx::documentClicked);
    connect(DBGridEh4->view(), &QAbstractItemView::clicked, this, &TF_POS_xscx::cashierClicked);
    frame_->setTarget(
        [this] {
            // Index 0 is the documents, 1 the sold lines and 2 the cashier totals, in the order of
            // the addTab calls. A page put in between shifts these numbers, the titles below and
            // the cases in query().
            const int t = PageControl1->currentIndex();
            return t == 0 ? DBGridEh1 : t == 1 ? DBGridEh3 : DBGridEh4;
        },
        [this] {
            static const char* const titles[] = {"销售单据表", "销售流水表", "收银员收款统计"};
            return S(titles[PageControl1->currentIndex()]);
        });
    frame_->setQuery([this] { query(); });
}

void TF_POS_xscx::query()
{
    PosSales::PosFilter f;
    f.from = frame_->DateTimePicker1->date();
    f.to = frame_->DateTimePicker2->date();
    f.text = frame_->AdvEdit1->text();
    f.employee = chosen(AdvComboBox1);
    f.cashier = chosen(AdvComboBox2);
    // The other pages keep the rows they had until a query is run while they are in front.
    switch (PageControl1->currentIndex()) {
    case 0: DBGridEh1->setResultSet(PosSales::documents(db_, f)); break;
    case 1: DBGridEh3->setResultSet(PosSales::soldLines(db_, f)); break;
    default: DBGridEh4->setResultSet(PosSales::cashierTotals(db_, f)); break;
    }
}

void TF_POS_xscx::documentClicked()
{
    // A click without rows empties the lines and resets the heading to its bare caption, so that
    // no number of an earlier document stays there.
    if (DBGridEh1->rowCount() == 0) {
        DBGridEh2->setResultSet(ResultSet());
        Label5->setText(S("单据号码："));
        return;
    }
    // Qt keeps override cursors on a stack, so each set needs its own restore. A return placed
    // between the two calls would leave the wait cursor on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    Label5->setText(S("单据号码：") + id);
    DBGridEh2->setResultSet(PosSales::documentLines(db_, id));
    QApplication::restoreOverrideCursor();
}

void TF_POS_xscx::cashierClicked()
{
    if (DBGridEh4->rowCount() == 0) {
        DBGridEh5->setResultSet(ResultSet());
        Label7->setText(S("收银员："));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The name in the row is the key for the lines: it is passed on together with the two dates of
    // the pickers. The text and employee filters play no part in this list.
    const QString name = DBGridEh4->currentValue(QStringLiteral("u_name")).toString();
    Label7->setText(S("收银员：") + name);
    DBGridEh5->setResultSet(PosSales::cashierLines(db_, name, frame_->DateTimePicker1->date(), frame_->DateTimePicker2->date()));
    QApplication::restoreOverrideCursor();
}

void TF_POS_xscx::closeEvent(QCloseEvent* e)
{
    // Saves under the keys the constructor restores from. The other three grids start with their
    // built-in layout each time.
    DBGridEh1->saveLayout(objectName() + QStringLiteral("1"));
    DBGridEh3->saveLayout(objectName() + QStringLiteral("3"));
    e->accept();
}

void registerPosSalesScreen()
{
    // The factory runs when the screen is opened, so the cashiers and employees in the filter
    // boxes are read anew for each window.
    screens().registerScreen(QStringLiteral("F_POS_xscx"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_POS_xscx(DM()->ADOConnection1(), q.parent); });
}
