/*
 * Lets the user set how members earn and spend points, change one member's points by hand and look
 * up past changes. The scheme panel reads the stored scheme into its controls once when built, and
 * each of its groups is written back by its own button. Rates for categories, grades and special
 * goods are edited in small dialogs, after which the tree or grid behind them is brought up to
 * date. The management screen searches members, hands the current row to the change dialog, and
 * searches again once the change was posted. HistoryPage is a reusable period search whose query
 * and columns come from its owner.
 */
#include "PointsScreens.h"

#include "MemberControls.h"
#include "MemberTypeDialog.h"

#include "core/Messages.h"
#include "goods/Goods.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
using namespace MemberControls;

// Shows why a write was turned down or failed and returns whether it was posted. Callers go on to
// update the screen or close the dialog only on true, so a result with neither text still counts
// as not posted.
bool told(const Points::PostResult& r)
{
    if (r.posted) return true;
    if (!r.refusal.isEmpty()) messages().info(r.refusal);
    if (!r.error.isEmpty()) messages().saveFailed(r.error);
    return false;
}

// The range is set before the value because QSpinBox clamps a value to its current range, which
// starts as 0 to 99. With 0 as the lower end a negative number cannot be entered, so the direction
// of a points change has to come from elsewhere.
QSpinBox* wholeBox(QWidget* parent, const char* name, int value)
{
    auto* b = new QSpinBox(parent);
    b->setObjectName(S(name));
    b->setRange(0, 99999999);
    b->setValue(value);
    return b;
}

QString nodeText(const QString& name, Money rate) { return name + S(";") + rate.format(2); }

}  // namespace

void registerPointsScreens()
{
    ScreenRegistry& r = screens();
    // The factories run when a screen is opened, so the connection is fetched from DM() at that
    // moment and not at registration. For F_member_hyjf the request's variant becomes the starting
    // tab.
    r.registerScreen(S("F_member_jffa"), [](const OpenRequest& q) -> QWidget* { return new TF_member_jffa(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(S("F_member_hyjf"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_member_hyjf(DM()->ADOConnection1(), q.variant, q.parent); });
}

// ---------------------------------------------------------------------------
// A history of a period.

HistoryPage::HistoryPage(const QString& title, Query query, bool weekIsSevenDays, QWidget* parent)
    : QWidget(parent), title_(title), query_(std::move(query))
{
    DateTimePicker1 = makeDateBox(this, "DateTimePicker1");
    DateTimePicker2 = makeDateBox(this, "DateTimePicker2");
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    auto* find = makeButton(this, "BitBtn2", S("查询"));
    auto* more = makeButton(this, "SpeedButton20", S("更多查询"));
    auto* exp = makeButton(this, "SpeedButton17", S("导出"));
    auto* print = makeButton(this, "SpeedButton18", S("打印"));
    Quit = makeButton(this, "SpeedButton13", S("退出"));
    auto* menu = new QMenu(more);
    // The lambda keeps only the pointer c. That holds because it points to a string literal, which
    // lives as long as the program, not to a loop buffer.
    for (const char* c : {"今天", "昨天", "本周", "本月", "本年", "所有"})
        menu->addAction(S(c), this, [this, c, weekIsSevenDays] {
            // With weekIsSevenDays the week is today and the six days before it: on the 10th it
            // runs from the 4th to the 10th. The return is needed so that applyPeriod does not set
            // the dates again by its own meaning of a week.
            if (weekIsSevenDays && S(c) == S("本周")) {
                DateTimePicker1->setDate(periodToday().addDays(-6));
                DateTimePicker2->setDate(periodToday());
                search();
                return;
            }
            applyPeriod(S(c), DateTimePicker1, DateTimePicker2, [this] { search(); });
        });
    connect(more, &QPushButton::clicked, this, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    connect(find, &QPushButton::clicked, this, &HistoryPage::search);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &HistoryPage::search);
    connect(exp, &QPushButton::clicked, this, &HistoryPage::exportClick);
    connect(print, &QPushButton::clicked, this, &HistoryPage::printClick);
    Grid = new DataGrid(this);
    Grid->setObjectName(S("HistoryGrid"));
    Grid->setTitle(title);
    auto* l = new QVBoxLayout(this);
    l->addLayout(controlRow({new QLabel(S("查询日期："), this), DateTimePicker1, new QLabel(S("至"), this), DateTimePicker2,
                      new QLabel(S("会员编号或姓名："), this), AdvEdit1, find, more, exp, print, Quit}));
    l->addWidget(Grid, 1);
}

// Runs the query handed over at construction with the two dates and the text as they stand now.
// The constructor does not call it, so the grid stays empty until the user searches or picks a
// period.
void HistoryPage::search()
{
    WaitCursor wait;
    Grid->setResultSet(query_(DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit1->text()));
}

void HistoryPage::exportClick()
{
    // An empty grid is not exported, and the message appears only when exportGrid reports success.
    if (Grid->rowCount() && exportGrid(*Grid, this)) messages().info(S("导出完成！"));
}

void HistoryPage::printClick()
{
    GridPrintOptions o;
    o.title = title_;
    o.subtitle = S("查询时间：") + DateTimePicker1->date().toString(S("yyyy-MM-dd")) + S("至")
                 + DateTimePicker2->date().toString(S("yyyy-MM-dd"));
    GridPrinter::preview(*Grid, o, this);
}

// ---------------------------------------------------------------------------
// The points scheme.

PointsSchemePanel::PointsSchemePanel(DbConnection& db, bool right, QWidget* parent) : QWidget(parent), db_(db), right_(right)
{
    setObjectName(S("PointsSchemePanel"));
    auto* earn = new QGroupBox(S("积分设置"), this);
    // Qt makes radio buttons with the same parent exclusive. These three sit in earn and the date
    // and weekday buttons sit in dbl, so the two choices do not disturb each other; moving a
    // button to another parent would break that.
    RadioButton1 = new QRadioButton(S("每消费"), earn);
    RadioButton1->setObjectName(S("RadioButton1"));
    RadioButton2 = new QRadioButton(S("根据会员类型积分(双击修改积分规则)"), earn);
    RadioButton2->setObjectName(S("RadioButton2"));
    RadioButton3 = new QRadioButton(S("根据商品类别积分(双击修改积分规则)"), earn);
    RadioButton3->setObjectName(S("RadioButton3"));
    AdvEdit1 = new MoneyEdit(earn, 2);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    AdvEdit1->setMaximumWidth(80);
    AdvEdit2 = new MoneyEdit(earn, 2);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    AdvEdit2->setMaximumWidth(80);
    CheckBox4 = makeCheck(earn, "CheckBox4", S("特价商品不参与积分"));
    DBGridEh5 = new DataGrid(earn);
    DBGridEh5->setObjectName(S("DBGridEh5"));
    DBGridEh5->setColumns({first("M_T_Name", "会员类型名称", 120), col("M_T_Jf", "多少元积一分", 90, "0.00")});
    DBGridEh5->model()->setKeyField(S("id"));
    DBGridEh5->setMinimumHeight(100);
    connect(DBGridEh5, &DataGrid::rowDoubleClicked, this, [this](int) { editGrade(); });
    TreeList1 = new QTreeWidget(earn);
    TreeList1->setObjectName(S("TreeList1"));
    TreeList1->setHeaderLabels({S("类型名称"), S("多少元积一分")});
    TreeList1->setMinimumHeight(120);
    connect(TreeList1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) { categoryRate(it); });
    Button1 = makeButton(earn, "Button1", S("保存"));
    connect(Button1, &QPushButton::clicked, this, &PointsSchemePanel::Button1Click);
    auto amounts = [this] {
        AdvEdit1->setEnabled(RadioButton1->isChecked());
        AdvEdit2->setEnabled(RadioButton1->isChecked());
    };
    // The amount boxes are usable only while the per-amount mode is chosen. toggled also fires
    // when load() checks a button from code, so the boxes follow in both cases.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) connect(r, &QRadioButton::toggled, this, amounts);
    // clicked fires only for the user's action, unlike toggled, so loading the scheme does not
    // pull the focus into the amount box.
    connect(RadioButton1, &QRadioButton::clicked, AdvEdit1, qOverload<>(&QWidget::setFocus));
    auto* el = new QVBoxLayout(earn);
    el->addLayout(controlRow({RadioButton1, AdvEdit1, new QLabel(S("元积"), earn), AdvEdit2, new QLabel(S("分"), earn)}));
    el->addWidget(RadioButton2);
    el->addWidget(DBGridEh5);
    el->addWidget(RadioButton3);
    el->addWidget(TreeList1, 1);
    el->addWidget(CheckBox4);
    el->addWidget(new QLabel(S("即是特价商品又是特殊商品的商品也不参与积分。"), earn));
    el->addWidget(Button1, 0, Qt::AlignRight);

    auto* dbl = new QGroupBox(S("双倍积分"), this);
    CheckBox1 = makeCheck(dbl, "CheckBox1", S("启用双倍积分"));
    RadioButton4 = new QRadioButton(S("指定日期"), dbl);
    RadioButton4->setObjectName(S("RadioButton4"));
    RadioButton5 = new QRadioButton(S("指定星期"), dbl);
    RadioButton5->setObjectName(S("RadioButton5"));
    RadioButton4->setChecked(true);
    DateTimePicker1 = makeDateBox(dbl, "DateTimePicker1");
    DateTimePicker2 = makeDateBox(dbl, "DateTimePicker2");
    auto* wl = new QGridLayout;
    const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i) {
        Week[i] = new QCheckBox(S(names[i]), dbl);
        Week[i]->setObjectName(S("CheckBoxWeek%1").arg(i));
        // Shifts the display so that Monday comes first while Week keeps Sunday at index 0. Monday
        // (1) gives 0, row 0 column 0; Sunday (0) gives 6, row 1 column 2. Loading and saving use
        // the index i, not the shown position.
        const int shown = (i + 6) % 7;
        wl->addWidget(Week[i], shown / 4, shown % 4);
    }
    CheckBox2 = makeCheck(dbl, "CheckBox2", S("会员生日当天成倍积分"));
    AdvEdit3 = wholeBox(dbl, "AdvEdit3", 2);
    Button2 = makeButton(dbl, "Button2", S("保存"));
    connect(Button2, &QPushButton::clicked, this, &PointsSchemePanel::Button2Click);
    auto* dl = new QVBoxLayout(dbl);
    dl->addWidget(CheckBox1);
    dl->addLayout(controlRow({RadioButton4, DateTimePicker1, new QLabel(S("至"), dbl), DateTimePicker2}));
    dl->addWidget(RadioButton5);
    dl->addLayout(wl);
    dl->addWidget(CheckBox2);
    dl->addLayout(controlRow({new QLabel(S("满足以上条件的会员积"), dbl), AdvEdit3, new QLabel(S("倍积分"), dbl)}));
    dl->addWidget(Button2, 0, Qt::AlignRight);

    auto* pay = new QGroupBox(S("会员积分消费"), this);
    CheckBox3 = makeCheck(pay, "CheckBox3", S("启用POS端会员使用积分消费"));
    AdvEdit4 = wholeBox(pay, "AdvEdit4", 1);
    Button5 = makeButton(pay, "Button5", S("保存"));
    connect(Button5, &QPushButton::clicked, this, &PointsSchemePanel::Button5Click);
    // Connected to clicked, so it answers the user alone; load() sets the enabled state itself and
    // leaves the focus where it is.
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        AdvEdit4->setEnabled(on);
        if (on) AdvEdit4->setFocus();
    });
    connect(AdvEdit4, &QSpinBox::editingFinished, this, [] {});
    auto* pl = new QVBoxLayout(pay);
    pl->addWidget(CheckBox3);
    pl->addLayout(controlRow({AdvEdit4, new QLabel(S("积分抵一元"), pay), Button5}));

    auto* clear = new QGroupBox(S("清除会员信息"), this);
    CheckBox5 = makeCheck(clear, "CheckBox5", S("清除会员积分"));
    CheckBox6 = makeCheck(clear, "CheckBox6", S("清除会员消费金额"));
    Button3 = makeButton(clear, "Button3", S("清除"));
    connect(Button3, &QPushButton::clicked, this, &PointsSchemePanel::Button3Click);
    auto* cl = new QVBoxLayout(clear);
    cl->addLayout(controlRow({CheckBox5, CheckBox6, Button3}));
    auto* adminNote = new QLabel(S("该功能只能admin用户操作"), clear);
    adminNote->setStyleSheet(S("color: red"));
    cl->addWidget(adminNote);

    Button6 = makeButton(this, "Button6", S("特殊商品积分设置"));
    connect(Button6, &QPushButton::clicked, this, &PointsSchemePanel::Button6Click);

    auto* side = new QVBoxLayout;
    side->addWidget(dbl);
    side->addWidget(pay);
    side->addWidget(clear);
    side->addWidget(Button6, 0, Qt::AlignLeft);
    side->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(earn, 1);
    lay->addLayout(side, 1);
    // Has to come last, since load() writes to controls created in all the groups above.
    load();
}

// With right_ false this passes without asking CheckPopedom. With right_ true the right is checked
// again at each call, so a change of rights takes effect at the next save and not only when the
// panel is opened.
bool PointsSchemePanel::allowed() { return !right_ || CheckPopedom(Rights::Member, Members::kPointsScheme); }

// Overwrites the controls with what is stored, so edits not yet saved are lost if it is called
// again later.
void PointsSchemePanel::load()
{
    const Points::Scheme s = Points::scheme(db_);
    QRadioButton* modes[] = {RadioButton1, RadioButton2, RadioButton3};
    // The position in modes is the stored number. The clamp keeps an unexpected number from
    // indexing outside the array: 5 becomes 2 and checks RadioButton3, -1 becomes 0 and checks
    // RadioButton1.
    modes[std::clamp(s.earning, 0, 2)]->setChecked(true);
    AdvEdit1->setValue(s.perAmount);
    AdvEdit2->setValue(s.points);
    // Set directly as well, because toggled stays silent when the chosen button was already
    // checked.
    AdvEdit1->setEnabled(RadioButton1->isChecked());
    AdvEdit2->setEnabled(RadioButton1->isChecked());
    CheckBox4->setChecked(s.specialPriceExcluded);
    // One stored value drives two controls. Off unticks the box and falls back to the date button;
    // weekdays ticks it and picks RadioButton5; another value ticks it and picks RadioButton4.
    CheckBox1->setChecked(s.doubling != Points::JfDoubleOff);
    (s.doubling == Points::JfDoubleWeekdays ? RadioButton5 : RadioButton4)->setChecked(true);
    // The stored dates are read only in date mode, and text that is not a valid yyyy-MM-dd date
    // leaves that picker at its present value.
    if (s.doubling == Points::JfDoubleDates) {
        const QDate d1 = QDate::fromString(s.rq1, S("yyyy-MM-dd")), d2 = QDate::fromString(s.rq2, S("yyyy-MM-dd"));
        if (d1.isValid()) DateTimePicker1->setDate(d1);
        if (d2.isValid()) DateTimePicker2->setDate(d2);
    }
    // rq3 holds one character a day, Sunday first, so "0100000" ticks Monday alone. The size test
    // must stand before at(i): a shorter string then leaves the remaining days unticked. In the
    // other modes all seven boxes are cleared.
    for (int i = 0; i < 7; ++i) Week[i]->setChecked(s.doubling == Points::JfDoubleWeekdays && i < s.rq3.size() && s.rq3.at(i) == QLatin1Char('1'));
    CheckBox2->setChecked(s.birthday);
    AdvEdit3->setValue(s.multiple);
    // There is no separate switch in the scheme here: a rate of zero points per yuan is shown as
    // paying with points turned off. The spin box takes whole numbers, hence the rounding.
    CheckBox3->setChecked(!s.pointsPerYuan.isZero());
    AdvEdit4->setValue(int(s.pointsPerYuan.roundToUnits()));
    AdvEdit4->setEnabled(CheckBox3->isChecked());
    reloadGrades();
    // The category tree with each category's rate.
    TreeList1->clear();
    const ResultSet cats = Points::categories(db_);
    // Adds the categories whose Father_Num equals father, then calls itself with each one's
    // Child_Num to fill the level below. It is a std::function because a lambda cannot name itself
    // through auto. The numbers must form a tree: a category leading back to one of its own
    // ancestors would keep the recursion from ending.
    std::function<void(QTreeWidgetItem*, const QString&)> fill = [&](QTreeWidgetItem* parent, const QString& father) {
        for (int r = 0; r < cats.rowCount(); ++r) {
            if (cats.at(r, S("Father_Num")).toString() != father) continue;
            auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeList1);
            const Money rate = Money::fromUnits(cats.at(r, S("jf")).toInt());
            it->setText(0, cats.at(r, S("NoteName")).toString());
            it->setText(1, rate.format(2));
            // The row's ID is kept on column 0 and the raw rate on column 1. categoryRate reads
            // both from there, so it never has to parse the formatted text.
            it->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(cats.at(r, S("ID")).toInt()));
            it->setData(1, Qt::UserRole, QVariant::fromValue<qlonglong>(rate.raw()));
            fill(it, cats.at(r, S("Child_Num")).toString());
        }
    };
    // "0" is the father number of the top level. A category whose chain of fathers does not reach
    // "0" does not appear in the tree.
    fill(nullptr, S("0"));
    if (TreeList1->topLevelItemCount()) TreeList1->topLevelItem(0)->setExpanded(true);
    TreeList1->resizeColumnToContents(0);
}

void PointsSchemePanel::reloadGrades() { DBGridEh5->setResultSet(Members::typeList(db_)); }

void PointsSchemePanel::Button1Click()
{
    if (!allowed()) return;
    // One of the three buttons is checked after load(), so if it is neither of the first two it
    // must be the category mode.
    const int mode = RadioButton1->isChecked() ? Points::JfByAmount : RadioButton2->isChecked() ? Points::JfByGrade : Points::JfByClass;
    {
        // The inner block ends the wait cursor's life before the message box opens. The amounts
        // are passed in each mode, even when their boxes are disabled.
        WaitCursor wait;
        Points::saveEarning(db_, mode, AdvEdit1->value(), AdvEdit2->value(), CheckBox4->isChecked());
    }
    messages().info(S("保存完成！"));
}

void PointsSchemePanel::Button2Click()
{
    if (!allowed()) return;
    Points::Week w{};
    for (int i = 0; i < 7; ++i) w[size_t(i)] = Week[i]->isChecked();
    // The dates, the weekdays and both switches are all handed over, whichever choice is active;
    // RadioButton5 tells saveDoubling whether weekdays or dates are meant. w uses the same
    // Sunday-first index as Week.
    Points::saveDoubling(db_, CheckBox1->isChecked(), RadioButton5->isChecked(), DateTimePicker1->date(), DateTimePicker2->date(), w,
                         CheckBox2->isChecked(), AdvEdit3->value());
    messages().info(S("保存完成！"));
}

void PointsSchemePanel::Button5Click()
{
    if (!allowed()) return;
    // The switch and the number travel separately, so the number in the box is passed on even when
    // the option is unticked.
    Points::savePaying(db_, CheckBox3->isChecked(), Money::fromUnits(AdvEdit4->value()));
    messages().info(S("保存完成！"));
}

// Clearing is governed by the user name through resetRefusal and not by allowed(). The refusal
// comes before the question, so a user who may not do this is never asked to confirm, and nothing
// is written until the question is answered with yes.
void PointsSchemePanel::Button3Click()
{
    const QString refusal = Points::resetRefusal(session().UseName);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    if (!messages().question(S("确定要执行该功能吗?"))) return;
    // Declared outside the block so the result outlives the wait cursor, which must be gone before
    // told() opens a message.
    Points::PostResult r;
    {
        WaitCursor wait;
        r = Points::reset(db_, CheckBox5->isChecked(), CheckBox6->isChecked(), session().UseName, QDateTime::currentDateTime());
    }
    if (told(r)) messages().info(S("清除完成！"));
}

void PointsSchemePanel::Button6Click()
{
    TF_tssp dlg(db_, this);
    dlg.exec();
}

// Opens the rate dialog for a double-clicked category, stores the answer and then corrects the
// tree in place. The tree is not reloaded, so its expanded branches and selection stay as they
// were.
void PointsSchemePanel::categoryRate(QTreeWidgetItem* item)
{
    if (!item || !allowed()) return;
    TF_splxjf dlg(item->text(0), Money::fromRaw(item->data(1, Qt::UserRole).toLongLong()), this);
    if (dlg.exec() != QDialog::Accepted) return;
    const Money rate = dlg.AdvEdit7->value();
    const bool children = dlg.CheckBox1->isChecked();
    // Leaving here on a failed write keeps the tree showing the old rate.
    if (!told(Points::setCategoryRate(db_, item->data(0, Qt::UserRole).toLongLong(), rate, children, session().UseName))) return;
    // Collects the category itself and, when the box was ticked, its direct children. Deeper
    // levels keep the rate they show.
    QList<QTreeWidgetItem*> changed{item};
    if (children)
        for (int i = 0; i < item->childCount(); ++i) changed << item->child(i);
    // The tree shows what is stored: whole yuan.
    const Money stored = Points::wholeRate(rate);
    // Text and raw value have to change together: the text is what the user sees, while the raw
    // value is what the next double-click puts into the dialog.
    for (QTreeWidgetItem* it : changed) {
        it->setText(1, stored.format(2));
        it->setData(1, Qt::UserRole, QVariant::fromValue<qlonglong>(stored.raw()));
    }
}

void PointsSchemePanel::editGrade()
{
    if (DBGridEh5->rowCount() == 0 || DBGridEh5->currentRow() < 0) return;
    // The same test as allowed(), written out: the right is asked for only when right_ is set.
    if (right_ ? !CheckPopedom(Rights::Member, Members::kPointsScheme) : false) return;
    const ResultSet types = Members::typeList(db_);
    // The grid's current row is a position on screen, so it is translated to the row of the
    // underlying result before it is used on types. This relies on typeList returning the rows in
    // the same order as when the grid was last filled.
    const int r = DBGridEh5->model()->sourceRow(DBGridEh5->currentRow());
    TF_M_TypeBasic dlg(db_, this);
    dlg.loadForEdit(types, r);
    if (dlg.exec() == QDialog::Accepted) reloadGrades();
}

TF_member_jffa::TF_member_jffa(DbConnection& db, QWidget* parent) : QWidget(parent)
{
    setObjectName(S("F_member_jffa"));
    setWindowTitle(S("积分方案设置"));
    // The panel gets false for right here, so in this screen allowed() passes without a call to
    // CheckPopedom.
    Panel = new PointsSchemePanel(db, false, this);
    auto* quit = makeButton(this, "Button4", S("退出"));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does, so the key is bound by hand.
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel, 1);
    lay->addWidget(quit, 0, Qt::AlignRight);
    resize(980, 600);
}

// ---------------------------------------------------------------------------
// The category rate and the special goods.

TF_splxjf::TF_splxjf(const QString& name, Money rate, QWidget* parent) : QDialog(parent)
{
    setObjectName(S("F_splxjf"));
    setWindowTitle(S("按商品类型积分"));
    // This dialog writes nothing itself. The save button, F5 and Enter in the rate box all just
    // accept it, and the caller then reads the rate from AdvEdit7 and the choice for the child
    // categories from CheckBox1.
    AdvEdit7 = new MoneyEdit(this, 2);
    AdvEdit7->setObjectName(S("AdvEdit7"));
    AdvEdit7->setValue(rate);
    CheckBox1 = makeCheck(this, "CheckBox1", S("该商品类型下的类型都按此设置"));
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { accept(); });
    connect(AdvEdit7, &QLineEdit::returnPressed, this, &QDialog::accept);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(controlRow({new QLabel(S("商品类型："), this), new QLabel(name, this)}));
    lay->addLayout(controlRow({new QLabel(S("会员消费该类商品时消费"), this), AdvEdit7, new QLabel(S("元积一分"), this)}));
    lay->addWidget(CheckBox1);
    lay->addLayout(buttonRow(this, Button1, Button2, [this] { accept(); }));
}

// Row r must exist in goods. The values are copied into the widgets here, so the result set is not
// needed once the constructor has returned.
TF_tssp_set::TF_tssp_set(DbConnection& db, const ResultSet& goods, int r, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_tssp_set"));
    setWindowTitle(S("特殊积分设置"));
    // Button1Click takes the goods number from this label's text, so it must hold the bare number
    // with no caption or unit added.
    Label2 = new QLabel(goods.at(r, S("P_ID")).toString(), this);
    Label2->setObjectName(S("Label2"));
    CheckBox1 = makeCheck(this, "CheckBox1", S("启用特殊积分"));
    AdvEdit1 = wholeBox(this, "AdvEdit1", 0);
    const bool on = goods.at(r, S("P_jf_zt")).toBool();
    CheckBox1->setChecked(on);
    // A rate stored for goods that are not enabled is not shown: with P_jf_zt false and P_jf 5 the
    // box starts at 0.
    AdvEdit1->setValue(on ? int(goods.at(r, S("P_jf")).toInt()) : 0);
    AdvEdit1->setEnabled(on);
    // Unticking only disables the box. Its number stays and is still passed to setSpecial together
    // with the cleared flag.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool c) {
        AdvEdit1->setEnabled(c);
        if (c) AdvEdit1->setFocus();
    });
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    auto* g = new QGridLayout;
    const std::pair<const char*, QString> texts[] = {{"商品编号：", QString()},
                                                     {"商品名称：", goods.at(r, S("P_Name")).toString()},
                                                     {"零 售 价：", goods.at(r, S("P_RetailPrice")).toMoney().format(2)},
                                                     {"会 员 价：", goods.at(r, S("P_Member_Price")).toMoney().format(2)}};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(S(texts[i].first), this), i, 0);
        // The first row uses Label2 itself, which is why its text in the table above is left
        // empty.
        g->addWidget(i == 0 ? Label2 : new QLabel(texts[i].second, this), i, 1);
    }
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(CheckBox1);
    lay->addLayout(controlRow({new QLabel(S("消费一件积 "), this), AdvEdit1, new QLabel(S("分"), this)}));
    lay->addLayout(buttonRow(this, Button1, Button2, [this] { Button1Click(); }));
}

void TF_tssp_set::Button1Click()
{
    Points::setSpecial(db_, Label2->text(), CheckBox1->isChecked(), AdvEdit1->value());
    accept();
}

TF_tssp::TF_tssp(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_tssp"));
    setWindowTitle(S("特殊商品积分"));
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(S("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setMaximumWidth(200);
    // Filled before currentItemChanged is connected further down, so building the tree does not
    // start a search; the single query() at the end loads the first list.
    fillCategoryTree(RzTreeView1, goodsCategoryTree());
    if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    auto* find = makeButton(this, "BitBtn1", S("查询"));
    auto* set = makeButton(this, "BitBtn2", S("设置"));
    auto* quit = makeButton(this, "BitBtn3", S("退出"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    GridColumn on = col("P_jf_zt", "启用特殊积分", 80);
    on.editor = GridColumn::Editor::Check;
    DBGridEh1->setColumns({first("P_ID", "商品编码", 90), counted("P_Name", "商品名称", 150), col("P_Unit", "单位", 40),
                           col("cx", "商品类型", 80), col("P_pz", "配置", 80), col("P_gn", "功能", 80),
                           col("P_RetailPrice", "零售价格", 70, "0.00"), col("P_MinimumPrice", "最低售价", 70, "0.00"),
                           col("P_Member_Price", "会员售价", 70, "0.00"), on, col("P_jf", "消费一件积多少分", 100, "0")});
    DBGridEh1->model()->setKeyField(S("P_ID"));
    connect(find, &QPushButton::clicked, this, &TF_tssp::query);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_tssp::query);
    connect(set, &QPushButton::clicked, this, &TF_tssp::setClick);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { setClick(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // Qt reports a null item when the tree loses its current one, for instance when it is
        // cleared.
        if (!it) return;
        const QString code = it->data(0, Qt::UserRole).toString();
        const CategoryNode* node = goodsCategoryTree().find(code);
        // The root, or a code no longer found in the category tree, drops both the category filter
        // and the typed text. A real category replaces only the category filter, so text already
        // typed goes on narrowing the list.
        if (code == QLatin1String(CategoryTreeDb::kRootCode) || !node) {
            categoryList_.clear();
            AdvEdit1->clear();
        } else {
            categoryList_ = Goods::categoryList(*node);
        }
        query();
    });
    auto* right = new QVBoxLayout;
    right->addLayout(controlRow({new QLabel(S("请输入商品编码或名称："), this), AdvEdit1, find, set, quit}));
    right->addWidget(new QLabel(S("设置某个商品按消费的数量积分，不再参与按金额积分。"), this));
    right->addWidget(DBGridEh1, 1);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(RzTreeView1);
    lay->addLayout(right, 1);
    resize(980, 520);
    query();
}

// Both filters always apply together: the category list set by the tree and the text as it stands
// in the box.
void TF_tssp::query()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(Points::specialGoods(db_, categoryList_, AdvEdit1->text()));
}

void TF_tssp::setClick()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("P_ID")).toString();
    // Reads the goods afresh so the dialog starts from the stored flag and rate and not from what
    // the grid loaded earlier. The id is passed as search text, which may bring back other goods
    // too, so the loop below looks for the row whose first column matches exactly.
    const ResultSet one = Points::specialGoods(db_, QString(), id);
    int r = 0;
    while (r < one.rowCount() && one.at(r, 0).toString() != id) ++r;
    // Goods that can no longer be found are passed over silently, without opening the dialog.
    if (r == one.rowCount()) return;
    TF_tssp_set dlg(db_, one, r, this);
    if (dlg.exec() != QDialog::Accepted) return;
    query();
    // After the new query the goods may stand in another row, so the place is found again by
    // number. If they are not in the list, the selection is left alone.
    const int at = DBGridEh1->model()->findRow(S("P_ID"), Value(id));
    if (at >= 0) DBGridEh1->setCurrent(at);
}

// ---------------------------------------------------------------------------
// Changes by hand.

PointsChangeDialog::PointsChangeDialog(DbConnection& db, bool deduct, QWidget* parent) : QDialog(parent), db_(db), deduct_(deduct)
{
    setObjectName(deduct ? S("F_Integral_Dec") : S("F_Integral_Add"));
    setWindowTitle(deduct ? S("会员积分减少") : S("会员积分增加"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(S(name));
        return l;
    };
    Label5 = label("Label5");
    Label6 = label("Label6");
    Label7 = label("Label7");
    Label8 = label("Label8");
    AdvEdit1 = wholeBox(this, "AdvEdit1", 0);
    AdvEdit3 = makeEdit(this, "AdvEdit3");
    // Only a preview of the balance after the change; the save does not read it.
    AdvEdit3->setReadOnly(true);
    AdvEdit2 = new QComboBox(this);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    AdvEdit2->setEditable(true);
    AdvEdit2->setMinimumWidth(220);
    AdvEdit2->addItems(Points::notes(db_, deduct));
    // Adding items to an empty combo box makes the first one current. Clearing the text keeps that
    // preset from being saved as the note of a change for which the user chose none.
    AdvEdit2->setCurrentText(QString());
    // lineEdit() is null until the box is editable, so this has to follow setEditable(true).
    AdvEdit2->lineEdit()->setMaxLength(250);
    SpeedButton1 = makeButton(this, "SpeedButton1", S("编辑备注信息"));
    Panel1 = new QFrame(this);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(S("Memo1"));
    SpeedButton2 = makeButton(Panel1, "SpeedButton2", S("保存"));
    SpeedButton3 = makeButton(Panel1, "SpeedButton3", S("退出"));
    auto* pl = new QVBoxLayout(Panel1);
    pl->addWidget(Memo1);
    pl->addLayout(controlRow({SpeedButton2, SpeedButton3}));
    Panel1->hide();
    // Puts the presets into the memo, one a line, each time the panel is opened. Edits abandoned
    // with the exit button are therefore gone at the next opening.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        QStringList items;
        for (int i = 0; i < AdvEdit2->count(); ++i) items << AdvEdit2->itemText(i);
        Memo1->setPlainText(items.join(QLatin1Char('\n')));
        Panel1->show();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        // clear() also empties the edit field, so a note already typed is kept aside and put back
        // once the list was refilled. The list is read back from the database and not taken from
        // the memo, so it shows what was stored.
        const QString typed = AdvEdit2->currentText();
        Points::saveNotes(db_, deduct_, Memo1->toPlainText());
        AdvEdit2->clear();
        AdvEdit2->addItems(Points::notes(db_, deduct_));
        AdvEdit2->setCurrentText(typed);
        Panel1->hide();
    });
    connect(SpeedButton3, &QPushButton::clicked, Panel1, &QWidget::hide);
    // The spin box holds only the size of the change and deduct_ gives its sign. With 120 points,
    // entering 30 shows 90 when deducting and 150 when adding. The preview is not stopped at zero:
    // 20 points less 30 shows -10.
    connect(AdvEdit1, &QSpinBox::valueChanged, this,
            [this](int n) { AdvEdit3->setText(QString::number(CurrentPoints + (deduct_ ? -n : n))); });
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    auto* g = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {{"会员卡号：", Label5}, {"会员姓名：", Label6}, {"累计消费：", Label7},
                                                     {"当前积分：", Label8}, {deduct ? "积分减少：" : "积分增加：", AdvEdit1},
                                                     {"剩余积分：", AdvEdit3}, {"积分备注：", AdvEdit2}};
    // The count must match the number of entries in rows. The last one, row 6, is the note, and
    // the button for editing the presets is placed beside it.
    for (int i = 0; i < 7; ++i) {
        g->addWidget(new QLabel(S(rows[i].first), this), i, 0);
        g->addWidget(rows[i].second, i, 1);
    }
    g->addWidget(SpeedButton1, 6, 2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(Panel1);
    lay->addLayout(buttonRow(this, Button1, Button2, [this] { Button1Click(); }));
}

// Must run before exec(), since saving takes the member from Label5 and the balance from
// CurrentPoints. The labels for consumption and points carry a unit and are for display, which is
// why the number is kept separately. AdvEdit3 is set directly because the amount box is still 0
// and sends no valueChanged.
void PointsChangeDialog::setMember(const QString& id, const QString& name, Money consume, int64_t points)
{
    Label5->setText(id);
    Label6->setText(name);
    Label7->setText(consume.format(2) + S("元"));
    Label8->setText(QString::number(points) + S("分"));
    CurrentPoints = points;
    AdvEdit3->setText(QString::number(points));
}

void PointsChangeDialog::Button1Click()
{
    Points::Change c;
    c.member = Label5->text();
    c.n = AdvEdit1->value();
    c.deduct = deduct_;
    // The balance as it was when the dialog was filled goes along with the change; n is never
    // negative, and deduct alone says which way it counts.
    c.current = CurrentPoints;
    c.note = AdvEdit2->currentText();
    Points::PostResult r;
    {
        WaitCursor wait;
        r = Points::change(db_, c, session().UseName, QDateTime::currentDateTime());
    }
    // The dialog closes only when the change was posted. Otherwise told() has given the reason,
    // and the entries stay with the focus on the amount.
    if (told(r)) {
        accept();
        return;
    }
    AdvEdit1->setFocus();
}

// The two subclasses only fix the direction; the base class picks its title, object name, captions
// and list of notes from that flag.
TF_Integral_Add::TF_Integral_Add(DbConnection& db, QWidget* parent) : PointsChangeDialog(db, false, parent) {}
TF_Integral_Dec::TF_Integral_Dec(DbConnection& db, QWidget* parent) : PointsChangeDialog(db, true, parent) {}

// Shared entry for changing points. A missing right, an empty id and a cancelled dialog all return
// false; true means the change was posted, so the caller should refresh its list. The dialog is
// owned by the unique_ptr and goes when the function returns, although it also has a parent.
bool changePoints(DbConnection& db, QWidget* parent, bool deduct, const QString& id, const QString& name, Money consume, int64_t points)
{
    if (!CheckPopedom(Rights::Member, Members::kPoints)) return false;
    if (id.isEmpty()) return false;
    std::unique_ptr<PointsChangeDialog> dlg;
    if (deduct) dlg = std::make_unique<TF_Integral_Dec>(db, parent);
    else dlg = std::make_unique<TF_Integral_Add>(db, parent);
    dlg->setMember(id, name, consume, points);
    return dlg->exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// The points management.

TF_member_hyjf::TF_member_hyjf(DbConnection& db, int page, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_member_hyjf"));
    setWindowTitle(S("会员积分管理"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* p1 = new QWidget(PageControl1);
    AdvEdit1 = makeEdit(p1, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvComboBox1 = new QComboBox(p1);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(120);
    refillFilterList(AdvComboBox1, Members::allTypes(), Members::typeNames(db_));
    auto* find = makeButton(p1, "BitBtn1", S("查询"));
    auto* add = makeButton(p1, "SpeedButton1", S("积分增加"));
    auto* dec = makeButton(p1, "SpeedButton2", S("积分减少"));
    auto* exp = makeButton(p1, "SpeedButton10", S("导出"));
    auto* print = makeButton(p1, "SpeedButton12", S("打印"));
    auto* quit = makeButton(p1, "SpeedButton13", S("退出"));
    DBGridEh1 = new DataGrid(p1);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("会员信息"));
    DBGridEh1->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("M_Type", "会员类型", 80),
                           col("M_Integral", "会员积分", 70, "0"), sum("M_Money", "卡内金额"), sum("M_Consume", "累计消费"),
                           col("M_Tel", "联系电话", 100), col("M_Credentials", "证件号码", 120), col("M_Address", "联系地址", 150),
                           col("M_Bz", "备注", 120)});
    DBGridEh1->model()->setKeyField(S("M_ID"));
    connect(find, &QPushButton::clicked, this, &TF_member_hyjf::search);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_member_hyjf::search);
    // activated fires only when the user picks an entry, so setting the box from code does not
    // start a search.
    connect(AdvComboBox1, &QComboBox::activated, this, &TF_member_hyjf::search);
    connect(add, &QPushButton::clicked, this, [this] { change(false); });
    connect(dec, &QPushButton::clicked, this, [this] { change(true); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(exp, &QPushButton::clicked, this, [this] {
        // The right is tested before the row count, so a user without it is refused even when the
        // grid is empty.
        if (!CheckPopedom(Rights::Member, Members::kImportExport) || DBGridEh1->rowCount() == 0) return;
        if (exportGrid(*DBGridEh1, this)) messages().info(S("导出完成！"));
    });
    connect(print, &QPushButton::clicked, this, [this] {
        if (!CheckPopedom(Rights::Member, Members::kImportExport)) return;
        GridPrintOptions o;
        o.title = S("会员信息");
        GridPrinter::preview(*DBGridEh1, o, this);
    });
    auto* menu = new QMenu(this);
    menu->addAction(S("积分增加"), this, [this] { change(false); });
    menu->addAction(S("积分减少"), this, [this] { change(true); });
    // Export and print click the buttons instead of repeating their code, so the menu goes through
    // the same rights test.
    menu->addAction(S("导出"), exp, &QPushButton::click);
    menu->addAction(S("打印"), print, &QPushButton::click);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in viewport coordinates. Mapping it from the view
    // itself would shift the menu by the size of the headers.
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(controlRow({new QLabel(S("会员编号或姓名："), p1), AdvEdit1, new QLabel(S("会员类型："), p1), AdvComboBox1, find, add, dec, exp,
                       print, quit}));
    l1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(p1, S("积分管理"));

    // The query reaches db_ through this, which holds because the page is a descendant of this
    // screen and does not outlive it. The true makes the week shortcut cover the last seven days.
    History = new HistoryPage(S("会员信息"), [this](const QDate& f, const QDate& t, const QString& x) { return Points::history(db_, f, t, x); },
                              true, PageControl1);
    History->Grid->setColumns({first("M_ID", "会员编号", 80), counted("M_Name", "会员姓名", 90), col("Date_Time", "日期", 130),
                               sum("Integral", "积分变动", 80), col("U_Name", "操作员", 70), col("Integral_bz", "备注", 200)});
    History->Grid->setFrozenColumns(2);
    // HistoryPage leaves its exit button unconnected, so the owner decides what it closes: here
    // the whole screen and not just the tab.
    connect(History->Quit, &QPushButton::clicked, this, &QWidget::close);
    PageControl1->addTab(History, S("会员积分查询"));
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    DBGridEh1->keepLayout(S("F_member_hyjf"));
    History->Grid->keepLayout(S("F_member_hyjf"));
    // Comes after both tabs were added, since QTabWidget ignores an index it does not have yet.
    // Page 1 opens the history; another number opens the member list.
    PageControl1->setCurrentIndex(page == 1 ? 1 : 0);
    resize(980, 580);
}

// Not called by the constructor, so the member grid starts empty and is filled by the first
// search.
void TF_member_hyjf::search()
{
    WaitCursor wait;
    DBGridEh1->setResultSet(Members::search(db_, AdvEdit1->text(), AdvComboBox1->currentText(), false));
}

// Tests the right before the selection, so a user without it is refused even with no row chosen;
// changePoints tests it again for its other callers.
void TF_member_hyjf::change(bool deduct)
{
    if (!CheckPopedom(Rights::Member, Members::kPoints)) return;
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    const QString id = DBGridEh1->currentValue(S("M_ID")).toString();
    // The points column is read as Money and rounded to a whole number, because the dialog counts
    // in whole points: 12.00 becomes 12.
    if (!changePoints(db_, this, deduct, id, DBGridEh1->currentValue(S("M_Name")).toString(),
                      DBGridEh1->currentValue(S("M_Consume")).toMoney(), DBGridEh1->currentValue(S("M_Integral")).toMoney().roundToUnits()))
        return;
    // The search uses the filters as they stand now, so the member may have moved or may be
    // missing from the list. The row is therefore looked up by number and selected only if it is
    // found.
    search();
    const int r = DBGridEh1->model()->findRow(S("M_ID"), Value(id));
    if (r >= 0) DBGridEh1->setCurrent(r);
}
