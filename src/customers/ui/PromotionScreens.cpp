/*
 * Drives the point-of-sale promotion prices, the buy-and-get-gifts schemes and the log of
 * promotion changes. TF_cxfa is the registered screen with one tab per subject; it fills its grids
 * through Promotions and opens modal dialogs for the edits. A dialog gathers its widgets into an
 * input struct and lets a Promotions check refuse it with a text. TF_selectcxsp and TF_cxfa_set
 * then save by themselves and close on success, while TF_pltj closes with its input still unsaved
 * and TF_cxfa posts it. After an accepted dialog the screen runs its query again, since the grids
 * hold a copy of the rows read earlier.
 */
#include "PromotionScreens.h"

#include "core/Messages.h"
#include "goods/Goods.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/GridColumns.h"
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

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Decodes the literal as UTF-8 whatever the local 8-bit encoding is, which the Chinese captions
// need; field and object names go through it as well.
QString S(const char* s) { return QString::fromUtf8(s); }

using namespace GridColumns;

// The parent owns the box. In this code two decimals go with amounts and three with rates and
// quantities.
MoneyEdit* numberBox(QWidget* parent, const char* name, int decimals, Money value)
{
    auto* e = new MoneyEdit(parent, decimals);
    e->setObjectName(S(name));
    e->setValue(value);
    e->setMaximumWidth(100);
    return e;
}

// "更多查询": the period shortcuts on the two dates, then the query.
QPushButton* moreButton(QWidget* parent, const char* name, QDateEdit* from, QDateEdit* to, std::function<void()> query)
{
    QPushButton* b = makeButton(parent, name, S("更多查询"));
    // The menu is a child of the button, so it is destroyed together with it.
    auto* menu = new QMenu(b);
    // The caption doubles as the key that applyPeriod receives, so changing a text here means
    // changing it there too. The lambda copies the pointer c, the two date boxes and the query; c
    // points to a string literal, so it is still valid when the action fires long after this
    // function has returned.
    for (const char* c : {"今天", "昨天", "本周", "本月", "本年", "所有"})
        menu->addAction(S(c), b, [=] { applyPeriod(S(c), from, to, query); });
    // The point (0, height) is the button's lower left corner, so the menu drops down directly
    // under it.
    QObject::connect(b, &QPushButton::clicked, b, [b, menu] { menu->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    return b;
}

// Turns the result of a post into messages and returns true just when it was posted. A refusal is
// shown as information and an error as a failed save; if neither text is set, the caller gets
// false with no message. The dialogs use the return value to decide whether they may close, while
// the screen ignores it and reads its list again either way.
bool told(const Promotions::PostResult& r)
{
    if (r.posted) return true;
    if (!r.refusal.isEmpty()) messages().info(r.refusal);
    if (!r.error.isEmpty()) messages().saveFailed(r.error);
    return false;
}

}  // namespace

void registerPromotionScreens()
{
    // The factory runs when the screen is opened, not at registration, so the connection is
    // fetched at that moment. The variant of the request becomes the tab to start on; the
    // constructor clamps it to the tabs that exist.
    screens().registerScreen(S("F_cxfa"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_cxfa(DM()->ADOConnection1(), q.variant, q.parent); });
}

// ---------------------------------------------------------------------------
// The special-price period.

namespace {

// Builds the three period choices with a stacked page for each, used by both price dialogs. The
// widgets belong to the given parent, but the finished layout is handed back through out without a
// parent, and the caller has to add it to its own layout. The radio buttons are exclusive because
// they share that parent, so further radio buttons for another choice need a different one.
PeriodControls makePeriod(QWidget* parent, QLayout*& out)
{
    PeriodControls p;
    p.RadioButton1 = new QRadioButton(S("无特价期限"), parent);
    p.RadioButton1->setObjectName(S("RadioButton1"));
    p.RadioButton2 = new QRadioButton(S("该商品按日期限特价"), parent);
    p.RadioButton2->setObjectName(S("RadioButton2"));
    p.RadioButton3 = new QRadioButton(S("该商品按指定星期特价"), parent);
    p.RadioButton3->setObjectName(S("RadioButton3"));
    // Matches the stack, which starts on its first page.
    p.RadioButton1->setChecked(true);
    p.Pages = new QStackedWidget(parent);
    auto* p1 = new QLabel(S("该商品无特价期限，特价一直有效。"), p.Pages);
    p1->setObjectName(S("PageText1"));
    auto* p2 = new QWidget(p.Pages);
    p.DateTimePicker1 = makeDateBox(p2, "DateTimePicker1");
    p.DateTimePicker2 = makeDateBox(p2, "DateTimePicker2");
    auto* l2 = new QVBoxLayout(p2);
    l2->addLayout(controlRow({new QLabel(S("特价日期从："), p2), p.DateTimePicker1, new QLabel(S("至"), p2), p.DateTimePicker2}));
    l2->addWidget(new QLabel(S("该商品特价在指定的日期段内有效。"), p2));
    auto* p3 = new QWidget(p.Pages);
    auto* l3 = new QGridLayout(p3);
    l3->addWidget(new QLabel(S("该特价在每周的星期几有效。 "), p3), 0, 0, 1, 4);
    // Shown Monday first, kept Sunday first.
    const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i) {
        p.Week[i] = new QCheckBox(S(names[i]), p3);
        p.Week[i]->setObjectName(S("CheckBoxWeek%1").arg(i));
        // Turns the Sunday-first index into a Monday-first position, laid out four to a row below
        // the heading. Monday, i = 1, gives 0 and lands in row 1, column 0; Friday, i = 5, gives 4
        // and lands in row 2, column 0; Sunday, i = 0, gives 6 and lands in row 2, column 2.
        const int shown = (i + 6) % 7;
        l3->addWidget(p.Week[i], 1 + shown / 4, shown % 4);
    }
    p.Pages->addWidget(p1);
    p.Pages->addWidget(p2);
    p.Pages->addWidget(p3);
    QRadioButton* rs[] = {p.RadioButton1, p.RadioButton2, p.RadioButton3};
    // The lambdas below take a copy of this pointer, because p is a local that is gone once the
    // function has returned.
    QStackedWidget* pages = p.Pages;
    // clicked is emitted for the user's clicks but not for setChecked, so code that checks one of
    // these buttons must switch the page itself, as TF_selectcxsp::fill does.
    for (int i = 0; i < 3; ++i) QObject::connect(rs[i], &QRadioButton::clicked, pages, [pages, i] { pages->setCurrentIndex(i); });
    auto* l = new QVBoxLayout;
    l->addLayout(controlRow({p.RadioButton1, p.RadioButton2, p.RadioButton3}));
    l->addWidget(p.Pages);
    out = l;
    return p;
}

}  // namespace

// RadioButton1 is not asked: whatever is neither the date choice nor the weekday choice counts as
// a special price without a period.
int PeriodControls::period() const
{
    return RadioButton2->isChecked() ? Promotions::SpecialDates : RadioButton3->isChecked() ? Promotions::SpecialWeekdays
                                                                                             : Promotions::SpecialAlways;
}

// Index 0 is Sunday, the order in which makePeriod fills Week, and not the order on the screen.
// The boxes are read even when another period kind is chosen; period() tells which part counts.
Promotions::Week PeriodControls::week() const
{
    Promotions::Week w{};
    for (int i = 0; i < 7; ++i) w[size_t(i)] = Week[i]->isChecked();
    return w;
}

void PeriodControls::setEnabled(bool on)
{
    // Disabling the stack disables the date boxes and weekday boxes inside it as well, so they
    // need no entry here. The casts give the braced list a single element type, without which the
    // loop would not compile.
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(RadioButton3),
                       static_cast<QWidget*>(Pages)})
        w->setEnabled(on);
}

// ---------------------------------------------------------------------------
// One goods.

TF_selectcxsp::TF_selectcxsp(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_selectcxsp"));
    setWindowTitle(S("选择促销商品"));
    auto* info = new QGroupBox(S("商品信息"), this);
    auto* il = new QGridLayout(info);
    Label10 = new QLabel(info);
    Label10->setObjectName(S("Label10"));
    Label11 = new QLabel(info);
    Label11->setObjectName(S("Label11"));
    // This label and the next three have no member. fill() finds them by their object names
    // Label12 to Label15 and uses the pointers unchecked, so renaming one here without changing
    // fill() would crash it.
    auto* unit = new QLabel(info);
    unit->setObjectName(S("Label12"));
    auto* cls = new QLabel(info);
    cls->setObjectName(S("Label13"));
    auto* type = new QLabel(info);
    type->setObjectName(S("Label14"));
    auto* brand = new QLabel(info);
    brand->setObjectName(S("Label15"));
    const std::pair<const char*, QLabel*> texts[] = {{"商品编号：", Label10}, {"商品名称：", Label11}, {"商品单位：", unit},
                                                     {"商品类别：", cls},     {"规    格：", type},   {"型    号：", brand}};
    // Two caption and value pairs go into a row: i = 3 gives row 1 with the caption in column 2
    // and the value in column 3.
    for (int i = 0; i < 6; ++i) {
        il->addWidget(new QLabel(S(texts[i].first), info), i / 2, (i % 2) * 2);
        il->addWidget(texts[i].second, i / 2, (i % 2) * 2 + 1);
    }

    auto* prices = new QGroupBox(S("价格信息"), this);
    AdvEdit0 = numberBox(prices, "AdvEdit0", 2, Money());
    AdvEdit1 = numberBox(prices, "AdvEdit1", 2, Money());
    // A rate of 1 means no discount, hence the start value 1 where the price boxes start at zero.
    AdvEdit2 = numberBox(prices, "AdvEdit2", 3, Money(1));
    AdvEdit3 = numberBox(prices, "AdvEdit3", 2, Money());
    AdvEdit4 = numberBox(prices, "AdvEdit4", 2, Money());
    CheckBox1 = makeCheck(prices, "CheckBox1", S("启用特价商品"));
    // The caption names the goods' category, so it stays empty until fill() knows it; CheckBox3
    // below works the same way.
    CheckBox9 = makeCheck(prices, "CheckBox9", QString());
    auto* pl = new QGridLayout(prices);
    pl->addWidget(new QLabel(S("零售价格："), prices), 0, 0);
    pl->addWidget(AdvEdit0, 0, 1);
    pl->addWidget(new QLabel(S("会员售价："), prices), 0, 2);
    pl->addWidget(AdvEdit1, 0, 3);
    pl->addWidget(new QLabel(S("零售折扣："), prices), 1, 0);
    pl->addWidget(AdvEdit2, 1, 1);
    pl->addWidget(CheckBox9, 1, 2, 1, 3);
    pl->addWidget(new QLabel(S("非会员最终售价=零售价格*零售折扣"), prices), 2, 0, 1, 4);
    pl->addWidget(CheckBox1, 3, 0, 1, 2);
    pl->addWidget(new QLabel(S("普通特价："), prices), 4, 0);
    pl->addWidget(AdvEdit3, 4, 1);
    pl->addWidget(new QLabel(S("会员特价："), prices), 4, 2);
    pl->addWidget(AdvEdit4, 4, 3);
    QLayout* periodLayout = nullptr;
    period = makePeriod(prices, periodLayout);
    pl->addLayout(periodLayout, 5, 0, 1, 4);
    auto* specialNote = new QLabel(S("启用特价商品时非会员使用普通特价，会员使用会员特价，\r\n零售折扣不再起作用。"), prices);
    specialNote->setObjectName(S("Label20"));
    pl->addWidget(specialNote, 6, 0, 1, 4);
    // Typing a retail price carries it over to the member price, replacing what stood there;
    // typing a member price does not go back. textEdited is emitted for the user's typing and not
    // for changes made by code, so fill() can load two different prices without the second being
    // overwritten. The next line does the same for the two special prices.
    connect(AdvEdit0, &QLineEdit::textEdited, this, [this] { AdvEdit1->setText(AdvEdit0->text()); });
    connect(AdvEdit3, &QLineEdit::textEdited, this, [this] { AdvEdit4->setText(AdvEdit3->text()); });
    // clicked and not toggled, so that setChecked in fill() does not run the handler; fill() calls
    // it itself once the values are loaded.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_selectcxsp::CheckBox1Click);

    auto* modes = new QGroupBox(S("会员折扣方案"), this);
    // These two have the group box modes as parent and so form an exclusive pair of their own,
    // independent of the three period buttons.
    RadioButton4 = new QRadioButton(S("按折扣率最低方式"), modes);
    RadioButton4->setObjectName(S("RadioButton4"));
    RadioButton5 = new QRadioButton(S("按折上折方式"), modes);
    RadioButton5->setObjectName(S("RadioButton5"));
    RadioButton4->setChecked(true);
    auto* ml = new QGridLayout(modes);
    ml->addWidget(RadioButton4, 0, 0);
    ml->addWidget(new QLabel(S("会员折扣与零售折扣比较，最低的折扣率乘以会员售价为该会员的最终售价。"), modes), 0, 1);
    ml->addWidget(RadioButton5, 1, 0);
    ml->addWidget(new QLabel(S("会员折扣乘以零售折扣乘以会员售价为该会员的最终售价。"), modes), 1, 1);

    auto* grades = new QGroupBox(this);
    CheckBox2 = makeCheck(grades, "CheckBox2", S("启用会员等级分类优惠方案"));
    CheckBox3 = makeCheck(grades, "CheckBox3", QString());
    auto* more = makeButton(grades, "SpeedButton1", S("详细说明"));
    DBGridEh3 = new QTableWidget(0, 4, grades);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    DBGridEh3->setHorizontalHeaderLabels({S("会员类型名称"), S("原始售价"), S("优惠折扣"), S("优惠单价")});
    DBGridEh3->verticalHeader()->hide();
    DBGridEh3->horizontalHeader()->setStretchLastSection(true);
    DBGridEh3->setMinimumHeight(110);
    // Reacts to the rate column and recomputes the price beside it. With an original price of
    // 100.00, typing 0.85 leaves 0.850 in the cell and puts 85.00 into the last column.
    connect(DBGridEh3, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() != 2) return;
        // The typed rate stored in the row, its price beside it.
        Money rate, price;
        // Text that is not a number falls back to 1, the full price, so Button1Click finds a
        // readable rate in the cell when it parses it.
        if (!Money::tryParse(it->text(), rate)) rate = Money(1);
        Money::tryParse(DBGridEh3->item(it->row(), 1)->text(), price);
        // setText emits itemChanged again; without the blocker the handler would call itself for
        // the rate cell.
        QSignalBlocker block(DBGridEh3);
        it->setText(rate.format(3));
        DBGridEh3->item(it->row(), 3)->setText((price * rate).format(2));
    });
    Panel3 = new QFrame(this);
    Panel3->setObjectName(S("Panel3"));
    Panel3->setFrameShape(QFrame::Box);
    auto* n3 = new QVBoxLayout(Panel3);
    n3->addWidget(new QLabel(S("说明：按会员等级分类优惠方案是指该等级的会员消费该商品时按设定的\r\n“优惠折扣”来消费，不同等级的会员消费该商品可以有不同的折扣。启用\r\n会员等级分类优惠后原始的商品折扣和会员折扣将不起作用。"),
                             Panel3));
    auto* close3 = makeButton(Panel3, "SpeedButton2", S("关闭"));
    n3->addWidget(close3, 0, Qt::AlignRight);
    Panel3->hide();
    connect(more, &QPushButton::clicked, Panel3, &QWidget::show);
    connect(close3, &QPushButton::clicked, Panel3, &QWidget::hide);
    auto* gl = new QVBoxLayout(grades);
    gl->addLayout(controlRow({CheckBox2, more}));
    gl->addWidget(DBGridEh3);
    gl->addWidget(new QLabel(S("在优惠折扣下边的框中直接修改折扣。"), grades));
    gl->addWidget(CheckBox3);
    gl->addWidget(Panel3);

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_selectcxsp::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // F5 calls the same handler as the save button, so both ways run the same checks.
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });

    auto* left = new QVBoxLayout;
    left->addWidget(info);
    left->addWidget(prices);
    auto* right = new QVBoxLayout;
    right->addWidget(modes);
    right->addWidget(grades, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(body);
    auto* br = new QHBoxLayout;
    br->addStretch();
    br->addWidget(Button1);
    br->addWidget(Button2);
    lay->addLayout(br);
    // Brings the special-price fields in line with the unticked box. It has to come after the
    // period controls and Label20 exist, and since no click is the sender it copies no prices.
    CheckBox1Click();
    // Kept for the category texts the opener sets.
    unit->setProperty("role", S("unit"));
    cls->setProperty("role", S("class"));
    type->setProperty("role", S("type"));
    brand->setProperty("role", S("brand"));
}

// Enables or disables what belongs to the special price. It runs on a click of CheckBox1, at the
// end of the constructor and from fill(); the first case alone also sets prices.
void TF_selectcxsp::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    AdvEdit3->setEnabled(on);
    AdvEdit4->setEnabled(on);
    period.setEnabled(on);
    if (auto* note = findChild<QLabel*>(S("Label20"))) note->setEnabled(on);
    // A click that turns the special price on offers the retail price as the starting value of
    // both special prices, replacing what they held. The sender test keeps the direct call in
    // fill() from overwriting the stored special prices it has just loaded.
    if (on && sender() == CheckBox1) {
        AdvEdit3->setText(AdvEdit0->text());
        AdvEdit4->setText(AdvEdit0->text());
    }
}

// Loads row r of the goods grid into the dialog and has to run before exec(). The order matters:
// the box CheckBox1 and the stored special prices come first, then CheckBox1Click() sets what is
// enabled, and the grade table is built last from the retail price read on the way.
void TF_selectcxsp::fill(const DataGrid& goods, int r)
{
    WaitCursor wait;
    const GridModel* m = goods.model();
    Label10->setText(m->value(r, S("P_ID")).toString());
    Label11->setText(m->value(r, S("P_Name")).toString());
    findChild<QLabel*>(S("Label12"))->setText(m->value(r, S("P_Unit")).toString());
    const QString className = m->value(r, S("cx")).toString();
    findChild<QLabel*>(S("Label13"))->setText(className);
    findChild<QLabel*>(S("Label14"))->setText(m->value(r, S("P_Type")).toString());
    findChild<QLabel*>(S("Label15"))->setText(m->value(r, S("P_Brand")).toString());
    // The category code is not shown; Button1Click passes it on as the category of the saved
    // price.
    ClassID = m->value(r, S("P_Specifications")).toString();
    (m->value(r, S("zsz_zt")).toInt() != 0 ? RadioButton5 : RadioButton4)->setChecked(true);
    // Kept in a variable because the grade table below computes its prices from it.
    const Money retail = m->value(r, S("P_RetailPrice")).toMoney();
    AdvEdit0->setValue(retail);
    AdvEdit1->setValue(m->value(r, S("P_Member_Price")).toMoney());
    AdvEdit2->setValue(m->value(r, S("dzl")).toMoney());
    CheckBox1->setChecked(m->value(r, S("sptj")).toBool());
    // For goods without a special price the stored special fields are not read, so the boxes keep
    // their zero and the period keeps its first choice.
    if (CheckBox1->isChecked()) {
        AdvEdit3->setValue(m->value(r, S("tjje")).toMoney());
        AdvEdit4->setValue(m->value(r, S("hytjje")).toMoney());
        // The stored kind is used as an index into the buttons and the pages, so it is clamped
        // first: -1 would pick the first choice and 7 the third.
        const int kind = int(m->value(r, S("rq_zt")).toInt());
        QRadioButton* rs[] = {period.RadioButton1, period.RadioButton2, period.RadioButton3};
        rs[std::clamp(kind, 0, 2)]->setChecked(true);
        // setChecked emits no clicked, so the page has to be switched by hand here.
        period.Pages->setCurrentIndex(std::clamp(kind, 0, 2));
        if (kind == Promotions::SpecialDates) {
            const QDate d1 = QDate::fromString(m->value(r, S("rq1")).toString(), S("yyyy-MM-dd"));
            const QDate d2 = QDate::fromString(m->value(r, S("rq2")).toString(), S("yyyy-MM-dd"));
            // A date that cannot be read leaves the date box as it was instead of setting an
            // invalid date.
            if (d1.isValid()) period.DateTimePicker1->setDate(d1);
            if (d2.isValid()) period.DateTimePicker2->setDate(d2);
        } else if (kind == Promotions::SpecialWeekdays) {
            const Promotions::Week w = Promotions::weekOf(m->value(r, S("rq3")).toString());
            for (int i = 0; i < 7; ++i) period.Week[i]->setChecked(w[size_t(i)]);
        }
    }
    // A direct call, so it sets the enabled state and leaves the special prices loaded above
    // alone.
    CheckBox1Click();
    CheckBox9->setText(S("该零售折扣应用于\"") + className + S("\"类别中的所有商品"));
    CheckBox3->setText(S("该设置应用于\"") + className + S("\"类别中的所有商品"));
    // The grades with this goods' own rates.
    bool any = false;
    // One row per kind of customer. The loop starts at 1 and so leaves out the first row of the
    // preview; table row 0 belongs to preview row 1.
    const auto rows = Promotions::preview(db_, Label10->text());
    // Setting the cell of column 2 would otherwise run the itemChanged handler while column 3 of
    // the new row still has no item, and the handler uses that item unchecked.
    QSignalBlocker block(DBGridEh3);
    DBGridEh3->setRowCount(0);
    for (size_t i = 1; i < rows.size(); ++i) {
        const bool own = rows[i].goodsGradeDzl != S("无");
        any = any || own;
        // The text "无" stands for a grade without its own rate and must not reach the parser. With
        // a retail price of 200.00, an own rate of 0.9 shows 0.900 and 180.00, while no own rate
        // shows 1.000 and 200.00.
        const Money rate = own ? Money::parse(rows[i].goodsGradeDzl) : Money(1);
        const int n = DBGridEh3->rowCount();
        DBGridEh3->insertRow(n);
        const QString cells[] = {rows[i].kind, retail.format(2), rate.format(3), (retail * rate).format(2)};
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            // The rate is the one cell to type in; its colours mark it, and the other three are
            // locked because they are given or computed.
            if (c != 2) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            else {
                it->setForeground(Qt::red);
                it->setBackground(QColor(255, 255, 204));
            }
            DBGridEh3->setItem(n, c, it);
        }
    }
    // The grade scheme counts as switched on as soon as one grade has its own rate for these
    // goods.
    CheckBox2->setChecked(any);
}

// Gathers the dialog into a PriceInput, lets checkPrice refuse it and saves it. Fields that belong
// to a choice that is off, such as the weekdays or the grade rates, are passed along too; sptj,
// period and gradesOn tell which of them are meant.
void TF_selectcxsp::Button1Click()
{
    Promotions::PriceInput p;
    p.goods = Label10->text();
    p.category = ClassID;
    p.retail = AdvEdit0->value();
    p.member = AdvEdit1->value();
    p.dzl = Promotions::capRate(AdvEdit2->text());
    // Shows the user the rate that will really be saved when capRate changed it or the box was
    // blank. This must stay ahead of the reading of dzlText below, which takes the text of the
    // corrected box.
    if (p.dzl != AdvEdit2->value() || AdvEdit2->text().trimmed().isEmpty()) AdvEdit2->setValue(p.dzl);
    p.sptj = CheckBox1->isChecked();
    p.tjje = AdvEdit3->value();
    p.hytjje = AdvEdit4->value();
    p.period = period.period();
    p.from = period.DateTimePicker1->date();
    p.to = period.DateTimePicker2->date();
    p.week = period.week();
    p.mode = RadioButton5->isChecked() ? Promotions::DiscountOnDiscount : Promotions::LowestRate;
    p.categoryDiscount = CheckBox9->isChecked();
    p.gradesOn = CheckBox2->isChecked();
    p.categoryGrades = CheckBox3->isChecked();
    // The grade is identified by its name in column 0. The rate cell holds a number at this point,
    // because fill() and the itemChanged handler both write it formatted.
    for (int r = 0; r < DBGridEh3->rowCount(); ++r)
        p.grades.push_back({DBGridEh3->item(r, 0)->text(), Money::parse(DBGridEh3->item(r, 2)->text())});
    p.retailText = AdvEdit0->text();
    p.memberText = AdvEdit1->text();
    p.dzlText = AdvEdit2->text();
    p.tjjeText = AdvEdit3->text();
    p.hytjjeText = AdvEdit4->text();
    // An empty text means the input may be saved. Otherwise the dialog stays open, with the focus
    // on the start date if a date period was chosen.
    const QString refusal = Promotions::checkPrice(p);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        if (p.period == Promotions::SpecialDates) period.DateTimePicker1->setFocus();
        return;
    }
    // Declared outside the block so that the wait cursor is gone before told() may open a message.
    Promotions::PostResult r;
    {
        WaitCursor wait;
        r = Promotions::savePrice(db_, p, session().UseName, session().ChainID, QDateTime::currentDateTime());
    }
    // A failed save keeps the dialog open with what was typed.
    if (told(r)) accept();
}

// ---------------------------------------------------------------------------
// Many goods.

TF_pltj::TF_pltj(int count, QWidget* parent) : QDialog(parent)
{
    // The dialog learns just the number of goods, for its caption. Which goods they are and the
    // saving itself stay with TF_cxfa::priceChange.
    setObjectName(S("F_pltj"));
    setWindowTitle(S("批量调价"));
    auto* g = new QGroupBox(S("批量调价(共选择了%1个商品)").arg(count), this);
    g->setObjectName(S("GroupBox1"));
    // The three boxes are rates here, also the two for the special prices, where TF_selectcxsp
    // uses AdvEdit3 and AdvEdit4 for amounts. They start at 1, which changes nothing.
    AdvEdit2 = numberBox(g, "AdvEdit2", 3, Money(1));
    AdvEdit3 = numberBox(g, "AdvEdit3", 3, Money(1));
    AdvEdit4 = numberBox(g, "AdvEdit4", 3, Money(1));
    CheckBox1 = makeCheck(g, "CheckBox1", S("启用特价商品"));
    auto* gl = new QGridLayout(g);
    gl->addWidget(new QLabel(S("零售折扣："), g), 0, 0);
    gl->addWidget(AdvEdit2, 0, 1);
    gl->addWidget(CheckBox1, 1, 0, 1, 2);
    gl->addWidget(new QLabel(S("普通折扣："), g), 2, 0);
    gl->addWidget(AdvEdit3, 2, 1);
    gl->addWidget(new QLabel(S("会员折扣："), g), 2, 2);
    gl->addWidget(AdvEdit4, 2, 3);
    QLayout* periodLayout = nullptr;
    period = makePeriod(g, periodLayout);
    gl->addLayout(periodLayout, 3, 0, 1, 4);
    gl->addWidget(new QLabel(S("启用特价后，系统会根据折扣自动算出相应的金额。"), g), 4, 0, 1, 4);
    // Used twice: connected to the click, and called once below so that the special-price fields
    // start disabled like the unticked box.
    auto toggle = [this] {
        const bool on = CheckBox1->isChecked();
        AdvEdit3->setEnabled(on);
        AdvEdit4->setEnabled(on);
        period.setEnabled(on);
    };
    connect(CheckBox1, &QCheckBox::clicked, this, toggle);
    toggle();
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_pltj::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(g);
    auto* br = new QHBoxLayout;
    br->addStretch();
    br->addWidget(Button1);
    br->addWidget(Button2);
    lay->addLayout(br);
}

// Reads the widgets afresh on each call, so it works both for the check in Button1Click and for
// the caller after exec(), as long as the dialog object lives.
Promotions::BulkInput TF_pltj::input() const
{
    Promotions::BulkInput b;
    b.dzl = Promotions::capRate(AdvEdit2->text());
    b.tj = Promotions::capRate(AdvEdit3->text());
    b.hytj = Promotions::capRate(AdvEdit4->text());
    b.sptj = CheckBox1->isChecked();
    b.period = period.period();
    b.from = period.DateTimePicker1->date();
    b.to = period.DateTimePicker2->date();
    b.week = period.week();
    // The texts come from the capped rates and not from the boxes, so text and number agree: 0.85
    // gives "0.850".
    b.dzlText = b.dzl.format(3);
    b.tjText = b.tj.format(3);
    b.hytjText = b.hytj.format(3);
    return b;
}

void TF_pltj::Button1Click()
{
    // Writes the capped rates back first, so the user sees the numbers that input() will deliver.
    for (MoneyEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4}) e->setValue(Promotions::capRate(e->text()));
    const QString refusal = Promotions::checkBulk(input());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        period.DateTimePicker1->setFocus();
        return;
    }
    // Accepting saves nothing; it tells the caller that input() has passed checkBulk.
    accept();
}

// ---------------------------------------------------------------------------
// Buy-N-get-gifts.

TF_cxfa_set::TF_cxfa_set(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_cxfa_set"));
    setWindowTitle(S("买一送一设置"));
    // These labels show data of the picked goods; the minimum width keeps the columns from
    // collapsing while they are empty.
    auto label = [](QWidget* p, const char* name) {
        auto* l = new QLabel(p);
        l->setObjectName(S(name));
        l->setMinimumWidth(90);
        return l;
    };
    auto* buy = new QGroupBox(S("选要择购买的商品"), this);
    AdvEditBtn2 = makeEdit(buy, "AdvEditBtn2");
    AdvEditBtn2->setToolTip(S("可以输入商品编号、名称、名称简码等查询"));
    auto* buyBtn = makeButton(buy, "AdvEditBtn2Btn", S(">"));
    buyBtn->setFixedWidth(28);
    BuyName = label(buy, "Label3");
    BuyUnit = label(buy, "Label4");
    BuyPrice = label(buy, "Label5");
    AdvEdit1 = numberBox(buy, "AdvEdit1", 3, Money(1));
    AdvEdit2 = makeEdit(buy, "AdvEdit2");
    AdvEdit2->setMaxLength(300);
    CheckBox1 = makeCheck(buy, "CheckBox1", S("有效日期"));
    DateTimePicker1 = makeDateBox(buy, "DateTimePicker1");
    DateTimePicker2 = makeDateBox(buy, "DateTimePicker2");
    CheckBox2 = makeCheck(buy, "CheckBox2", S("是否启用"));
    CheckBox2->setChecked(true);
    auto* bl = new QGridLayout(buy);
    bl->addWidget(new QLabel(S("商品编号："), buy), 0, 0);
    bl->addLayout(controlRow({AdvEditBtn2, buyBtn}, false), 0, 1);
    bl->addWidget(new QLabel(S("商品名称："), buy), 0, 2);
    bl->addWidget(BuyName, 0, 3);
    bl->addWidget(new QLabel(S("单位："), buy), 1, 0);
    bl->addWidget(BuyUnit, 1, 1);
    bl->addWidget(new QLabel(S("零售价："), buy), 1, 2);
    bl->addWidget(BuyPrice, 1, 3);
    bl->addWidget(new QLabel(S("购买数量："), buy), 2, 0);
    bl->addWidget(AdvEdit1, 2, 1);
    bl->addWidget(new QLabel(S("备注信息："), buy), 2, 2);
    bl->addWidget(AdvEdit2, 2, 3);
    bl->addLayout(controlRow({CheckBox1, DateTimePicker1, new QLabel(S("至"), buy), DateTimePicker2, CheckBox2}), 3, 0, 1, 4);
    bl->addWidget(new QLabel(S("请选择要购买的商品，并输入购买数量、有效日期、是否启用、备注信息。"), buy), 4, 0, 1, 4);
    // Connected to toggled, not clicked, because loadScheme and the reset after a save tick the
    // box by code and the date boxes have to follow then too. The call below sets the first state,
    // for which no signal comes.
    auto dates = [this] {
        DateTimePicker1->setEnabled(CheckBox1->isChecked());
        DateTimePicker2->setEnabled(CheckBox1->isChecked());
    };
    connect(CheckBox1, &QCheckBox::toggled, this, dates);
    dates();

    auto* gift = new QGroupBox(S("选择要赠送的商品"), this);
    AdvEditBtn1 = makeEdit(gift, "AdvEditBtn1");
    AdvEditBtn1->setToolTip(AdvEditBtn2->toolTip());
    auto* giftBtn = makeButton(gift, "AdvEditBtn1Btn", S(">"));
    giftBtn->setFixedWidth(28);
    GiftName = label(gift, "Label9");
    GiftUnit = label(gift, "Label10");
    GiftRetail = label(gift, "Label11");
    AdvEdit3 = numberBox(gift, "AdvEdit3", 3, Money(1));
    AdvEdit4 = makeEdit(gift, "AdvEdit4");
    AdvEdit4->setMaxLength(200);
    auto* add = makeButton(gift, "SpeedButton1", S("添加"));
    auto* del = makeButton(gift, "SpeedButton3", S("删除"));
    // The order of these six columns is shared with addGift, loadScheme and Button1Click, which
    // address the cells by number: goods 0, quantity 4, note 5.
    DBGridEh1 = new QTableWidget(0, 6, gift);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({S("商品编号"), S("商品名称"), S("单位"), S("零售价"), S("赠送数量"), S("备注")});
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->setMinimumHeight(120);
    auto* gl = new QGridLayout(gift);
    gl->addWidget(new QLabel(S("商品编号："), gift), 0, 0);
    gl->addLayout(controlRow({AdvEditBtn1, giftBtn}, false), 0, 1);
    gl->addWidget(new QLabel(S("商品名称："), gift), 0, 2);
    gl->addWidget(GiftName, 0, 3);
    gl->addWidget(new QLabel(S("单位："), gift), 1, 0);
    gl->addWidget(GiftUnit, 1, 1);
    gl->addWidget(new QLabel(S("零售价："), gift), 1, 2);
    gl->addWidget(GiftRetail, 1, 3);
    gl->addWidget(new QLabel(S("赠送数量："), gift), 2, 0);
    gl->addWidget(AdvEdit3, 2, 1);
    gl->addWidget(new QLabel(S("备注信息："), gift), 2, 2);
    gl->addWidget(AdvEdit4, 2, 3);
    gl->addLayout(controlRow({add, del, new QLabel(S("修改信息时可以直接在表格中修改。"), gift)}), 3, 0, 1, 4);
    gl->addWidget(DBGridEh1, 4, 0, 1, 4);

    // One pick list serves both halves of the dialog. forBuy_ records which half opened or
    // searched it last, and takeCurrent fills that half.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    DBGridEh4 = new DataGrid(Panel1);
    DBGridEh4->setObjectName(S("DBGridEh4"));
    DBGridEh4->setColumns({col("P_ID", "商品编号", 90), col("P_Name", "商品名称", 160), col("P_Unit", "单位", 50),
                           col("P_Type", "规格", 90), col("P_RetailPrice", "零售价", 70, "0.00")});
    auto* take = makeButton(Panel1, "SpeedButton7", S("选中"));
    auto* cancel = makeButton(Panel1, "SpeedButton8", S("取消"));
    auto* p1 = new QVBoxLayout(Panel1);
    p1->addWidget(DBGridEh4);
    p1->addLayout(controlRow({take, cancel}));
    Panel1->hide();
    connect(take, &QPushButton::clicked, this, &TF_cxfa_set::takeCurrent);
    connect(DBGridEh4, &DataGrid::rowDoubleClicked, this, [this](int) { takeCurrent(); });
    connect(cancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(AdvEditBtn2, &QLineEdit::returnPressed, this, [this] { search(true); });
    connect(AdvEditBtn1, &QLineEdit::returnPressed, this, [this] { search(false); });
    // The ">" buttons list goods without regard to the text in the search box. forBuy_ is set
    // before the panel appears, so a pick goes to the right half.
    auto showAll = [this](bool forBuy) {
        forBuy_ = forBuy;
        DBGridEh4->setResultSet(Promotions::pickGoods(db_, QString()));
        Panel1->show();
    };
    // The capture by value copies the local showAll, together with the this pointer it holds, into
    // the slot; a reference to it would dangle after the constructor.
    connect(buyBtn, &QPushButton::clicked, this, [=] { showAll(true); });
    connect(giftBtn, &QPushButton::clicked, this, [=] { showAll(false); });
    // Enter walks through the entry: from the quantity to the note, and on the gift side from the
    // note straight to addGift. qOverload picks the setFocus without arguments from its two
    // overloads.
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvEdit2, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit3, &QLineEdit::returnPressed, AdvEdit4, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_cxfa_set::addGift);
    connect(add, &QPushButton::clicked, this, &TF_cxfa_set::addGift);
    connect(del, &QPushButton::clicked, this, &TF_cxfa_set::deleteGift);

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    CheckBox3 = makeCheck(this, "CheckBox3", S("保存后继续添加"));
    connect(Button1, &QPushButton::clicked, this, &TF_cxfa_set::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { Button1Click(); });
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buy);
    lay->addWidget(Panel1);
    lay->addWidget(gift, 1);
    auto* br = new QHBoxLayout;
    br->addWidget(CheckBox3);
    br->addStretch();
    br->addWidget(Button1);
    br->addWidget(Button2);
    lay->addLayout(br);
    resize(640, 520);
}

// Looks up the typed text and shortens the way when the answer is clear. With the pick list
// closed, one hit is taken at once without showing the list, and no hit or several open it. With
// the list already open, one hit is taken, several move the focus into the list, and none leaves
// the empty list standing.
void TF_cxfa_set::search(bool buy)
{
    forBuy_ = buy;
    QLineEdit* box = buy ? AdvEditBtn2 : AdvEditBtn1;
    DBGridEh4->setResultSet(Promotions::pickGoods(db_, box->text()));
    const int n = DBGridEh4->rowCount();
    if (Panel1->isVisible()) {
        if (n == 1) takeCurrent();
        else if (n > 1) DBGridEh4->setFocus();
        return;
    }
    if (n == 1) {
        DBGridEh4->setCurrent(0);
        takeCurrent();
    } else {
        Panel1->show();
    }
}

// Copies the current row of the pick list into the half named by forBuy_, moves on to that half's
// quantity box and closes the list. With no current row the first one is taken; an empty list does
// nothing and stays open.
void TF_cxfa_set::takeCurrent()
{
    if (DBGridEh4->rowCount() == 0) return;
    if (DBGridEh4->currentRow() < 0) DBGridEh4->setCurrent(0);
    const QString id = DBGridEh4->currentValue(S("P_ID")).toString();
    const Money price = DBGridEh4->currentValue(S("P_RetailPrice")).toMoney();
    const QString name = DBGridEh4->currentValue(S("P_Name")).toString(), unit = DBGridEh4->currentValue(S("P_Unit")).toString();
    if (forBuy_) {
        // The scheme is saved with this code and not with the text of the search box, so the goods
        // to buy change through a pick, through loadScheme or through the reset after a save.
        BuyPID = id;
        AdvEditBtn2->setText(id);
        BuyName->setText(name);
        BuyUnit->setText(unit);
        BuyPrice->setText(price.format(2) + S("元"));
        AdvEdit1->setFocus();
    } else {
        AdvEditBtn1->setText(id);
        GiftName->setText(name);
        GiftUnit->setText(unit);
        GiftRetail->setText(price.format(2) + S("元"));
        // Kept as a number because the label beside it carries the unit "元" and could not be put
        // into the price column as it is.
        GiftPrice = price;
        AdvEdit3->setFocus();
    }
    Panel1->hide();
}

// Moves the picked goods into the gift table. The name label is empty until a pick has been made
// and is cleared again at the end, so pressing the button twice does not add the same pick again
// but asks for a new one.
void TF_cxfa_set::addGift()
{
    if (GiftName->text().isEmpty()) {
        messages().info(S("请选择赠送的商品！"));
        AdvEditBtn1->setFocus();
        return;
    }
    // Refuses zero and negative quantities here; a quantity changed later in the table is judged
    // by checkScheme on saving.
    if (AdvEdit3->value() <= Money()) {
        messages().info(S("请输入正确的赠送数量！"));
        AdvEdit3->setFocus();
        return;
    }
    const int n = DBGridEh1->rowCount();
    DBGridEh1->insertRow(n);
    const QString cells[] = {AdvEditBtn1->text(), GiftName->text(), GiftUnit->text(), GiftPrice.format(2), AdvEdit3->value().toString(),
                             AdvEdit4->text()};
    for (int c = 0; c < 6; ++c) {
        auto* it = new QTableWidgetItem(cells[c]);
        // Quantity and note, columns 4 and 5, stay editable in the table; the columns that come
        // from the goods record are locked.
        if (c < 4) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        DBGridEh1->setItem(n, c, it);
    }
    AdvEditBtn1->clear();
    GiftName->clear();
    GiftUnit->clear();
    GiftRetail->clear();
    AdvEdit3->setValue(Money(1));
    AdvEdit4->clear();
    AdvEditBtn1->setFocus();
}

void TF_cxfa_set::deleteGift()
{
    if (DBGridEh1->rowCount() == 0) return;
    // currentRow() is -1 when no cell is current, in which case the first gift is removed.
    DBGridEh1->removeRow(std::max(0, DBGridEh1->currentRow()));
}

// Fills a newly built dialog with a stored scheme, before exec(). An id without a row returns
// early and leaves SchemeID as it was. The gifts are inserted from row 0 on, which relies on the
// table still being empty.
void TF_cxfa_set::loadScheme(const QString& id)
{
    const ResultSet s = Promotions::scheme(db_, id);
    if (s.isEmpty()) return;
    // Button1Click hands this id to saveScheme, which is how a loaded scheme differs from a new
    // one there.
    SchemeID = id;
    BuyPID = s.at(0, S("P_ID")).toString();
    AdvEditBtn2->setText(BuyPID);
    BuyName->setText(s.at(0, S("P_Name")).toString());
    BuyUnit->setText(s.at(0, S("P_Unit")).toString());
    BuyPrice->setText(s.at(0, S("P_RetailPrice")).toMoney().format(2) + S("元"));
    AdvEdit1->setValue(s.at(0, S("xssl")).toMoney());
    const QString ks = s.at(0, S("ksrq")).toString();
    // An empty start date stands for a scheme without a period; both dates are then left unread.
    // Ticking the box also enables the date boxes through its toggled signal.
    CheckBox1->setChecked(!ks.isEmpty());
    if (!ks.isEmpty()) {
        DateTimePicker1->setDate(QDate::fromString(ks, S("yyyy-MM-dd")));
        DateTimePicker2->setDate(QDate::fromString(s.at(0, S("jzrq")).toString(), S("yyyy-MM-dd")));
    }
    CheckBox2->setChecked(s.at(0, S("zt")).toBool());
    AdvEdit2->setText(s.at(0, S("bz")).toString());
    const ResultSet g = Promotions::gifts(db_, id);
    for (int r = 0; r < g.rowCount(); ++r) {
        DBGridEh1->insertRow(r);
        // The query's columns are taken by position and have to come as goods, name, unit, price,
        // quantity and note, the order of the table.
        const QString cells[] = {g.at(r, 0).toString(), g.at(r, 1).toString(), g.at(r, 2).toString(), g.at(r, 3).toMoney().format(2),
                                 g.at(r, 4).toMoney().toString(), g.at(r, 5).toString()};
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            if (c < 4) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            DBGridEh1->setItem(r, c, it);
        }
    }
    // Going on with the next scheme makes sense for new ones. With the box unticked and hidden, a
    // saved edit takes the branch that closes the dialog.
    CheckBox3->setChecked(false);
    CheckBox3->hide();
}

// Gathers the scheme, lets checkScheme refuse it and saves it. Then the dialog either closes or
// empties itself for the next scheme.
void TF_cxfa_set::Button1Click()
{
    Promotions::SchemeInput s;
    s.id = SchemeID;
    s.goods = BuyPID;
    s.xssl = AdvEdit1->value();
    s.period = CheckBox1->isChecked();
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.enabled = CheckBox2->isChecked();
    s.bz = AdvEdit2->text();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        Money q;
        // The quantity cell is free text for the user, so it is read with the parser that reports
        // failure by its return value. The number then goes to checkScheme together with the rest.
        Money::tryParse(DBGridEh1->item(r, 4)->text(), q);
        s.gifts.push_back({DBGridEh1->item(r, 0)->text(), q, DBGridEh1->item(r, 5)->text()});
    }
    // The check names the field at fault along with the text, so the focus can go to the goods
    // box, the quantity box or, for the remaining cases, the gift box. The casts give the branches
    // of the conditional one common pointer type.
    const Promotions::SchemeCheck c = Promotions::checkScheme(s);
    if (!c.text.isEmpty()) {
        messages().info(c.text);
        (c.field == Promotions::SchemeField::Goods      ? static_cast<QWidget*>(AdvEditBtn2)
         : c.field == Promotions::SchemeField::Quantity ? static_cast<QWidget*>(AdvEdit1)
                                                        : static_cast<QWidget*>(AdvEditBtn1))
            ->setFocus();
        return;
    }
    Promotions::PostResult r;
    {
        WaitCursor wait;
        r = Promotions::saveScheme(db_, s, session().UseName, QDateTime::currentDateTime());
    }
    // A failed save keeps the dialog open with its input, so the user can try again.
    if (!told(r)) return;
    if (!CheckBox3->isChecked()) {
        accept();
        return;
    }
    // Starts the next new scheme. BuyPID has to be emptied along with the visible fields, or the
    // next save would carry the previous goods. The dates and the enabled box are not touched and
    // carry over. SchemeID needs no reset, since a loaded scheme has closed the dialog above.
    BuyPID.clear();
    AdvEditBtn2->clear();
    BuyName->clear();
    BuyUnit->clear();
    BuyPrice->clear();
    AdvEdit1->setValue(Money(1));
    CheckBox1->setChecked(true);
    AdvEdit2->clear();
    DBGridEh1->setRowCount(0);
    AdvEditBtn2->setFocus();
}

// ---------------------------------------------------------------------------
// The promotion screen.

TF_cxfa::TF_cxfa(DbConnection& db, int page, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_cxfa"));
    setWindowTitle(S("促销方案"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    keys->bind(Qt::Key_F2, [this] { AdvEdit1->setFocus(); });
    keys->bind(Qt::Key_F3, [this] { goodsQuery(); });

    // Page 1: the goods with their prices, and the preview.
    auto* p1 = new QWidget(PageControl1);
    AdvEditBtn1 = makeEdit(p1, "AdvEditBtn1");
    // The box just displays the chosen category; the filter itself is in categoryList_, which
    // applyCategory sets.
    AdvEditBtn1->setReadOnly(true);
    AdvEditBtn1->setText(S("所有类型"));
    auto* catBtn = makeButton(p1, "AdvEditBtn1Btn", S(">"));
    catBtn->setFixedWidth(28);
    AdvEdit1 = makeEdit(p1, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    auto* find = makeButton(p1, "SpeedButton6", S("查询"));
    auto* change = makeButton(p1, "SpeedButton1", S("调价"));
    auto* print = makeButton(p1, "SpeedButton2", S("打印"));
    auto* quit = makeButton(p1, "SpeedButton3", S("退出"));
    Panel1 = new QFrame(p1);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    RzTreeView1 = new QTreeWidget(Panel1);
    RzTreeView1->setObjectName(S("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    fillCategoryTree(RzTreeView1, goodsCategoryTree());
    if (RzTreeView1->topLevelItemCount()) RzTreeView1->topLevelItem(0)->setExpanded(true);
    auto* ok = makeButton(Panel1, "SpeedButton4", S("确定"));
    auto* no = makeButton(Panel1, "SpeedButton5", S("取消"));
    auto* pl = new QVBoxLayout(Panel1);
    pl->addWidget(RzTreeView1);
    pl->addLayout(controlRow({ok, no}));
    Panel1->setFixedSize(240, 260);
    Panel1->hide();
    connect(catBtn, &QPushButton::clicked, this, [this] {
        // The panel is in no layout and lies over the page, so it needs its fixed size and has to
        // be raised above its neighbours when shown.
        Panel1->show();
        Panel1->raise();
        RzTreeView1->setFocus();
    });
    connect(ok, &QPushButton::clicked, this, &TF_cxfa::applyCategory);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_cxfa::applyCategory);
    connect(no, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(find, &QPushButton::clicked, this, &TF_cxfa::goodsQuery);
    connect(change, &QPushButton::clicked, this, &TF_cxfa::priceChange);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Enter searches and then goes on by the number of hits: none selects the text so that typing
    // replaces it, one opens the price dialog directly, and several move the focus to the grid for
    // choosing.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] {
        goodsQuery();
        const int n = DBGridEh2->rowCount();
        if (n == 0) AdvEdit1->selectAll();
        else if (n == 1) priceChange();
        else DBGridEh2->setFocus();
    });
    auto* note = new QLabel(S("本价格设置只针对POS销售。\r\n可以使用Shift或Ctrl键选择多个商品。"), p1);
    note->setStyleSheet(S("color: blue"));

    DBGridEh2 = new DataGrid(p1);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setTitle(S("商品促销价格表"));
    GridColumn sp = col("sptj", "是否特价", 60);
    sp.editor = GridColumn::Editor::Check;
    // The order counts: the hidden columns and the frozen ones below are given by index.
    std::vector<GridColumn> cols{first("P_ID", "商品编码", 90),  counted("P_Name", "商品名称", 150), col("P_Unit", "单位", 40),
                                 col("P_Type", "规格", 80),      col("P_Brand", "型号", 70),         col("cx", "商品类型", 80),
                                 col("P_tm", "款号", 70),        col("P_TradePrice1", "批发价格1", 70, "0.00"),
                                 col("P_TradePrice2", "批发价格2", 70, "0.00"), col("P_TradePrice3", "批发价格3", 70, "0.00"),
                                 col("P_RetailPrice", "零售价", 70, "0.00"),   col("P_Member_Price", "会员价", 70, "0.00"),
                                 col("dzl", "零售折扣", 65, "0.000"),          sp,
                                 col("tjje", "普通特价", 70, "0.00"),          col("hytjje", "会员特价", 70, "0.00")};
    DBGridEh2->setColumns(cols);
    DBGridEh2->model()->setKeyField(S("P_ID"));
    DBGridEh2->setFrozenColumns(2);
    // Indexes 7 to 9 are the three trade prices, counted from P_ID as 0. They start hidden.
    for (int c = 7; c <= 9; ++c) DBGridEh2->setColumnVisible(c, false);
    // Selecting whole rows with Shift or Ctrl is what leads priceChange to the bulk dialog, which
    // counts selected rows.
    DBGridEh2->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh2->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(DBGridEh2, &DataGrid::currentRowChanged, this, [this](int) { preview(); });
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { priceChange(); });
    connect(print, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = S("商品促销价格表");
        GridPrinter::preview(*DBGridEh2, o, this);
    });
    auto* menu = new QMenu(this);
    menu->addAction(S("调整价格"), this, &TF_cxfa::priceChange);
    // Triggers the button's click, so menu and button share one print routine.
    menu->addAction(S("打印"), print, &QPushButton::click);
    // The right is checked each time the entry is chosen, not once when the screen is built.
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh2->view()->viewport()->mapToGlobal(p)); });

    // The 13 headings have to stay in the order of the cells that preview() writes.
    Preview = new QTableWidget(0, 13, p1);
    Preview->setObjectName(S("StringGrid1"));
    Preview->setHorizontalHeaderLabels({S("会员类型"), S("商品名称"), S("零售价"), S("会员价"), S("零售折扣"), S("会员折扣"),
                                        S("会员折扣方案"), S("会员等级分类折扣"), S("特价商品"), S("普通特价"), S("会员特价"),
                                        S("最终折扣"), S("最终售价")});
    Preview->verticalHeader()->hide();
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Preview->setMaximumHeight(150);

    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(controlRow({new QLabel(S("商品类别："), p1), AdvEditBtn1, catBtn, new QLabel(S("请输入商品编码或名称："), p1), AdvEdit1, find,
                       change, print, quit}));
    l1->addWidget(note);
    l1->addWidget(DBGridEh2, 1);
    l1->addWidget(new QLabel(S("非特价商品时非会员最终售价=零售价*零售折扣；特价商品时非会员最终售价=普通特价，会员的最终售价=会员特价"), p1));
    l1->addWidget(Preview);
    PageControl1->addTab(p1, S("促销价格设置"));

    // Page 2: the buy-N-get-gifts schemes.
    auto* p2 = new QWidget(PageControl1);
    AdvEdit2 = makeEdit(p2, "AdvEdit2");
    AdvEdit2->setMaxLength(50);
    CheckBox1 = makeCheck(p2, "CheckBox1", S("显示禁用设置"));
    DateTimePicker1 = makeDateBox(p2, "DateTimePicker1");
    DateTimePicker2 = makeDateBox(p2, "DateTimePicker2");
    auto* find2 = makeButton(p2, "BitBtn1", S("查询"));
    auto* more2 = moreButton(p2, "SpeedButton20", DateTimePicker1, DateTimePicker2, [this] { schemeQuery(); });
    auto* addB = makeButton(p2, "SpeedButton17", S("添加"));
    auto* editB = makeButton(p2, "SpeedButton18", S("修改"));
    auto* delB = makeButton(p2, "SpeedButton19", S("删除"));
    auto* exp2 = makeButton(p2, "SpeedButton9", S("导出"));
    auto* print2 = makeButton(p2, "SpeedButton11", S("打印"));
    auto* quit2 = makeButton(p2, "SpeedButton13", S("退出"));
    connect(find2, &QPushButton::clicked, this, &TF_cxfa::schemeQuery);
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_cxfa::schemeQuery);
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_cxfa::schemeQuery);
    connect(addB, &QPushButton::clicked, this, &TF_cxfa::addScheme);
    connect(editB, &QPushButton::clicked, this, &TF_cxfa::editScheme);
    connect(delB, &QPushButton::clicked, this, &TF_cxfa::deleteScheme);
    connect(quit2, &QPushButton::clicked, this, &QWidget::close);
    DBGridEh3 = new DataGrid(p2);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    DBGridEh3->setTitle(S("买一送一设置"));
    GridColumn zt = col("zt", "是否启用", 60);
    zt.editor = GridColumn::Editor::Check;
    DBGridEh3->setColumns({first("rq", "设置日期", 110), counted("P_ID", "商品编号", 90), col("P_Name", "商品名称", 150),
                           col("P_Unit", "单位", 40), col("P_RetailPrice", "零售价", 70, "0.00"), col("ksrq", "开始日期", 80),
                           col("jzrq", "截止日期", 80), zt, col("zsfs", "赠送方式", 90), col("u_name", "操作员", 60),
                           col("bz", "备注", 120)});
    // The id is not among the columns, but the rows carry it: the gift list, editing, deleting and
    // switching address a scheme by it, and it finds the row again after a query.
    DBGridEh3->model()->setKeyField(S("id"));
    connect(DBGridEh3, &DataGrid::currentRowChanged, this, [this](int) { gifts(); });
    connect(DBGridEh3, &DataGrid::rowDoubleClicked, this, [this](int) { editScheme(); });
    connect(exp2, &QPushButton::clicked, this, [this] {
        if (exportGrid(*DBGridEh3, this)) messages().info(S("导出完成！"));
    });
    connect(print2, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = S("买一送一设置");
        GridPrinter::preview(*DBGridEh3, o, this);
    });
    auto* menu2 = new QMenu(this);
    menu2->addAction(S("添加"), this, &TF_cxfa::addScheme);
    menu2->addAction(S("修改"), this, &TF_cxfa::editScheme);
    menu2->addAction(S("删除"), this, &TF_cxfa::deleteScheme);
    QMenu* onOff = menu2->addMenu(S("是否启用"));
    QAction* on = onOff->addAction(S("启用"), this, [this] { enableScheme(true); });
    QAction* off = onOff->addAction(S("禁用"), this, [this] { enableScheme(false); });
    // The two entries are checkable to show the state of the current scheme. Choosing one toggles
    // its mark by itself, which does no harm because the marks are set anew before each popup.
    on->setCheckable(true);
    off->setCheckable(true);
    menu2->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh3, CheckPopedom(Rights::Other, 9)); });
    DBGridEh3->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3->view(), &QWidget::customContextMenuRequested, this, [this, menu2, on, off](const QPoint& p) {
        // The row count is tested first so that no value is read from an empty grid; the menu then
        // marks "禁用".
        const bool enabled = DBGridEh3->rowCount() && DBGridEh3->currentValue(S("zt")).toBool();
        on->setChecked(enabled);
        off->setChecked(!enabled);
        menu2->popup(DBGridEh3->view()->viewport()->mapToGlobal(p));
    });
    Label5 = new QLabel(p2);
    Label5->setObjectName(S("Label5"));
    Label6 = new QLabel(p2);
    Label6->setObjectName(S("Label6"));
    DBGridEh4 = new DataGrid(p2);
    DBGridEh4->setObjectName(S("DBGridEh4"));
    GridColumn zs = col("zssl", "赠送数量", 70, "0.###");
    zs.footer = GridColumn::Footer::Sum;
    DBGridEh4->setColumns({first("P_ID", "商品编号", 90), counted("P_Name", "商品名称", 150), col("P_Unit", "单位", 40),
                           col("P_RetailPrice", "零售价", 70, "0.00"), zs, col("bz", "备注", 150)});
    auto* posNote = new QLabel(S("该功能只针对前台POS端"), p2);
    posNote->setStyleSheet(S("color: blue"));
    auto* l2 = new QVBoxLayout(p2);
    l2->addLayout(controlRow({new QLabel(S("查询日期："), p2), DateTimePicker1, new QLabel(S("至"), p2), DateTimePicker2,
                       new QLabel(S("商品编号或名称："), p2), AdvEdit2, CheckBox1, find2, more2}));
    l2->addLayout(controlRow({addB, editB, delB, exp2, print2, quit2, posNote}));
    l2->addWidget(DBGridEh3, 2);
    l2->addLayout(controlRow({new QLabel(S("该商品赠送明细"), p2), new QLabel(S("商品名称："), p2), Label5, new QLabel(S("赠送方式："), p2),
                       Label6}));
    l2->addWidget(DBGridEh4, 1);
    PageControl1->addTab(p2, S("买一送一设置"));

    // Page 3: the change log.
    auto* p3 = new QWidget(PageControl1);
    AdvEdit3 = makeEdit(p3, "AdvEdit3");
    AdvEdit3->setMaxLength(50);
    DateTimePicker3 = makeDateBox(p3, "DateTimePicker3");
    DateTimePicker4 = makeDateBox(p3, "DateTimePicker4");
    auto* find3 = makeButton(p3, "BitBtn2", S("查询"));
    auto* more3 = moreButton(p3, "SpeedButton21", DateTimePicker3, DateTimePicker4, [this] { logQuery(); });
    auto* exp3 = makeButton(p3, "SpeedButton10", S("导出"));
    auto* print3 = makeButton(p3, "SpeedButton12", S("打印"));
    auto* quit3 = makeButton(p3, "SpeedButton14", S("退出"));
    DBGridEh5 = new DataGrid(p3);
    DBGridEh5->setObjectName(S("DBGridEh5"));
    DBGridEh5->setTitle(S("商品促销记录表"));
    DBGridEh5->setColumns({first("rq", "调价日期", 130), counted("P_ID", "商品编号", 90), col("P_Name", "商品名称", 150),
                           col("u_name", "操作员", 60), col("bz", "备注", 420)});
    connect(find3, &QPushButton::clicked, this, &TF_cxfa::logQuery);
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_cxfa::logQuery);
    connect(quit3, &QPushButton::clicked, this, &QWidget::close);
    connect(exp3, &QPushButton::clicked, this, [this] {
        if (exportGrid(*DBGridEh5, this)) messages().info(S("导出完成！"));
    });
    connect(print3, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = S("商品促销记录表");
        GridPrinter::preview(*DBGridEh5, o, this);
    });
    auto* l3 = new QVBoxLayout(p3);
    l3->addLayout(controlRow({new QLabel(S("查询日期："), p3), DateTimePicker3, new QLabel(S("至"), p3), DateTimePicker4,
                       new QLabel(S("商品编号或名称："), p3), AdvEdit3, find3, more3, exp3, print3, quit3}));
    l3->addWidget(DBGridEh5, 1);
    PageControl1->addTab(p3, S("促销查询"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    DBGridEh2->keepLayout(S("F_cxfa"));
    DBGridEh3->keepLayout(S("F_cxfa"));
    DBGridEh5->keepLayout(S("F_cxfa"));
    resize(1000, 620);
    // The goods and the schemes are read when the screen opens. The log stays empty until the user
    // queries it, by button, Enter or a period shortcut.
    goodsQuery();
    schemeQuery();
    // The page comes from the open request, so it is clamped to the three tabs: 5 would open the
    // last one.
    PageControl1->setCurrentIndex(std::clamp(page, 0, 2));
}

void TF_cxfa::applyCategory()
{
    QTreeWidgetItem* it = RzTreeView1->currentItem();
    if (!it) return;
    const QString code = it->data(0, Qt::UserRole).toString();
    const CategoryNode* node = goodsCategoryTree().find(code);
    // The root and a code missing from the tree give a null string in place of a category list.
    // The test for node comes before its use, so a missing code is not dereferenced.
    categoryList_ = code == QLatin1String(CategoryTreeDb::kRootCode) || !node ? QString() : Goods::categoryList(*node);
    AdvEditBtn1->setText(it->text(0));
    Panel1->hide();
    goodsQuery();
    AdvEdit1->setFocus();
}

// Combines the category from applyCategory with the typed text and makes the first hit current.
// Callers that want to stay on their goods have to look the row up again afterwards, as
// priceChange does.
void TF_cxfa::goodsQuery()
{
    WaitCursor wait;
    DBGridEh2->setResultSet(Promotions::goods(db_, categoryList_, AdvEdit1->text()));
    if (DBGridEh2->rowCount()) DBGridEh2->setCurrent(0);
    // Called directly so that an empty result clears the preview too, when there is no row to make
    // current.
    preview();
}

// Rebuilds the table that shows, for the current goods, the final rate and price of each kind of
// customer. It empties the table first, so without a current row nothing of the previous goods
// remains.
void TF_cxfa::preview()
{
    Preview->setRowCount(0);
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    const auto rows = Promotions::preview(db_, DBGridEh2->currentValue(S("P_ID")).toString());
    for (const auto& p : rows) {
        const int n = Preview->rowCount();
        Preview->insertRow(n);
        const QString cells[] = {p.kind,         p.name,          p.retail.format(2),     p.member.format(2),    p.dzl.format(3),
                                 p.gradeDzl,     p.mode,          p.goodsGradeDzl,         p.sptj ? S("是") : S("否"),
                                 p.tjje.format(2), p.hytjje.format(2), p.final.rate.format(3), p.final.price.format(2)};
        for (int c = 0; c < 13; ++c) Preview->setItem(n, c, new QTableWidgetItem(cells[c]));
    }
}

// Two or more selected rows go to the bulk dialog, otherwise the current row goes to the dialog
// for one goods. Both ways end in the search box, ready for the next goods.
void TF_cxfa::priceChange()
{
    if (DBGridEh2->rowCount() == 0) return;
    QList<int> rows;
    for (const QModelIndex& i : DBGridEh2->view()->selectionModel()->selectedRows()) rows << i.row();
    // selectedRows() gives no promise about its order; sorting passes the goods on in the order of
    // the grid.
    std::sort(rows.begin(), rows.end());
    // Remembered before the dialog, because goodsQuery() replaces the rows and moves to the first
    // one.
    const QString current = DBGridEh2->currentValue(S("P_ID")).toString();
    if (rows.size() >= 2) {
        TF_pltj dlg(int(rows.size()), this);
        if (dlg.exec() == QDialog::Accepted) {
            QStringList ids;
            // The row numbers are good for the present result alone, so they are turned into codes
            // before goodsQuery() below reloads the grid.
            for (int r : rows) ids << DBGridEh2->model()->value(r, S("P_ID")).toString();
            Promotions::PostResult res;
            {
                WaitCursor wait;
                res = Promotions::saveBulk(db_, ids, dlg.input(), session().UseName, session().ChainID, QDateTime::currentDateTime());
            }
            told(res);
            // Reads the grid again even if the save failed, so it shows what the database holds.
            goodsQuery();
        }
    } else {
        TF_selectcxsp dlg(db_, this);
        // Without a current row the first one is taken; the check at the top guarantees that it
        // exists.
        dlg.fill(*DBGridEh2, DBGridEh2->currentRow() < 0 ? 0 : DBGridEh2->currentRow());
        if (dlg.exec() == QDialog::Accepted) {
            goodsQuery();
            const int r = DBGridEh2->model()->findRow(S("P_ID"), Value(current));
            // The goods may have dropped out of the result, for which findRow gives a negative
            // number; the first row then stays current.
            if (r >= 0) DBGridEh2->setCurrent(r);
        }
    }
    AdvEdit1->setFocus();
}

void TF_cxfa::schemeQuery()
{
    DBGridEh3->setResultSet(Promotions::schemes(db_, AdvEdit2->text(), CheckBox1->isChecked()));
    if (DBGridEh3->rowCount()) DBGridEh3->setCurrent(0);
    // Needed for the empty result, where no row becomes current and the gifts of the previous
    // scheme would remain.
    gifts();
}

// Shows name, gift mode and gifts of the current scheme. Without one it clears both labels and
// sets an empty result, so the lower grid cannot show gifts that belong to no visible scheme.
void TF_cxfa::gifts()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0) {
        Label5->clear();
        Label6->clear();
        DBGridEh4->setResultSet(ResultSet());
        return;
    }
    Label5->setText(DBGridEh3->currentValue(S("P_Name")).toString());
    Label6->setText(DBGridEh3->currentValue(S("zsfs")).toString());
    DBGridEh4->setResultSet(Promotions::gifts(db_, DBGridEh3->currentValue(S("id")).toString()));
}

void TF_cxfa::addScheme()
{
    TF_cxfa_set dlg(db_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    schemeQuery();
    // The new scheme's id is not asked for here; the last row of the new result is made current
    // instead.
    if (DBGridEh3->rowCount()) DBGridEh3->setCurrent(DBGridEh3->rowCount() - 1);
}

void TF_cxfa::editScheme()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0) return;
    const QString id = DBGridEh3->currentValue(S("id")).toString();
    TF_cxfa_set dlg(db_, this);
    // Has to come between construction and exec(), since it fills the empty dialog.
    dlg.loadScheme(id);
    if (dlg.exec() != QDialog::Accepted) return;
    schemeQuery();
    // Finds the edited scheme by its id, because its row number may differ after the query. If it
    // is no longer listed, the first row stays current.
    const int r = DBGridEh3->model()->findRow(S("id"), Value(id));
    if (r >= 0) DBGridEh3->setCurrent(r);
}

void TF_cxfa::deleteScheme()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该设置"))) return;
    // A refusal or an error is reported by told(); the list is read again in either case.
    told(Promotions::deleteScheme(db_, DBGridEh3->currentValue(S("id")).toString(), session().UseName));
    schemeQuery();
}

// Switches the current scheme and then returns to it by id. A scheme just disabled may be missing
// from the new list when CheckBox1 does not ask for disabled ones; then the first row stays
// current.
void TF_cxfa::enableScheme(bool on)
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0) return;
    const QString id = DBGridEh3->currentValue(S("id")).toString();
    told(Promotions::setEnabled(db_, id, on, session().UseName));
    schemeQuery();
    const int r = DBGridEh3->model()->findRow(S("id"), Value(id));
    if (r >= 0) DBGridEh3->setCurrent(r);
}

// Runs on request with both dates of the page and the typed text; the log has no detail grid that
// would need refreshing afterwards.
void TF_cxfa::logQuery()
{
    WaitCursor wait;
    DBGridEh5->setResultSet(Promotions::changeLog(db_, DateTimePicker3->date(), DateTimePicker4->date(), AdvEdit3->text()));
}
