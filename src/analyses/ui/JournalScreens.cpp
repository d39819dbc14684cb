/*
 * Builds the document journal with its red reversal, the list of un-posted documents with their
 * lines, and the movement history of a serial number. The screens read through DocumentJournal
 * when the frame runs their query and show the rows in grids. From the journal or the serial
 * history a row leads to a printed document: its kind gives the name of a print routine, and
 * runPrint calls the routine of that name with the document's number. A reversal goes through
 * checks, a confirmation dialog and a preparation before RedReversal writes it, and afterwards the
 * journal is read again.
 */
#include "JournalScreens.h"

#include "analyses/DocumentJournal.h"
#include "core/Messages.h"
#include "goods/RedReversal.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"
#include "money/Accounts.h"
#include "reports/ui/DocumentPrints.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace analysis;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Gives the label the object name StatusBar1 and a panel frame. The shortcut text is fixed and
// must be kept in step with the keys set on the buttons.
QLabel* statusLine(QWidget* parent, const char* text)
{
    auto* l = new QLabel(S(text), parent);
    l->setObjectName(S("StatusBar1"));
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// Runs a print routine of the document prints by its name.
void runPrint(const QString& print, const QString& id)
{
    // Does nothing when there is no print object, no routine for the kind or no document number,
    // so callers may pass the empty result of printOf straight on.
    DocumentPrints* p = documentPrints();
    if (!p || print.isEmpty() || id.isEmpty()) return;
    using Fn = void (DocumentPrints::*)(const QString&);
    // Built once, on the first call that gets this far. The names must match those TFzhcx::printOf
    // puts together, including the _HC forms, and each routine must take just the document's
    // number to fit the common pointer type.
    static const QHash<QString, Fn> routines = {
        {S("PrintRK"), &DocumentPrints::PrintRK},         {S("PrintTH"), &DocumentPrints::PrintTH},
        {S("PrintXS"), &DocumentPrints::PrintXS},         {S("PrintXSTH"), &DocumentPrints::PrintXSTH},
        {S("PrintWXD"), &DocumentPrints::PrintWXD},       {S("PrintDBD"), &DocumentPrints::PrintDBD},
        {S("PrintBSD"), &DocumentPrints::PrintBSD},       {S("PrintBYD"), &DocumentPrints::PrintBYD},
        {S("PrintRK_HC"), &DocumentPrints::PrintRK_HC},   {S("PrintTH_HC"), &DocumentPrints::PrintTH_HC},
        {S("PrintXS_HC"), &DocumentPrints::PrintXS_HC},   {S("PrintXSTH_HC"), &DocumentPrints::PrintXSTH_HC},
        {S("PrintWXD_HC"), &DocumentPrints::PrintWXD_HC}, {S("PrintDBD_HC"), &DocumentPrints::PrintDBD_HC},
        {S("PrintBSD_HC"), &DocumentPrints::PrintBSD_HC}, {S("PrintBYD_HC"), &DocumentPrints::PrintBYD_HC},
    };
    // A name missing from the table is ignored without a message. Otherwise the stored member
    // pointer is applied to the print object.
    if (const auto it = routines.find(print); it != routines.end()) (p->*it.value())(id);
}

// Builds the grid for either page of the journal. The two differ only in object name and in the
// title of the settlement column, so a change to the columns here affects both lists.
DataGrid* journalGrid(QWidget* parent, const char* name, const char* settlementTitle)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    // Sets hid as the sumOnceBy field of a column. The four money columns receivable, received,
    // discount and debt are wrapped this way; a further amount of the same nature needs the
    // wrapper too.
    auto once = [](GridColumn c) {
        c.sumOnceBy = S("hid");
        return c;
    };
    g->setColumns({countLabel("id", "单据号", 140), count("Date_Time", "日期", 135), col("dw_Name", "往来单位", 110),
                   col("ztsm", "单据说明", 90), col("W_Name", "仓库名称", 70), col("Personnel_Name", "经办人", 60),
                   once(sum("ys", "应收/应付")), once(sum("ss", "实收/实付")), once(sum("yh_je", "优惠金额")),
                   once(sum("qkje", "欠款金额")), col("Settlement", settlementTitle, 70), col("BZ", "备注", 150)});
    g->setFrozenColumns(2);
    g->setFilterRowVisible(true);
    return g;
}

void clearFilters(DataGrid* g)
{
    // An empty text is set as the filter of each column, which takes away whatever was typed in
    // the filter row.
    for (const GridColumn& c : g->columns()) g->setFilter(c.field, QString());
}

}  // namespace

// ---------------------------------------------------------------------------

TFzhcx_hcdj::TFzhcx_hcdj(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("Fzhcx_hcdj"));
    setWindowTitle(S("红冲单据"));
    auto* lay = new QVBoxLayout(this);
    auto* info = new QGroupBox(S("单据信息"), this);
    auto* g = new QGridLayout(info);
    // The arrays are read in parallel: index 2 creates Label6 and places it in row 2 beside the
    // caption for the partner. Pointers to the members are stored so that the loop can assign
    // them. A new entry needs a place in all three arrays and a higher loop limit.
    QLabel** values[] = {&Label2, &Label4, &Label6, &Label8};
    const char* captions[] = {"单据号码：", "开单日期：", "单位名称：", "单据类型："};
    const char* names[] = {"Label2", "Label4", "Label6", "Label8"};
    for (int i = 0; i < 4; ++i) {
        *values[i] = new QLabel(info);
        (*values[i])->setObjectName(QLatin1String(names[i]));
        (*values[i])->setMinimumWidth(220);
        g->addWidget(new QLabel(S(captions[i]), info), i, 0);
        g->addWidget(*values[i], i, 1);
    }
    g->setColumnStretch(1, 1);
    lay->addWidget(info);
    auto* warn = new QGroupBox(S("确定要红冲该单据"), this);
    auto* wl = new QVBoxLayout(warn);
    auto* text = new QLabel(S("    被红冲的单据在任何查询中不再显示，要查询被红冲的单据可以到“经营历程”中的“红冲单据查询”中查询。\n\n确认要红冲该单据吗？"),
                            warn);
    text->setWordWrap(true);
    text->setMinimumWidth(340);
    wl->addWidget(text);
    lay->addWidget(warn);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(S("确定"), this);
    Button1->setObjectName(S("Button1"));
    Button2 = new QPushButton(S("取消"), this);
    Button2->setObjectName(S("Button2"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    // The buttons only close the dialog with a result. The reversal itself is done by the caller,
    // and only if exec() returned Accepted.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------

TFzhcx::TFzhcx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "Fzhcx", S("经营历程"), [] {
          ReportFrame::Parts p;
          p.textLabel = S("单据号码：");
          p.picker.label = S("往来单位：");
          p.picker.hint = S("可以输入供货商、客户、会员编号、名称、简码查询");
          p.picker.columns = {countLabel("id", "编号", 90), count("mc", "名称", 150), col("lx", "类型", 50), col("dh", "联系电话", 100),
                              col("dz", "联系地址", 140)};
          p.picker.nameField = S("mc");
          // The connection comes in as an argument because no screen object exists yet from which
          // it could be captured.
          p.picker.rows = [](DbConnection& c, const QString& t) { return DocumentJournal::partners(c, t); };
          return p;
      }(), parent)
{
    frame_->AdvEdit1->setToolTip(S("也可以输入单号、发票号、备注查询"));
    frame_->AdvEdit1->setMaxLength(50);
    // Creates a choice box, puts its caption in front of it in the filter row and returns it. The
    // order of the calls below is therefore the order on the screen.
    auto list = [this](const char* name, const char* label, const QString& all, const QStringList& names) {
        QComboBox* b = choiceList(this, name, all, names);
        frame_->addFilter(new QLabel(S(label), this));
        frame_->addFilter(b);
        return b;
    };
    // The first name stands for all kinds and is taken off the list, because choiceList expects
    // that entry separately. query() passes the index of the box on as the kind, so the order of
    // the names carries meaning and must not be sorted or filtered.
    QStringList kinds = DocumentJournal::kindNames();
    const QString allKinds = kinds.takeFirst();
    AdvComboBox1 = list("AdvComboBox1", "单据类型：", allKinds, kinds);
    AdvComboBox2 = list("AdvComboBox2", "仓库名称：", S("所有仓库"), session().UseWareList);
    AdvComboBox3 = list("AdvComboBox3", "经办人：", S("所有员工"), staffNames(db));
    AdvComboBox4 = list("AdvComboBox4", "付款方式：", S("所有付款"), Accounts::names(db));

    SpeedButton14 = frame_->addButton("SpeedButton14", S("红冲单据"), Qt::Key_F5, S("F5"));
    SpeedButton5 = frame_->addButton("SpeedButton5", S("查看单据"), Qt::Key_F4, S("F4"));

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(S("RzPageControl1"));
    DBGridEh1 = journalGrid(RzPageControl1, "DBGridEh1", "结算方式");
    DBGridEh1->keepLayout(objectName());
    DBGridEh2 = journalGrid(RzPageControl1, "DBGridEh2", "付款方式");
    RzPageControl1->addTab(DBGridEh1, S("所有单据查询"));
    RzPageControl1->addTab(DBGridEh2, S("红冲单据查询"));
    frame_->body()->addWidget(RzPageControl1, 1);
    frame_->body()->addWidget(statusLine(this, "  F2-导出 F3-打印 F4-查看单据 F5-红冲单据 Esc-退出"));

    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        QMenu* menu = frame_->addGridMenu(g);
        menu->addAction(S("查看单据"), SpeedButton5, &QPushButton::click);
        // The menu entries click the buttons instead of calling the methods. A disabled
        // QPushButton ignores click(), so an entry can do no more than its button allows at that
        // moment.
        QAction* reverse = menu->addAction(S("红冲单据"), SpeedButton14, &QPushButton::click);
        (g == DBGridEh1 ? ReverseAction1 : ReverseAction2) = reverse;
        connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { showDocument(); });
    }
    // Documents on the second page are reversed already, so the entry is off there for good. The
    // button, shared by both pages, is switched with the page further down.
    ReverseAction2->setEnabled(false);
    // The page is looked up each time the frame asks, so export and print act on the list in view.
    // The titles follow the same index, and only the first page adds the chosen kind as a further
    // text.
    auto active = [this] { return RzPageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2; };
    frame_->setTarget(active, [this] { return RzPageControl1->currentIndex() == 0 ? S("经营历程查询") : S("红冲单据查询"); },
                      [this] { return RzPageControl1->currentIndex() == 0 ? S("单据类型：") + AdvComboBox1->currentText() : QString(); });
    // Connected after both pages were added, so it reacts to later changes of page only. The first
    // page is then in front and the button still enabled, which fits.
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this](int page) { SpeedButton14->setEnabled(page == 0); });
    connect(SpeedButton14, &QPushButton::clicked, this, &TFzhcx::SpeedButton13Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TFzhcx::showDocument);
    frame_->setQuery([this] { query(); });
}

TFzhcx::~TFzhcx() = default;

void TFzhcx::query()
{
    WaitCursor wait;
    // Filters left from the last list would hide rows of the new one, so they are cleared before
    // the data is loaded.
    clearFilters(DBGridEh1);
    clearFilters(DBGridEh2);
    DocumentJournal::Filter f;
    const ReportFilter r = frame_->filter();
    f.from = r.from;
    f.to = r.to;
    f.number = frame_->AdvEdit1->text();
    f.kind = AdvComboBox1->currentIndex();
    f.warehouse = chosen(AdvComboBox2);
    f.handler = chosen(AdvComboBox3);
    f.settlement = chosen(AdvComboBox4);
    f.partner = r.partner;
    // Both lists are loaded in one run with the same filter, so changing the page needs no new
    // query.
    DBGridEh1->setResultSet(DocumentJournal::posted(db_, f));
    DBGridEh2->setResultSet(DocumentJournal::reversed(db_, f));
}

// Turns a movement kind into the name of its routine: printOf(4, true) gives PrintXS_HC,
// printOf(4, false) gives PrintXS. The kinds 7 and 8 share one routine. Other kinds return an
// empty text before the suffix is added, so a bare _HC cannot come out.
QString TFzhcx::printOf(int zt, bool reversed)
{
    QString p;
    switch (zt) {
    case 2: p = S("PrintRK"); break;
    case 3: p = S("PrintTH"); break;
    case 4: p = S("PrintXS"); break;
    case 5: p = S("PrintXSTH"); break;
    case 6: p = S("PrintWXD"); break;
    case 7: case 8: p = S("PrintDBD"); break;
    case 9: p = S("PrintBSD"); break;
    case 10: p = S("PrintBYD"); break;
    default: return {};
    }
    return reversed ? p + S("_HC") : p;
}

void TFzhcx::showDocument()
{
    // The page decides two things: which grid supplies the row, and whether the _HC form of the
    // routine is used.
    const bool second = RzPageControl1->currentIndex() == 1;
    DataGrid* g = second ? DBGridEh2 : DBGridEh1;
    if (g->rowCount() == 0) return;
    runPrint(printOf(int(g->currentValue(S("zt")).toInt()), second), g->currentValue(S("id")).toString());
}

void TFzhcx::SpeedButton13Click()
{
    // The method is public and can be called without the button, so the page is tested here as
    // well. After it come the user's right and then the empty list; each of these ends the action
    // before anything is read from the row.
    if (RzPageControl1->currentIndex() != 0) return;
    if (!CheckPopedom(Rights::Other, 2)) return;
    if (DBGridEh1->rowCount() == 0) return;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    const int zt = int(DBGridEh1->currentValue(S("zt")).toInt());
    // Asked before the dialog, so the user is not made to confirm a reversal that is refused
    // anyway. A text means refusal and an empty one means go on. Nothing has changed at this
    // point, so the lists are not reloaded.
    if (const QString no = RedReversal::refusal(db_, id, zt); !no.isEmpty()) {
        messages().info(no);
        return;
    }
    {
        // The outer block ends the life of the dialog before the reversal starts. The inner one
        // ends the wait cursor before exec(), where the user has to answer.
        TFzhcx_hcdj dialog(this);
        {
            WaitCursor wait;
            dialog.Label2->setText(id);
            dialog.Label4->setText(DBGridEh1->currentValue(S("Date_Time")).toString());
            dialog.Label6->setText(DBGridEh1->currentValue(S("dw_name")).toString());
            dialog.Label8->setText(DBGridEh1->currentValue(S("ztsm")).toString());
        }
        if (dialog.exec() != QDialog::Accepted) return;
    }
    // The same settings go to prepare() and to reverse(), so that the check and the write work
    // under equal rules.
    RedReversal::Settings settings;
    settings.Fkc = session().SysParameter.Fkc;
    settings.CK_TS = session().SysParameter.CK_TS;
    const Posting::Preparation p = RedReversal::prepare(db_, id, zt, settings);
    Posting::Answers answers;
    // Three ways lead on from the preparation. A refusal is only shown. Without a question the
    // reversal runs at once. With one, the answer is stored in answers.confirmed and is also the
    // condition, so a No skips the write.
    if (!p.ok()) messages().info(p.refusal);
    else if (p.questions.isEmpty() || (answers.confirmed = messages().question(p.questions.first()))) {
        // The lambda is called on the spot so that the wait cursor lasts just for the write and is
        // gone before a message box opens.
        const Posting::PostResult r = [&] {
            WaitCursor wait;
            return RedReversal::reverse(db_, id, zt, settings, answers, session().UseName);
        }();
        // An error is reported before a refusal, and only one of them is shown. Success has no
        // message of its own.
        if (!r.error.isEmpty()) messages().show(r.error, S("保存失败"), MessageService::Icon::Information);
        else if (!r.refusal.isEmpty()) messages().info(r.refusal);
    }
    // Reached after success, refusal, error or a No alike, so the lists show the state the
    // database has now. Cancelling the dialog returns earlier and leaves them as they are.
    frame_->runQuery();
}

// ---------------------------------------------------------------------------

TF_fjzjl::TF_fjzjl(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_fjzjl", S("反结账记录"), [] {
          ReportFrame::Parts p;
          p.partner = false;
          return p;
      }(), parent)
{
    frame_->AdvEdit1->setToolTip(S("也可以输入相关信息进行查询"));
    frame_->AdvEdit1->setMaxLength(50);
    // query() passes the index of this box on, with 0 meaning all if nothing else is chosen, so
    // the order of the four names matters.
    AdvComboBox1 = choiceList(this, "AdvComboBox1", S("所有单据"), {S("进货单"), S("采购退货单"), S("销售单"), S("销售退货单")});
    frame_->addFilter(new QLabel(S("单据状态："), this));
    frame_->addFilter(AdvComboBox1);
    // The activated signal comes from a choice by the user, not from a change made by code, so
    // setting the box in code starts no query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({countLabel("id", "单据号", 140), col("sm", "说明", 80), count("Temp_DateTime", "反结账日期", 140),
                           col("dw_Name", "单位名称", 110), col("W_Name", "仓库名称", 80), col("Personnel_Name", "经办人", 60),
                           sum("zje", "单据金额", 90), col("u_name", "操作员", 60), col("dj_bz", "备注", 170)});
    DBGridEh1->setFrozenColumns(2);
    frame_->addGridMenu(DBGridEh1);
    // The stretch factors 3 here and 2 for the lower grid divide the spare height in that
    // proportion.
    frame_->body()->addWidget(DBGridEh1, 3);
    auto* caption = new QHBoxLayout;
    caption->addWidget(new QLabel(S("单据号码："), this));
    Label4 = new QLabel(this);
    Label4->setObjectName(S("Label4"));
    caption->addWidget(Label4);
    caption->addSpacing(40);
    caption->addWidget(new QLabel(S("该单据商品明细"), this));
    caption->addStretch();
    frame_->body()->addLayout(caption);
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setColumns({col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150), col("P_Unit", "单位", 50), col("dj", "单价", 80, "0.00"),
                           sum("Temp_SL", "数量", 70, "0"), sum("zje", "总金额", 90), col("ch", "串号", 130), col("ys", "颜色", 60),
                           col("pz", "配置", 60), col("bz", "备注", 120)});
    DBGridEh2->setFrozenColumns(2);
    frame_->body()->addWidget(DBGridEh2, 2);
    // Export and print take the upper list; the lines below are there for viewing.
    frame_->setTarget([this] { return DBGridEh1; }, [this] { return windowTitle(); });
    // Tied to the mouse click on the view. Moving through the rows by keyboard does not load the
    // lines.
    connect(DBGridEh1->view(), &QTableView::clicked, this, [this] { showLines(); });
    frame_->setQuery([this] { query(); });
}

void TF_fjzjl::query()
{
    WaitCursor wait;
    const ReportFilter r = frame_->filter();
    DBGridEh1->setResultSet(DocumentJournal::unpostRecords(db_, r.from, r.to, AdvComboBox1->currentIndex(), frame_->AdvEdit1->text()));
    // The lines and the number belong to a record of the previous list, so both are emptied until
    // a row is clicked again.
    DBGridEh2->setResultSet(ResultSet());
    Label4->clear();
}

void TF_fjzjl::showLines()
{
    // An empty list has no record to read, so the lower part stays as query() left it.
    if (DBGridEh1->rowCount() == 0) return;
    WaitCursor wait;
    const QString id = DBGridEh1->currentValue(S("id")).toString();
    Label4->setText(id);
    DBGridEh2->setResultSet(DocumentJournal::unpostLines(db_, id));
}

// ---------------------------------------------------------------------------

TF_chcx::TF_chcx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_chcx", S("串号变动查询"), [] {
          ReportFrame::Parts p;
          p.dates = false;
          p.partner = false;
          p.textLabel = S("商品串号：");
          return p;
      }(), parent)
{
    frame_->AdvEdit1->setMaxLength(50);
    SpeedButton5 = frame_->addButton("SpeedButton5", S("查看单据"), Qt::Key_F4, S("F4"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({countLabel("id", "单据号", 140), count("Date_Time", "日期", 135), col("ztsm", "单据说明", 90),
                           col("DW_Name", "往来单位名称", 110), col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 140),
                           col("P_Unit", "单位", 50), col("ch", "串号", 130), col("ys", "颜色", 60), col("pz", "配置", 60),
                           sum("sl", "数量", 60, "0"), col("sj", "单价", 80, "0.00"), col("dzl", "折扣率", 60, "1.000"),
                           sum("zje", "总金额", 90), col("U_Name", "操作员", 60), col("Personnel_Name", "经办人", 60), col("bz", "备注", 100)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->keepLayout(objectName());
    // Hides columns by field name, not by index, so the list above can be reordered freely. At
    // present the matches are the indexes 4, 15 and 16. The names are compared with case, so bz
    // must be written exactly as in the column.
    for (const char* hidden : {"P_ID", "Personnel_Name", "bz"})
        for (int c = 0; c < int(DBGridEh1->columns().size()); ++c)
            if (DBGridEh1->columns()[size_t(c)].field == QLatin1String(hidden)) DBGridEh1->setColumnVisible(c, false);
    QMenu* menu = frame_->addGridMenu(DBGridEh1);
    menu->addAction(S("查看单据"), SpeedButton5, &QPushButton::click);
    frame_->body()->addWidget(DBGridEh1, 1);
    // With no rows the frame is given no grid at all, unlike on the other two screens, which hand
    // over their grid even when it is empty.
    frame_->setTarget([this] { return DBGridEh1->rowCount() > 0 ? DBGridEh1 : nullptr; }, [] { return S("串号变动情况"); });
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_chcx::showDocument);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { showDocument(); });
    frame_->setQuery([this] { query(); });
}

void TF_chcx::query()
{
    // A serial number is required here. An empty box or one with only spaces gives a message and
    // gets the focus, while the previous list stays in view.
    if (frame_->AdvEdit1->text().trimmed().isEmpty()) {
        messages().info(S("请输入商品串号！"));
        frame_->AdvEdit1->setFocus();
        return;
    }
    WaitCursor wait;
    DBGridEh1->setResultSet(DocumentJournal::serialHistory(db_, frame_->AdvEdit1->text()));
}

void TF_chcx::showDocument()
{
    if (DBGridEh1->rowCount() == 0) return;
    const int zt = int(DBGridEh1->currentValue(S("zt")).toInt());
    // Kind 1 is mapped here because printOf knows no routine for it and would return an empty
    // text; it prints like kind 2. The history uses only the plain routines, hence the false.
    runPrint(zt == 1 ? S("PrintRK") : TFzhcx::printOf(zt, false), DBGridEh1->currentValue(S("id")).toString());
}

void registerJournalScreens()
{
    // The names are the keys by which the screens are opened. The lambdas capture nothing and take
    // the parent widget from the request.
    ScreenRegistry& r = screens();
    r.registerScreen(S("Fzhcx"), [](const OpenRequest& q) -> QWidget* { return new TFzhcx(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_fjzjl"), [](const OpenRequest& q) -> QWidget* { return new TF_fjzjl(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_chcx"), [](const OpenRequest& q) -> QWidget* { return new TF_chcx(DM()->ADOConnection1(), q.parent); });
}
