/*
 * Finds purchase receipts and returns and shows them in four views: documents, totals by goods,
 * single flow lines and totals by category. The report frame supplies the text, dates and
 * category; fillLists and filter() add branch, warehouse and clerk, and search() runs the query
 * for the page in front only. The document page has a second grid that follows its current row
 * through showLines. Double clicks and menus lead from totals to flow lines by putting an id into
 * the search text. Reversing or deleting a document repeats the last successful document query and
 * not the filter as it then stands.
 */
#include "PurchaseQueryScreen.h"

#include "PurchaseReportFrame.h"
#include "reports/ui/DocumentPrints.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "goods/ui/LineDialogs.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/DocumentCorrection.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ReverseDialogs.h"
#include "purchasing/PurchaseCorrections.h"
#include "sales/SalesQuery.h"
#include "session/DataModule.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

namespace {

// Serves as object name and as the key under which the grid layouts are kept and saved; both uses
// must agree or closeEvent would write layouts that are not found again.
const QString kForm = S("F_P_RKTH");

GridColumn col(const char* field, const char* title, int width, const char* format = "")
{
    return GridColumn::of(field, title, width, format);
}
// A column whose footer adds up its values, with two decimals unless another format is given.
// quantity() uses it with the format "0", so 3 shows as 3 and not as 3.00.
GridColumn sum(const char* field, const char* title, int width = 85, const char* format = "0.00")
{
    GridColumn c = col(field, title, width, format);
    c.footer = GridColumn::Footer::Sum;
    return c;
}
GridColumn quantity(const char* field, const char* title, int width = 70) { return sum(field, title, width, "0"); }
GridColumn counted(const char* field, const char* title, int width)
{
    GridColumn c = col(field, title, width);
    c.footer = GridColumn::Footer::Count;
    return c;
}
// Its footer holds only the label "记录数：". It is meant to stand directly before a counted() column,
// whose footer then supplies the number.
GridColumn labelled(const char* field, const char* title, int width)
{
    GridColumn c = col(field, title, width);
    c.footer = GridColumn::Footer::Text;
    c.footerText = S("记录数：");
    return c;
}

// Builds a grid with its columns. With kept set, the first two columns stay in place while
// scrolling and the layout is kept under kForm; the columns must be set before that.
DataGrid* grid(QWidget* parent, const char* name, const QString& title, std::vector<GridColumn> cols, bool kept = true)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTitle(title);
    g->setColumns(std::move(cols));
    if (kept) {
        g->setFrozenColumns(2);
        g->keepLayout(kForm);
    }
    return g;
}

PurchaseReportFrame::Parts frameParts()
{
    PurchaseReportFrame::Parts p;
    p.textLabel = S("单据号/商品：");
    p.category = true;
    return p;
}

}  // namespace

TF_P_RKTH::TF_P_RKTH(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(kForm);
    setWindowTitle(S("进退货查询"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    frame_ = new PurchaseReportFrame(db, frameParts(), this);
    lay->addWidget(frame_);
    frame_->AdvEdit1->setToolTip(S("也可以输入其它的相关信息进行查询"));
    frame_->AdvEdit1->setMinimumWidth(160);
    // Both ends start on the same day, so the first search covers today only.
    frame_->DateTimePicker1->setDate(periodToday());
    frame_->DateTimePicker2->setDate(periodToday());

    SpeedButton3 = frame_->addButton("SpeedButton3", S("查看单据"));
    SpeedButton3->setToolTip(S("快捷键是：F4"));
    SpeedButton5 = frame_->addButton("SpeedButton5", S("反结账"));
    SpeedButton6 = frame_->addButton("SpeedButton6", S("删除单据"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(S("ComboBox2"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(S("ComboBox3"));
    for (auto [label, box] : {std::pair{"所属分店：", ComboBox1}, std::pair{"仓库名称：", ComboBox2}, std::pair{"经办人：", ComboBox3}}) {
        box->setMinimumWidth(120);
        frame_->addFilter(new QLabel(QString::fromUtf8(label), this));
        frame_->addFilter(box);
    }
    // Comes after the three boxes exist and needs frame_, because its connections run the frame's
    // query.
    fillLists();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* docs = new QWidget(PageControl1);
    {
        auto* dl = new QVBoxLayout(docs);
        DBGridEh1 = grid(docs, "DBGridEh1", S("进退货单据表"),
                         {labelled("id", "单据号", 160), counted("Date_Time", "进货日期", 150), col("Provide_Name", "供货商名称", 130),
                          col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 70), sum("YF_je", "应付金额"),
                          sum("SF_je", "实付金额"), sum("YH_je", "优惠金额"), sum("yfk_je", "预付款扣除"), sum("qk", "欠款金额"),
                          col("Settlement", "付款方式", 80), col("u_name", "操作员", 70), col("InvoiceNO", "发票号", 90),
                          col("bz", "备注", 160)});
        dl->addWidget(DBGridEh1, 1);
        auto* box = new QGroupBox(S("该单据商品明细"), docs);
        auto* bl = new QVBoxLayout(box);
        auto* idRow = new QHBoxLayout;
        idRow->addWidget(new QLabel(S("单据号码："), box));
        DetailId = new QLabel(box);
        DetailId->setObjectName(S("Label9"));
        idRow->addWidget(DetailId);
        idRow->addStretch();
        bl->addLayout(idRow);
        DBGridEh2 = grid(box, "DBGridEh2", S("该单据商品明细"),
                         {col("id", "单据号", 160), col("Date_Time", "日期", 150), col("W_Name", "仓库名称", 80),
                          col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150), col("P_Unit", "单位", 45),
                          col("Dj", "进价", 80, "0.00"), quantity("sl", "进货数量"), sum("zje", "总金额"), col("ch", "串号", 130),
                          col("ys", "颜色", 60), col("pz", "配置", 80), col("bz", "备注", 120)});
        bl->addWidget(DBGridEh2);
        dl->addWidget(box, 1);
    }
    PageControl1->addTab(docs, S("进退货单查询"));
    DBGridEh3 = grid(PageControl1, "DBGridEh3", S("进退货汇总表"),
                     {labelled("P_ID", "商品编码", 100), counted("P_Name", "商品名称", 170), col("T_P_Unit", "单位", 45),
                      col("P_Type", "规格", 90), col("NoteName", "商品类型", 100), quantity("rksl", "进货数量", 80),
                      col("rkje", "平均进价", 90, "0.00"), sum("zje", "总金额", 100)});
    PageControl1->addTab(DBGridEh3, S("进退货汇总查询"));
    DBGridEh4 = grid(PageControl1, "DBGridEh4", S("进退货流水表"),
                     {labelled("id", "单据号", 160), counted("Date_Time", "日期", 150), col("DW_Name", "供货商名称", 130),
                      col("W_Name", "仓库名称", 80), col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150),
                      col("T_P_Unit", "单位", 45), col("Dj", "进价", 80, "0.00"), quantity("sl", "进货数量"), sum("zje", "总金额"),
                      col("ch", "串号", 130), col("ys", "颜色", 60), col("pz", "配置", 80), col("U_Name", "操作员", 70)});
    PageControl1->addTab(DBGridEh4, S("进退货流水查询"));
    // The last argument is false, so this grid has no frozen columns and no kept layout;
    // closeEvent leaves it out accordingly.
    DBGridEh5 = grid(PageControl1, "DBGridEh5", S("进货分类表"),
                     {col("splx", "商品类型", 160), quantity("jhsl", "进货数量", 80), sum("jhje", "进货总额", 100),
                      quantity("thsl", "退货数量", 80), sum("thje", "退货总额", 100), quantity("zsl", "数量合计", 80),
                      sum("zje", "金额合计", 100)},
                     false);
    PageControl1->addTab(DBGridEh5, S("进货分类查询"));
    frame_->body()->addWidget(PageControl1, 1);
    auto* status = new QLabel(S("  F2-导出 F3-打印 F4-查看单据 Esc-退出"), this);
    status->setObjectName(S("StatusBar1"));
    frame_->body()->addWidget(status);

    // The frame calls back for the query, so its own controls and the boxes added here end in the
    // same search().
    frame_->setQuery([this] { search(); });
    // Passed as functions and not as a fixed grid, so export and print take the page that is in
    // front at the time of the call.
    frame_->setTarget([this] { return currentGrid(); }, [this] { return currentGrid()->title(); });
    // Keys and menus press the frame's own buttons, so they take the same path as a click, and a
    // disabled button also stops them.
    auto exportView = [this] { frame_->SpeedButton10->click(); };
    auto printView = [this] { frame_->SpeedButton12->click(); };

    // Context menus; the category table has none.
    auto menuOf = [this](DataGrid* g) {
        auto* m = new QMenu(g);
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g->view(), &QWidget::customContextMenuRequested, m, [m](const QPoint&) { m->popup(QCursor::pos()); });
        m->addAction(S("设置显示列"), this, [g] { SeTtitle(*g, CheckPopedom(Rights::Other, 9)); });
        return m;
    };
    // Gives the grid a menu that starts with the column chooser. The menu belongs to the grid and
    // goes with it; further entries are added by the caller.
    QMenu* m1 = menuOf(DBGridEh1);
    m1->addAction(S("导    出"), this, exportView);
    m1->addAction(S("打    印"), this, printView);
    m1->addAction(S("反 结 账"), this, [this] { reversePosting(); });
    m1->addAction(S("查看单据"), this, [this] { showDocument(); });
    m1->addAction(S("查看本单明细"), this, [this] {
        // Carries the document's number over to the flow view, number 2, as search text.
        if (DBGridEh1->currentRow() >= 0) searchFor(DBGridEh1->currentValue(S("id")).toString(), 2);
    });
    menuOf(DBGridEh2);
    QMenu* m3 = menuOf(DBGridEh3);
    m3->addAction(S("导    出"), this, exportView);
    m3->addAction(S("打    印"), this, printView);
    // Shared by the menu entry and the double click: takes the goods code of the current total to
    // the flow view.
    auto goodsDetail = [this] {
        if (DBGridEh3->currentRow() >= 0) searchFor(DBGridEh3->currentValue(S("P_ID")).toString(), 2);
    };
    m3->addAction(S("查看该商品明细"), this, goodsDetail);
    QMenu* m4 = menuOf(DBGridEh4);
    m4->addAction(S("导    出"), this, exportView);
    m4->addAction(S("打    印"), this, printView);
    m4->addAction(S("查看单据"), this, [this] { showDocument(); });

    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { showDocument(); });
    connect(DBGridEh3->view(), &QAbstractItemView::doubleClicked, this, goodsDetail);
    connect(DBGridEh4->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (DBGridEh4->currentRow() >= 0) searchFor(DBGridEh4->currentValue(S("P_ID")).toString(), 2);
    });
    // The connection belongs to the present selection model. A QAbstractItemView gets a new one
    // with setModel, so replacing the view's model would end this link and the detail grid would
    // stop following.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showLines(); });

    connect(SpeedButton3, &QPushButton::clicked, this, [this] { showDocument(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { reversePosting(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { deleteDocument(); });
    // Reversal and deletion apply to documents, so their buttons work on the first page only. The
    // page starts there without a signal, and the buttons start enabled to match.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int view) {
        SpeedButton5->setEnabled(view == 0);
        SpeedButton6->setEnabled(view == 0);
    });

    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F2, exportView);
    keys->bind(Qt::Key_F3, printView);
    keys->bind(Qt::Key_F4, [this] { showDocument(); });
    resize(1260, 640);
}

TF_P_RKTH::~TF_P_RKTH() = default;

// Fills the three filter boxes, each with an "all" entry at index 0, which filter() turns into an
// empty condition.
void TF_P_RKTH::fillLists()
{
    // Filling the lists runs no query; a change by the operator does.
    ComboBox1->addItem(S("所有分店"));
    // Runs parallel to ComboBox1: entry 0 is the empty id for all branches, and each branch adds a
    // name to the box and an id here. The second branch thus has index 2 in both. Sorting or
    // filtering one alone would select the wrong branch.
    chainIds_ = {QString()};
    const ResultSet branches = Sales::activeBranches(db_);
    for (int r = 0; r < branches.rowCount(); ++r) {
        ComboBox1->addItem(branches.at(r, 1).toString());
        chainIds_ << branches.at(r, 0).toString();
    }
    ComboBox2->addItem(S("所有仓库"));
    ComboBox2->addItems(session().UseWareList);
    ComboBox3->addItem(S("所有员工"));
    ComboBox3->addItems(Operators::activeClerks(db_));
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3}) {
        b->setCurrentIndex(0);
        // activated is emitted for a choice by the user only, unlike currentIndexChanged, so
        // setCurrentIndex above starts nothing.
        connect(b, qOverload<int>(&QComboBox::activated), this, [this] { frame_->runQuery(); });
    }
}

PurchaseQuery::Filter TF_P_RKTH::filter() const
{
    PurchaseQuery::Filter f;
    // Assigns the frame's filter to the base part of f, which keeps the fields added by
    // PurchaseQuery::Filter for the lines below. A field new to the shared filter comes along by
    // itself.
    static_cast<PurchaseAnalyses::Filter&>(f) = frame_->filter();
    // Index 0 and -1 both give an empty id, meaning no limit on the branch; the same test serves
    // the other two boxes.
    f.chainId = ComboBox1->currentIndex() > 0 ? chainIds_.value(ComboBox1->currentIndex()) : QString();
    f.warehouse = ComboBox2->currentIndex() > 0 ? ComboBox2->currentText() : QString();
    f.handler = ComboBox3->currentIndex() > 0 ? ComboBox3->currentText() : QString();
    return f;
}

// Maps the page to its grid. DBGridEh2 never appears here, so export and print on the first page
// take the documents and not their lines.
DataGrid* TF_P_RKTH::currentGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh3;
    case 2: return DBGridEh4;
    default: return DBGridEh5;
    }
}

// Queries the page in front; the other pages keep older results until they are searched
// themselves. Changing the page alone starts no search.
void TF_P_RKTH::search()
{
    WaitCursor wait;
    const PurchaseQuery::Filter f = filter();
    // A failed query leaves the page with its previous result.
    try {
        switch (PageControl1->currentIndex()) {
        case 0: {
            BoundQuery q = PurchaseQuery::documentsQuery(f);
            showResult(DBGridEh1, q.select(db_));
            // Kept only after select has succeeded, so a failed query does not replace the last
            // one that worked. rerunDocuments depends on this.
            lastDocuments_ = std::move(q);
            // The row signal alone is not enough: an empty result has no row to move to, and the
            // old lines would stay.
            showLines();
            break;
        }
        case 1: showResult(DBGridEh3, PurchaseQuery::summary(db_, f)); break;
        case 2: showResult(DBGridEh4, PurchaseQuery::flow(db_, f)); break;
        default: showResult(DBGridEh5, PurchaseQuery::byCategory(db_, f)); break;
        }
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

void TF_P_RKTH::showResult(DataGrid* g, ResultSet rows)
{
    // A new result starts on its first row.
    g->setResultSet(std::move(rows));
    if (g->rowCount() > 0) g->setCurrent(0);
}

// Refreshes the documents after a correction by running the stored query again. If the operator
// has typed another filter in the meantime without searching, the list still matches what it
// showed before.
void TF_P_RKTH::rerunDocuments()
{
    // Nothing to repeat until a document search has succeeded.
    if (!lastDocuments_) return;
    WaitCursor wait;
    try {
        showResult(DBGridEh1, lastDocuments_->select(db_));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
    showLines();
}

// Shows the lines of the current document. With no document, both the number and the lines are
// cleared, so nothing is left over from an earlier one.
void TF_P_RKTH::showLines()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) {
        DetailId->clear();
        DBGridEh2->setResultSet(ResultSet());
        return;
    }
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    DetailId->setText(id);
    try {
        DBGridEh2->setResultSet(PurchaseQuery::documentLines(db_, id));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// Replaces the search text and shows the given view. Dates and the other filters stay in force, so
// the result covers only matches within them.
void TF_P_RKTH::searchFor(const QString& text, int view)
{
    frame_->AdvEdit1->setText(text);
    // The page must change before the query runs, because search() picks its query by the page in
    // front.
    PageControl1->setCurrentIndex(view);
    frame_->runQuery();
}

void TF_P_RKTH::showDocument()
{
    // Documents by their kind (1 receipt, 2 return), flow lines by theirs
    // (2 receipt, 3 return); the summaries show no document.
    const int view = PageControl1->currentIndex();
    DataGrid* g = view == 0 ? DBGridEh1 : view == 2 ? DBGridEh4 : nullptr;
    if (!g || g->rowCount() == 0 || g->currentRow() < 0) return;
    const QString id = g->currentValue(S("id")).toString();
    // Brings both codes to 1 for a receipt and 2 for a return. On the flow page a Zt of 3 gives 3
    // - 1 = 2, a return; a Zt of 1 gives 0, and the next line leaves without showing anything.
    const int kind = int(g->currentValue(view == 0 ? S("Dj_zt") : S("Zt")).toInt()) - (view == 0 ? 0 : 1);
    if (kind != 1 && kind != 2) return;
    try {
        // Uses the shared document prints where they exist. Otherwise a host is made for this one
        // call, and the leading :: selects the free function, since the method's own name would
        // hide it.
        if (DocumentPrints* main = documentPrints()) {
            kind == 1 ? main->PrintRK(id) : main->PrintTH(id);
        } else {
            ReportHost host(window());
            ::showDocument(host, kind == 1 ? ReportRoutines::Routine::RK : ReportRoutines::Routine::TH, db_, id);
        }
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

// Empty unless the document page is in front and has a current row.
QString TF_P_RKTH::currentDocument() const
{
    if (PageControl1->currentIndex() != 0 || DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return {};
    return DBGridEh1->currentValue(S("id")).toString();
}

// Hands the reversal to DocumentCorrection as a set of texts and functions: the right, the reason
// for a refusal, the question and the work itself. The list is read again only if run() returns
// true.
void TF_P_RKTH::reversePosting()
{
    using namespace PurchaseCorrections;
    if (PageControl1->currentIndex() != 0) return;
    DocumentCorrection c;
    c.group = Rights::Purchase;
    c.pos = 16;
    // Read once and kept, so the check, the dialog and the posting all use the same number even if
    // the current row were to change.
    c.id = currentDocument();
    c.doneText = S("反结账完成！");
    c.failCaption = S("反结账失败");
    c.refusal = [&] { return correctionRefusal(db_, c.id, Correction::Reverse); };
    c.ask = [&] {
        TF_wx_fjz confirm(this);
        confirm.Label6->setText(S("供货商名称："));
        confirm.Label3->setText(c.id);
        confirm.Label5->setText(DBGridEh1->currentValue(S("Date_Time")).toString());
        confirm.Label7->setText(DBGridEh1->currentValue(S("Provide_Name")).toString());
        return confirm.exec() == QDialog::Accepted;
    };
    // Needs its namespace in spite of the using directive, because the method's own name is found
    // first. The functions refer to local variables, which is possible since c.run is called
    // within this method.
    if (c.run([&] { return PurchaseCorrections::reversePosting(db_, c.id, session().UseName, QDateTime::currentDateTime()); }))
        rerunDocuments();
}

// Works like reversePosting, with right 17 in place of 16, a check for deletion and a dialog that
// also takes a reason.
void TF_P_RKTH::deleteDocument()
{
    using namespace PurchaseCorrections;
    if (PageControl1->currentIndex() != 0) return;
    DocumentCorrection c;
    c.group = Rights::Purchase;
    c.pos = 17;
    c.id = currentDocument();
    c.doneText = S("删除单据完成！");
    c.failCaption = S("删除单据失败");
    c.refusal = [&] { return correctionRefusal(db_, c.id, Correction::Delete); };
    // Declared outside the question because it passes from one function to the other: ask fills it
    // on acceptance, and the deletion reads it afterwards. If the work ran without the question,
    // the reason would be empty.
    QString reason;
    c.ask = [&] {
        TF_Delete_dj confirm(this);
        confirm.Label5->setText(c.id);
        confirm.Label6->setText(DBGridEh1->currentValue(S("Provide_Name")).toString());
        confirm.Label7->setText(DBGridEh1->currentValue(S("Date_Time")).toString());
        confirm.Label8->setText(DBGridEh1->currentValue(S("W_Name")).toString());
        if (confirm.exec() != QDialog::Accepted) return false;
        reason = confirm.Memo1->toPlainText();
        return true;
    };
    if (c.run([&] { return PurchaseCorrections::deleteDocument(db_, c.id, reason, session().UseName, QDateTime::currentDateTime()); }))
        rerunDocuments();
}

void TF_P_RKTH::closeEvent(QCloseEvent* e)
{
    // These are the grids built with a kept layout, including the detail grid; the category grid
    // has none to save.
    for (DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) g->saveLayout(kForm);
    QWidget::closeEvent(e);
}

void registerPurchaseQueryScreen()
{
    // The screen is built anew whenever the registry calls this function, with the parent from the
    // request and the data module's connection.
    screens().registerScreen(S("F_P_RKTH"), [](const OpenRequest& q) -> QWidget* { return new TF_P_RKTH(DM()->ADOConnection1(), q.parent); });
}
