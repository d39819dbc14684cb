/*
 * Builds three list windows over member and customer data and registers them, together with the
 * SMS window, for opening by name. The reminders dialog fills four tabbed grids from Reminders,
 * and the two statistics windows fill theirs from MemberStats inside a ReportFrame. A query method
 * reads the controls, fetches a result set through db_ and hands it to a grid; export, print and,
 * where offered, SMS then work from the rows in that grid. The current day comes from
 * remindToday(), so one hook moves it for all three windows. The reminders constructor runs two
 * queries itself and leaves the birthday query to the first showEvent.
 */
#include "RemindScreens.h"

#include "MemberColumns.h"
#include "SmsScreens.h"
#include "members/MemberStats.h"
#include "members/Reminders.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ReportFrame.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "reports/ui/DocumentPrints.h"
#include "session/Rights.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace memberui;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Holds the override for the current date in a function-local static, so it exists from the first
// call on, even during static initialisation. It returns a reference because setRemindToday
// assigns through it.
std::function<QDate()>& todayHook()
{
    static std::function<QDate()> f;
    return f;
}

// The box starts at 0 and its validator takes whole numbers from 0 to 99999. QLineEdit emits
// returnPressed only for acceptable text, so Enter in an emptied box runs nothing, while a query
// button still does and toInt() then yields 0.
QLineEdit* daysBox(QWidget* parent, const char* name)
{
    auto* e = makeEdit(parent, name);
    e->setText(S("0"));
    // The box is the validator's parent, so the two are deleted together.
    e->setValidator(new QIntValidator(0, 99999, e));
    e->setMaximumWidth(60);
    return e;
}

// Amounts run from -1e12 to 1e12 with at most two decimals, so a negative limit can be entered.
// The queries that read such a box test for blank text first, because the user can empty it before
// pressing a button.
QLineEdit* amountBox(QWidget* parent, const char* name)
{
    auto* e = makeEdit(parent, name);
    e->setText(S("0.00"));
    e->setValidator(new QDoubleValidator(-1e12, 1e12, 2, e));
    e->setMaximumWidth(90);
    return e;
}

// Builds a reminder grid whose first two columns stay put while the rest scroll, which keeps the
// leading fields in view beside the wide address and note columns. The title set here is the one
// printPage later reads back.
DataGrid* grid(QWidget* parent, const char* name, std::vector<GridColumn> cols, const QString& title)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumns(std::move(cols));
    g->setFrozenColumns(2);
    g->setTitle(title);
    return g;
}

// The pop-up of a list: 设置显示列, 导出, 打印 and, on the customer lists, 查看单据.
void addGridMenu(DataGrid* g, QWidget* owner, const std::function<void()>& exportIt, const std::function<void()>& printIt,
                 const std::function<void()>& view = {})
{
    // The grid owns the menu. The actions use owner as their context object, so they are
    // disconnected once that window is gone.
    auto* menu = new QMenu(g);
    // The permission is looked up at the moment of the click, not when the menu is built.
    menu->addAction(S("设置显示列"), owner, [g] { SeTtitle(*g, CheckPopedom(Rights::Other, 9)); });
    menu->addAction(S("导    出"), owner, exportIt);
    menu->addAction(S("打    印"), owner, printIt);
    // An empty std::function tests false, so a caller that leaves view out gets a menu of three
    // entries.
    if (view) menu->addAction(S("查看单据"), owner, view);
    popupOn(g, menu);
}

}  // namespace

// The hook runs again at each call, so a list queried after midnight uses the new day.
QDate remindToday() { return todayHook() ? todayHook()() : QDate::currentDate(); }
void setRemindToday(std::function<QDate()> today) { todayHook() = std::move(today); }

// ---------------------------------------------------------------------------

TF_Remind::TF_Remind(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The pages are built one after another, then the signals are connected, then the first
    // queries run. Connecting comes after the setChecked and addItems calls so that filling the
    // controls cannot start a query; the combo box, for one, reports a changed index when its
    // first items go in.
    setObjectName(S("F_Remind"));
    setWindowTitle(S("提醒查询"));
    auto* tools = new QHBoxLayout;
    auto* exportButton = makeButton(this, "SpeedButton1", S("导出"));
    auto* printButton = makeButton(this, "SpeedButton2", S("打印"));
    auto* viewButton = makeButton(this, "SpeedButton3", S("查看单据"));
    auto* quit = makeButton(this, "SpeedButton4", S("退出"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("系统启动时显示该窗口"));
    for (QPushButton* b : {exportButton, printButton, viewButton, quit}) tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(CheckBox1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));

    // 客户还款提醒
    auto* p1 = new QWidget(PageControl1);
    RadioButton1 = new QRadioButton(S("显示当天还款客户"), p1);
    RadioButton2 = new QRadioButton(S("显示超期还款客户"), p1);
    RadioButton3 = new QRadioButton(S("显示所有还款客户"), p1);
    RadioButton4 = new QRadioButton(S("显示近"), p1);
    Edit1 = daysBox(p1, "Edit1");
    // Matches RadioButton4 being off at the start; from then on its toggled signal switches the
    // box.
    Edit1->setEnabled(false);
    // An explicit group makes these four buttons exclusive. RadioButton5 and RadioButton6 have
    // none and rely on sharing the page p5 as their parent.
    auto* g1 = new QButtonGroup(p1);
    int n = 1;
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        b->setObjectName(S("RadioButton%1").arg(n++));
        g1->addButton(b);
    }
    RadioButton1->setChecked(true);
    auto* q1 = makeButton(p1, "SpeedButton6", S("查询"));
    BitBtn7 = makeButton(p1, "BitBtn7", S("群发短信"));
    auto* r1 = new QHBoxLayout;
    // The list type is spelled out because radio buttons and an edit box have different pointer
    // types, from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, RadioButton4, Edit1})
        r1->addWidget(w);
    r1->addWidget(new QLabel(S("天还款的客户"), p1));
    r1->addWidget(q1);
    r1->addWidget(BitBtn7);
    r1->addStretch();
    // Positions count from 0, and hideForNow(5) below relies on C_Address staying the sixth
    // column. The dj_zt field, which viewDocument reads by name, has no column of its own here.
    DBGridEh1 = grid(p1, "DBGridEh1",
                     {countLabel("id", "单据号", 130), count("Date_Time", "日期", 130), col("C_Name", "客户名称", 130),
                      col("C_Tel", "联系电话", 110), col("C_Linkman", "联系人", 80), col("C_Address", "联系地址", 160),
                      col("Personnel_Name", "经办人", 70), sum("qk", "欠款金额"), col("HK_Date_Time", "还款日期", 90), col("BZ", "备注", 160)},
                     S("客户还款提醒"));
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(r1);
    l1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(p1, S("客户还款提醒"));

    // 客户销售提醒
    auto* p4 = new QWidget(PageControl1);
    CheckBox2 = makeCheck(p4, "CheckBox2", S("显示超过"));
    Edit2 = daysBox(p4, "Edit2");
    CheckBox3 = makeCheck(p4, "CheckBox3", S("显示消费总额少于"));
    Edit3 = amountBox(p4, "Edit3");
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    auto* q4 = makeButton(p4, "BitBtn6", S("查询"));
    BitBtn8 = makeButton(p4, "BitBtn8", S("群发短信"));
    auto* r4 = new QHBoxLayout;
    r4->addWidget(CheckBox2);
    r4->addWidget(Edit2);
    r4->addWidget(new QLabel(S(" 天未销售的客户"), p4));
    r4->addSpacing(16);
    r4->addWidget(CheckBox3);
    r4->addWidget(Edit3);
    r4->addWidget(new QLabel(S(" 元的客户"), p4));
    r4->addWidget(q4);
    r4->addWidget(BitBtn8);
    r4->addStretch();
    DBGridEh4 = grid(p4, "DBGridEh4",
                     {countLabel("C_ID", "客户编号", 90), count("C_Name", "客户名称", 160), col("rq", "最后消费时间", 140),
                      col("zje", "消费总额", 90, "0.00"), col("C_Linkman", "联系人", 80), col("C_Tel", "联系电话", 110),
                      col("C_Address", "联系地址", 180), col("C_BZ", "备注", 160)},
                     S("客户销售提醒"));
    auto* l4 = new QVBoxLayout(p4);
    l4->addLayout(r4);
    l4->addWidget(DBGridEh4, 1);
    PageControl1->addTab(p4, S("客户销售提醒"));

    // 库存报警提醒
    auto* p2 = new QWidget(PageControl1);
    Edit4 = makeEdit(p2, "Edit4");
    Edit4->setMinimumWidth(200);
    ComboBox1 = new QComboBox(p2);
    ComboBox1->setObjectName(S("ComboBox1"));
    // The item order is part of the query: queryAlarms casts the index straight to
    // Reminders::Alarm, so an item added or moved here needs the same change in that enum.
    ComboBox1->addItems({S("所有报警"), S("上限报警"), S("下限报警")});
    auto* q2 = makeButton(p2, "BitBtn4", S("查询"));
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(S("商品编码或名称："), p2));
    r2->addWidget(Edit4);
    r2->addWidget(new QLabel(S("报警类型："), p2));
    r2->addWidget(ComboBox1);
    r2->addWidget(q2);
    r2->addStretch();
    DBGridEh2 = grid(p2, "DBGridEh2",
                     {countLabel("P_ID", "商品编码", 110), count("P_Name", "商品名称", 200), col("P_Unit", "单位", 50),
                      col("P_Type", "规格", 90), col("sl", "库存数量", 80, "0"), col("P_StockUp", "库存上限", 80, "0"),
                      col("P_StockDown", "库存下限", 80, "0"), col("lx", "报警类型", 90)},
                     S("库存报警"));
    auto* l2 = new QVBoxLayout(p2);
    l2->addLayout(r2);
    l2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(p2, S("库存报警提醒"));

    // 会员生日提醒
    auto* p5 = new QWidget(PageControl1);
    RadioButton5 = new QRadioButton(S("显示当天过生日的会员"), p5);
    RadioButton5->setObjectName(S("RadioButton5"));
    RadioButton6 = new QRadioButton(S("显示近"), p5);
    RadioButton6->setObjectName(S("RadioButton6"));
    RadioButton5->setChecked(true);
    Edit5 = daysBox(p5, "Edit5");
    Edit5->setEnabled(false);
    auto* q5 = makeButton(p5, "BitBtn9", S("查询"));
    BitBtn10 = makeButton(p5, "BitBtn10", S("群发短信"));
    auto* r5 = new QHBoxLayout;
    r5->addWidget(RadioButton5);
    r5->addWidget(RadioButton6);
    r5->addWidget(Edit5);
    r5->addWidget(new QLabel(S("天过生日的会员"), p5));
    r5->addWidget(q5);
    r5->addWidget(BitBtn10);
    r5->addStretch();
    DBGridEh5 = grid(p5, "DBGridEh5",
                     {countLabel("M_ID", "会员卡号", 100), count("M_Name", "会员姓名", 100), col("Remind_bz", "会员生日", 100),
                      col("M_Tel", "联系电话", 110), col("M_Address", "联系地址", 200), col("M_Bz", "备注", 200)},
                     S("会员生日提醒"));
    auto* l5 = new QVBoxLayout(p5);
    l5->addLayout(r5);
    l5->addWidget(DBGridEh5, 1);
    PageControl1->addTab(p5, S("会员生日提醒"));

    auto* status = new QStatusBar(this);
    status->showMessage(S("  F2-导出 F3-打印 F4-查看单据 Esc-退出"));
    status->setSizeGripEnabled(false);
    auto* l = new QVBoxLayout(this);
    l->addLayout(tools);
    l->addWidget(PageControl1, 1);
    l->addWidget(status);
    resize(1000, 560);

    // DBGridEh5 is not in this loop, so the birthday grid gets neither keepLayout nor the pop-up
    // menu; its double click is connected after the loop.
    for (DataGrid* g : {DBGridEh1, DBGridEh4, DBGridEh2}) {
        g->keepLayout(objectName());
        if (g == DBGridEh1) g->hideForNow(5);  // the address
        // The stock grid passes an empty function, which leaves 查看单据 out of its menu. Naming
        // std::function in one arm gives the ?: a type that the lambda in the other arm can
        // convert to.
        addGridMenu(g, this, [this] { exportPage(); }, [this] { printPage(); },
                    g == DBGridEh2 ? std::function<void()>() : [this] { viewDocument(); });
        connect(g, &DataGrid::rowDoubleClicked, this, &TF_Remind::viewDocument);
    }
    connect(DBGridEh5, &DataGrid::rowDoubleClicked, this, &TF_Remind::viewDocument);
    connect(exportButton, &QPushButton::clicked, this, &TF_Remind::exportPage);
    connect(printButton, &QPushButton::clicked, this, &TF_Remind::printPage);
    connect(viewButton, &QPushButton::clicked, this, &TF_Remind::viewDocument);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // F2 to F4 repeat the buttons and match the status bar text above. Esc needs no shortcut
    // because QDialog already rejects on it.
    makeShortcut(this, Qt::Key_F2, [this] { exportPage(); });
    makeShortcut(this, Qt::Key_F3, [this] { printPage(); });
    makeShortcut(this, Qt::Key_F4, [this] { viewDocument(); });
    // 查看单据 applies to the repayment page, which is tab 0. The shortcut, the menu entries and the
    // double clicks stay connected on the other pages, and viewDocument returns at once there.
    connect(PageControl1, &QTabWidget::currentChanged, this, [viewButton](int i) { viewButton->setEnabled(i == 0); });

    // Unlike toggled, clicked fires for the button the user pressed and not for the one that lost
    // its mark, so a switch runs one query and not two.
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        connect(b, &QRadioButton::clicked, this, &TF_Remind::queryRepayments);
    // Here toggled is needed, because the box must also be disabled when another button takes
    // over.
    connect(RadioButton4, &QRadioButton::toggled, Edit1, &QWidget::setEnabled);
    connect(RadioButton4, &QRadioButton::clicked, this, &TF_Remind::queryRepayments);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Remind::queryRepayments);
    connect(q1, &QPushButton::clicked, this, &TF_Remind::queryRepayments);
    // Ticking a limit enables its box and moves the focus there but runs no query; the user
    // finishes with Enter or the button.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        Edit2->setEnabled(on);
        if (on) Edit2->setFocus();
    });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        Edit3->setEnabled(on);
        if (on) Edit3->setFocus();
    });
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_Remind::queryInactive);
    connect(Edit3, &QLineEdit::returnPressed, this, &TF_Remind::queryInactive);
    connect(q4, &QPushButton::clicked, this, &TF_Remind::queryInactive);
    connect(Edit4, &QLineEdit::returnPressed, this, &TF_Remind::queryAlarms);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_Remind::queryAlarms);
    connect(q2, &QPushButton::clicked, this, &TF_Remind::queryAlarms);
    // The current day needs no number, so this choice closes the box and queries at once.
    connect(RadioButton5, &QRadioButton::clicked, this, [this] {
        Edit5->setEnabled(false);
        queryBirthdays();
    });
    // This choice waits for a number: it opens the box and focuses it, and the list stays as it
    // was until Enter or 查询.
    connect(RadioButton6, &QRadioButton::clicked, this, [this] {
        Edit5->setEnabled(true);
        Edit5->setFocus();
    });
    connect(Edit5, &QLineEdit::returnPressed, this, &TF_Remind::queryBirthdays);
    connect(q5, &QPushButton::clicked, this, &TF_Remind::queryBirthdays);
    // The lambdas pair a grid with the field that holds its phone numbers: C_Tel for the two
    // customer lists, M_Tel for the members.
    connect(BitBtn7, &QPushButton::clicked, this, [this] { sendSms(DBGridEh1, S("C_Tel")); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { sendSms(DBGridEh4, S("C_Tel")); });
    connect(BitBtn10, &QPushButton::clicked, this, [this] { sendSms(DBGridEh5, S("M_Tel")); });

    // A missing key counts as true, so the option starts ticked. Section and key must stay the
    // same as in the handler below, which writes them.
    CheckBox1->setChecked(IniFile::sysSetup().ReadBool(S("F_Remind"), S("CheckBox1"), true));
    // The option is saved at the click and does not wait for the dialog to close. A setChecked
    // call does not emit clicked, so loading the option writes nothing back.
    connect(CheckBox1, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(S("F_Remind"), S("CheckBox1"), on);
    });

    PageControl1->setCurrentIndex(0);
    // Two pages are filled before the window appears. The birthday page waits for showEvent, and
    // the sales page stays empty until the user asks for it.
    queryRepayments();
    queryAlarms();
}

// Runs the birthday query at the first showing and skips it on later ones, such as a hide followed
// by a show. A dialog that is built but not shown does not run it.
void TF_Remind::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    queryBirthdays();
}

void TF_Remind::queryRepayments()
{
    using R = Reminders::Repayment;
    // Turns the radio buttons into a Repayment kind, with Within as the last case for
    // RadioButton4. If none of the first three is checked, Within is what remains.
    const R which = RadioButton1->isChecked()   ? R::Today
                    : RadioButton2->isChecked() ? R::Overdue
                    : RadioButton3->isChecked() ? R::All
                                                : R::Within;
    WaitCursor wait;
    // The day count is passed for every kind, so with RadioButton4 off the old number in the
    // disabled Edit1 still travels along.
    DBGridEh1->setResultSet(Reminders::repayments(db_, which, Edit1->text().toInt(), remindToday()));
}

// Sends both limits with a flag of their own, so they can be used apart or together. With
// CheckBox2 ticked, 30 in Edit2 and CheckBox3 off, f holds byDays true, days 30, byAmount false
// and the amount Edit3 still shows.
void TF_Remind::queryInactive()
{
    Reminders::Inactive f;
    f.byDays = CheckBox2->isChecked();
    f.days = Edit2->text().toInt();
    f.byAmount = CheckBox3->isChecked();
    // A blank box becomes a default Money, so Money::parse is not called on empty text.
    f.amount = Edit3->text().trimmed().isEmpty() ? Money() : Money::parse(Edit3->text());
    // The object lives to the end of the method, so it spans both the database call and the
    // filling of the grid.
    WaitCursor wait;
    DBGridEh4->setResultSet(Reminders::inactiveCustomers(db_, f, remindToday()));
}

// The combo index becomes the alarm kind: 0 for 所有报警, 1 for 上限报警, 2 for 下限报警. The text of Edit4
// goes along as typed.
void TF_Remind::queryAlarms()
{
    WaitCursor wait;
    DBGridEh2->setResultSet(Reminders::stockAlarms(db_, Reminders::Alarm(ComboBox1->currentIndex()), Edit4->text()));
}

// Today's birthdays are asked for as a range of 0 days. With RadioButton6 checked and 7 in Edit5
// the call gets 7; with RadioButton5 checked it gets 0 even if Edit5 still shows 7.
void TF_Remind::queryBirthdays()
{
    WaitCursor wait;
    DBGridEh5->setResultSet(Reminders::birthdays(db_, RadioButton6->isChecked() ? Edit5->text().toInt() : 0, remindToday()));
}

// Opens the SMS window with the phones of the rows now in g and blocks until it is closed. An
// empty grid opens nothing, while rows that all lack a phone still open it, with an empty number
// list.
void TF_Remind::sendSms(DataGrid* g, const QString& phoneField)
{
    if (g->rowCount() > 0) runSmsCentre(db_, gridPhones(*g, phoneField), this);
}

// The array follows the order of the addTab calls and not the numbers in the grid names: tab 1 is
// DBGridEh4 and tab 2 is DBGridEh2. Adding or moving a tab means changing it too. qBound turns an
// index of -1 into 0 and caps the rest at 3, so the lookup stays inside the array.
DataGrid* TF_Remind::currentGrid() const
{
    DataGrid* grids[] = {DBGridEh1, DBGridEh4, DBGridEh2, DBGridEh5};
    return grids[qBound(0, PageControl1->currentIndex(), 3)];
}

// Works on the page in front and does nothing when its grid has no rows. The toolbar button, F2
// and the pop-up menu all come here.
void TF_Remind::exportPage()
{
    DataGrid* g = currentGrid();
    if (g->rowCount() > 0) exportGrid(*g, this);
}

// Takes the heading from the grid's own title. Unlike the export it has no row check, so an empty
// list also reaches the preview.
void TF_Remind::printPage()
{
    DataGrid* g = currentGrid();
    GridPrintOptions o;
    o.title = g->title();
    GridPrinter::preview(*g, o, this);
}

// Opens the document behind the selected repayment row. The dj_zt value picks the print routine: 1
// goes to PrintXS, 4 to PrintWXD, and other values show nothing. Both fields are read by name, so
// they do not depend on column positions.
void TF_Remind::viewDocument()
{
    if (PageControl1->currentIndex() != 0 || DBGridEh1->rowCount() == 0) return;
    // A negative current row is raised to 0, which exists because an empty grid has already
    // returned.
    const int r = qMax(0, DBGridEh1->currentRow());
    const QString id = DBGridEh1->model()->value(r, S("id")).toString();
    const int kind = int(DBGridEh1->model()->value(r, S("dj_zt")).toInt());
    // The print service can be absent, so its pointer is tested along with the id before use.
    DocumentPrints* p = documentPrints();
    if (!p || id.isEmpty()) return;
    if (kind == 1) p->PrintXS(id);
    if (kind == 4) p->PrintWXD(id);
}

// ---------------------------------------------------------------------------

TF_hygztj::TF_hygztj(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    // Three kinds of follow-up share one grid and one query. ComboBox1 picks the kind and the same
    // index picks the input line in Lines, so the combo items, the line() calls and the values of
    // MemberStats::FollowUp must keep one order.
    setObjectName(S("F_hygztj"));
    setWindowTitle(S("会员跟踪统计"));
    ReportFrame::Parts parts;
    // These frame filters are switched off because the window adds its own combo box and input
    // lines.
    parts.dates = false;
    parts.text = false;
    parts.partner = false;
    frame = new ReportFrame(db, parts, this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->addItems({S("会员消费跟踪"), S("会员到期跟踪"), S("储值卡余额跟踪")});
    Lines = new QStackedWidget(this);
    // Wraps an edit box in a page with a label on either side. The boxes start as children of the
    // window and move to their page here; the order of the calls sets the page index.
    auto line = [this](QLineEdit* box, const char* before, const char* after) {
        auto* w = new QWidget(Lines);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(S(before), w));
        box->setParent(w);
        l->addWidget(box);
        l->addWidget(new QLabel(S(after), w));
        l->addStretch();
        Lines->addWidget(w);
    };
    Edit1 = daysBox(this, "Edit1");
    Edit2 = daysBox(this, "Edit2");
    Edit3 = amountBox(this, "Edit3");
    line(Edit1, "超过", "天没来消费的会员");
    line(Edit2, "还有", "天到期的会员");
    line(Edit3, "卡内余额少于", "元的会员");
    Lines->setMinimumWidth(260);
    frame->addFilter(new QLabel(S("查询条件："), this));
    frame->addFilter(ComboBox1);
    frame->addFilter(Lines);
    SmsButton = makeButton(this, "BitBtn2", S("群发短信"));
    frame->addFilter(SmsButton);
    // Switching the kind swaps the input line and nothing else, so the list changes at the next
    // query.
    connect(ComboBox1, &QComboBox::currentIndexChanged, Lines, &QStackedWidget::setCurrentIndex);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns(memberColumns(true));
    DBGridEh1->setTitle(windowTitle());
    DBGridEh1->keepLayout(objectName());
    frame->addGridMenu(DBGridEh1);
    frame->body()->addWidget(DBGridEh1, 1);
    // A function takes the place of a fixed grid, so the row count is tested when the frame asks;
    // an empty list yields a null grid.
    frame->setTarget([this] { return DBGridEh1->rowCount() > 0 ? DBGridEh1 : nullptr; }, [this] { return windowTitle(); });
    frame->setQuery([this] { query(); });
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    connect(SmsButton, &QPushButton::clicked, this, &TF_hygztj::sendSms);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame);
    resize(1180, 600);
}

// The day count comes from Edit2 for Ending and from Edit1 for the other kinds, and the amount
// comes from Edit3 in any case. With the balance kind chosen, followUp therefore also receives the
// number left in the hidden Edit1.
void TF_hygztj::query()
{
    using F = MemberStats::FollowUp;
    const F which = F(ComboBox1->currentIndex());
    const int days = (which == F::Ending ? Edit2 : Edit1)->text().toInt();
    const Money amount = Edit3->text().trimmed().isEmpty() ? Money() : Money::parse(Edit3->text());
    WaitCursor wait;
    DBGridEh1->setResultSet(MemberStats::followUp(db_, which, days, amount, remindToday()));
}

// The phones of the listed members go to a modal SMS window; an empty list opens none.
void TF_hygztj::sendSms()
{
    if (DBGridEh1->rowCount() > 0) runSmsCentre(db_, gridPhones(*DBGridEh1, S("M_Tel")), this);
}

// ---------------------------------------------------------------------------

TF_MemberXF::TF_MemberXF(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    // Detail and summary share one set of filters and one query, and the tab decides which of the
    // two grids the frame is given. The first query runs here, so the window opens with today's
    // figures.
    setObjectName(S("F_MemberXF"));
    setWindowTitle(S("会员消费统计"));
    ReportFrame::Parts parts;
    parts.dateLabel = S("统计日期：");
    parts.text = false;
    parts.partner = false;
    frame = new ReportFrame(db, parts, this);
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setPlaceholderText(S("可以输入会员编号、姓名查询"));
    Edit2 = makeEdit(this, "Edit2");
    Edit2->setPlaceholderText(S("可以输入商品编码、名称查询"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setMinimumWidth(170);
        // Enter in either box asks the frame to run, which holds query() through the setQuery call
        // below.
        connect(e, &QLineEdit::returnPressed, frame, &ReportFrame::runQuery);
    }
    frame->addFilter(new QLabel(S("会员编号："), this));
    frame->addFilter(Edit1);
    frame->addFilter(new QLabel(S("商品编码："), this));
    frame->addFilter(Edit2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    DBGridEh1 = new DataGrid(PageControl1);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({col("id", "单据号", 130), count("Date_Time", "消费日期", 130), col("DW_ID", "会员编号", 90),
                           col("DW_Name", "会员姓名", 90), col("P_ID", "商品编码", 110), col("P_Name", "商品名称", 150),
                           col("T_P_Unit", "单位", 50), col("dj", "单价", 80, "0.00"), col("dzl", "折扣率", 60, "0.00"),
                           col("zhj", "售价", 80, "0.00"), sum("sl", "数量", 70, "0"), sum("zje", "总金额", 90)});
    DBGridEh1->setTitle(S("会员消费明细"));
    DBGridEh2 = new DataGrid(PageControl1);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setColumns({col("DW_ID", "会员编号", 100), count("DW_Name", "会员姓名", 120), sum("xssl", "销售数量", 90, "0"),
                           sum("xsje", "销售总额", 100), sum("xscb", "销售成本", 100), sum("lr", "利润", 100)});
    DBGridEh2->setTitle(S("会员消费汇总"));
    PageControl1->addTab(DBGridEh1, S("会员消费明细"));
    PageControl1->addTab(DBGridEh2, S("会员消费汇总"));
    for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->keepLayout(objectName());
        frame->addGridMenu(g);
    }
    frame->body()->addWidget(PageControl1, 1);
    auto* status = new QLabel(S("  F2-导出 F3-打印 Esc-退出"), this);
    frame->body()->addWidget(status);
    // Grid and heading are both worked out from the tab in front when the frame asks, so they stay
    // in step. Index 0 is the detail, and an empty grid is reported as null.
    frame->setTarget(
        [this] {
            DataGrid* g = PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
            return g->rowCount() > 0 ? g : nullptr;
        },
        [this] { return PageControl1->currentIndex() == 0 ? S("会员消费明细") : S("会员消费汇总"); });
    frame->setQuery([this] { query(); });
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(frame);
    resize(1180, 600);
    // Both dates must be set before query() is called, since it reads the period from these
    // pickers.
    frame->DateTimePicker1->setDate(remindToday());
    frame->DateTimePicker2->setDate(remindToday());
    query();
}

// Fills both tabs from one Period, so detail and summary cover the same dates, member and goods,
// and switching tabs needs no further query. The two texts are passed as typed, blank ones
// included.
void TF_MemberXF::query()
{
    MemberStats::Period p;
    p.from = frame->DateTimePicker1->date();
    p.to = frame->DateTimePicker2->date();
    p.member = Edit1->text();
    p.goods = Edit2->text();
    WaitCursor wait;
    DBGridEh1->setResultSet(MemberStats::consumptionDetail(db_, p));
    DBGridEh2->setResultSet(MemberStats::consumptionSummary(db_, p));
}

// The factories look up the connection when a screen is opened and not at registration, so
// registering touches no database. The strings are the keys by which the screens are requested,
// and the parent in the request becomes the parent of the new window.
void registerSmsCentreScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(S("F_SMS"), [](const OpenRequest& q) -> QWidget* { return new TF_SMS(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_Remind"), [](const OpenRequest& q) -> QWidget* { return new TF_Remind(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_hygztj"), [](const OpenRequest& q) -> QWidget* { return new TF_hygztj(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_MemberXF"), [](const OpenRequest& q) -> QWidget* { return new TF_MemberXF(DM()->ADOConnection1(), q.parent); });
}
