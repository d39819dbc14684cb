/*
 * Shows takings by day or month in a two-tab report, texts a chosen row's figures to the owner's
 * phones, and reports the takings of one shift. In the report, a query fills the tab's stored rows
 * and its grid; the detail panel, the text message and the panel print then go from the grid's
 * current row back to the stored row by its key. Both tabs run through the same methods, told
 * apart by index 0 (daily) or 1 (monthly), and share one list of phone numbers. The shift dialog
 * keeps the data of its last successful query for both preview and print, so a query has to come
 * before a print.
 */
#include "TakingsScreens.h"

#include "MoneyWidgets.h"

#include "kit/ui/ColumnChooser.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/Popedom.h"
#include "money/TakingsPrints.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace MoneyUi;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// A money column shown to two decimals, with the sum of its values in the grid's footer.
GridColumn sumColumn(const char* field, const char* title, int width)
{
    GridColumn c = GridColumn::of(field, title, width, "0.00");
    c.footer = GridColumn::Footer::Sum;
    return c;
}

// Turns the stored rows into what the grid displays. The field names here have to match those
// given to setColumns in makeTab, and "rq" carries the row's key, by which currentRow finds the
// row again.
ResultSet gridRows(const std::vector<Takings::Row>& rows)
{
    ResultSet rs({Column::of("rq"), Column::of("rk_je", true), Column::of("ck_je", true), Column::of("xs_je", true),
                  Column::of("xs_cb", true), Column::of("qk_je", true), Column::of("jfje", true), Column::of("lr_je", true),
                  Column::of("yyzz", true)});
    // The values go in by position, so their order must follow the column list above. Some are
    // stored members and others are worked out by the row's methods at this moment; the result set
    // is a snapshot and has to be rebuilt when the rows change.
    for (const Takings::Row& r : rows) rs.addRow({r.key, r.rk(), r.ck(), r.xs(), r.cb, r.qk, r.hyjf, r.lr(), r.yyzz()});
    return rs;
}

// One character a line.
QString vertical(const QString& s)
{
    // The label is made to read downwards by line breaks: "库存情况" becomes four lines of one
    // character.
    QStringList chars;
    for (const QChar c : s) chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

}  // namespace

// ---------------------------------------------------------------------------

TF_yybb_sms::TF_yybb_sms(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_yybb_sms"));
    setWindowTitle(S("发送短信"));
    auto* g1 = new QGroupBox(S("发送短信内容"), this);
    auto* g2 = new QGroupBox(S("发送手机号"), this);
    Memo1 = new QPlainTextEdit(g1);
    Memo1->setObjectName(S("Memo1"));
    // The message can be read but not edited here; the numbers below stay editable for this one
    // sending.
    Memo1->setReadOnly(true);
    Memo2 = new QPlainTextEdit(g2);
    Memo2->setObjectName(S("Memo2"));
    (new QVBoxLayout(g1))->addWidget(Memo1);
    (new QVBoxLayout(g2))->addWidget(Memo2);
    Button1 = makeButton(this, "Button1", S("发送"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(g1, 2);
    lay->addWidget(g2, 1);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TF_yybb_sms::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 340);
}

// Sends both texts as they stand in the dialog, under the signed-in user's name and the current
// time. The outcome comes back as a text to show, and the dialog closes whatever that text says.
void TF_yybb_sms::Button1Click()
{
    QString result;
    {
        // The inner block ends the wait cursor before the message box opens, so the user does not
        // answer it under an hourglass.
        WaitCursor wait;
        result = Takings::sendOwnerSms(db_, Memo1->toPlainText(), Memo2->toPlainText(), session().UseName, QDateTime::currentDateTime());
    }
    messages().info(result);
    accept();
}

// ---------------------------------------------------------------------------

TF_yybb::TF_yybb(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_yybb"));
    setWindowTitle(S("营业报表"));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(toolBar(this, {{"SpeedButton10", "导出", Qt::Key_F2, "F2", [this] { SpeedButton10Click(); }},
                                  {"SpeedButton12", "打印", Qt::Key_F3, "F3", [this] { SpeedButton12Click(); }},
                                  {"SpeedButton11", "退出", Qt::Key_Escape, "Esc", [this] { close(); }}}));
    (new KeyPreview(this))->bind(Qt::Key_F4, [this] { fillDetail(PageControl1->currentIndex()); });
    auto* note = new QLabel(S("说明：本报表只统计营业数据和营业产生的利润。不包括商品调价差异、退货差价、\r\n其它收入、费用支出这些数据。如果需要更精确的数据，请到“钱流管理”-->\r\n“经营情况表”中查询。"),
                            this);
    note->setObjectName(S("Label1"));
    note->setStyleSheet(S("color: #b00000"));
    lay->addWidget(note);

    // The phone panel, hidden at start.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(S("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setFixedHeight(70);
    SpeedButton6 = makeButton(Panel3, "SpeedButton6", S("保存"));
    SpeedButton7 = makeButton(Panel3, "SpeedButton7", S("取消"));
    auto* pl = new QHBoxLayout(Panel3);
    pl->addWidget(new QLabel(S("可以设置多个电话，一行一个号码"), Panel3));
    pl->addWidget(Memo1, 1);
    pl->addWidget(SpeedButton6);
    pl->addWidget(SpeedButton7);
    Panel3->hide();
    Memo1->setPlainText(textOrSaid([&] { return Takings::ownerPhones(db_); }));
    // The panel is hidden first, then the numbers are stored. A failure to store is reported,
    // while the typed text stays in Memo1, which is what sendSms reads.
    connect(SpeedButton6, &QPushButton::clicked, this, [this] {
        Panel3->hide();
        try {
            Takings::setOwnerPhones(db_, Memo1->toPlainText());
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
        }
    });
    connect(SpeedButton7, &QPushButton::clicked, Panel3, &QWidget::hide);
    lay->addWidget(Panel3);

    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(makeTab(0), S("营业日报表"));
    PageControl1->addTab(makeTab(1), S("营业月报表"));
    lay->addWidget(PageControl1, 1);
    lay->addWidget(statusLine(this, "  F2-导出 F3-打印 Esc-退出"));
    resize(1200, 640);
}

// Builds one tab and fills tabs[t] with its widgets, which the other methods reach by the same
// index. The tabs differ in object names, date format, shortcuts and captions; the layout and the
// connections are common to both.
QWidget* TF_yybb::makeTab(int t)
{
    Tab& tab = tabs[t];
    const bool monthly = t == 1;
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    tab.from = datePicker(page, monthly ? "DateTimePicker3" : "DateTimePicker1");
    tab.to = datePicker(page, monthly ? "DateTimePicker4" : "DateTimePicker2");
    if (monthly) {
        // Only the year and month are shown, but the pickers still hold a full date, which
        // runQuery passes on to Takings::months.
        tab.from->setDisplayFormat(S("yyyy-MM"));
        tab.to->setDisplayFormat(S("yyyy-MM"));
    }
    bar->addWidget(new QLabel(monthly ? S("查询月份：") : S("查询日期："), page));
    bar->addWidget(tab.from);
    bar->addWidget(new QLabel(S("至"), page));
    bar->addWidget(tab.to);
    QPushButton* more = makeButton(page, monthly ? "SpeedButton3" : "SpeedButton1", S("..."));
    more->setToolTip(S("更多查询"));
    more->setFixedWidth(28);
    auto* menu = new QMenu(page);
    // These captions double as commands: applyShortcut compares them as text, so a caption changed
    // here must be changed there too.
    const QStringList shortcuts = monthly ? QStringList{S("本月"), S("上月"), S("本年")}
                                          : QStringList{S("今天"), S("昨天"), S("本周"), S("本月"), S("本年")};
    for (const QString& c : shortcuts) menu->addAction(c, this, [this, t, c] { applyShortcut(t, c); });
    // The position is worked out at the click, not when the tab is built, because the window may
    // have moved since; the menu opens just under the button.
    connect(more, &QPushButton::clicked, this, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    bar->addWidget(more);
    bar->addWidget(new QLabel(S("仓库名称："), page));
    tab.warehouse = choice(page, monthly ? "ComboBox2" : "ComboBox1");
    // This entry must stay first: runQuery takes index 0, or no selection, as no limit on the
    // warehouse.
    tab.warehouse->addItem(S("所有仓库"));
    tab.warehouse->addItems(session().UseWareList);
    tab.warehouse->setCurrentIndex(0);
    bar->addWidget(tab.warehouse);
    tab.query = makeButton(page, monthly ? "BitBtn1" : "BitBtn3", S("查询"));
    tab.sms = makeButton(page, monthly ? "Label13" : "Label10", S("给老板发短信"));
    tab.sms->setFlat(true);
    tab.sms->setStyleSheet(S("color: #0040c0; text-decoration: underline"));
    tab.phone = makeButton(page, monthly ? "SpeedButton9" : "SpeedButton5", S("设置电话"));
    bar->addWidget(tab.query);
    bar->addWidget(tab.sms);
    bar->addWidget(tab.phone);
    bar->addStretch();
    v->addLayout(bar);

    auto* split = new QSplitter(page);
    auto* left = new QGroupBox(S("营业数据汇总"), split);
    tab.grid = new DataGrid(left);
    tab.grid->setObjectName(monthly ? S("DBGridEh2") : S("DBGridEh1"));
    tab.grid->setColumns({GridColumn::of("rq", monthly ? "月份" : "日期", 82), sumColumn("rk_je", "入库金额", 75),
                          sumColumn("ck_je", "出库金额", 75), sumColumn("xs_je", "销售金额", 75), sumColumn("xs_cb", "销售成本", 75),
                          sumColumn("qk_je", "销售欠款", 75), sumColumn("jfje", "会员交费", 75),
                          sumColumn("lr_je", monthly ? "当月利润" : "当日利润", 75), sumColumn("yyzz", monthly ? "当月营业额" : "当日营业额", 80)});
    tab.grid->setFilterRowVisible(true);
    tab.grid->keepLayout(S("F_yybb"));
    tab.grid->setTitle(monthly ? S("营业月报表") : S("营业日报表"));
    // The lambdas capture the index and look up tabs[t] when they run, so they need no pointer to
    // a local of this method.
    gridAction(this, tab.grid, "设置显示列", [this, t] { SeTtitle(*tabs[t].grid, CheckPopedom(Rights::Other, 9)); });
    gridAction(this, tab.grid, "导    出", [this] { SpeedButton10Click(); });
    gridAction(this, tab.grid, "打    印", [this] { SpeedButton12Click(); });
    gridAction(this, tab.grid, "查看明细", [this, t] { fillDetail(t); });
    (new QVBoxLayout(left))->addWidget(tab.grid);

    // The detail panel: three framed groups with their side captions.
    auto* right = new QGroupBox(S("营业数据明细"), split);
    auto* rv = new QVBoxLayout(right);
    auto* head = new QGridLayout;
    tab.date = new QLabel(right);
    tab.ware = new QLabel(right);
    head->addWidget(new QLabel(S("查询日期："), right), 0, 0);
    head->addWidget(tab.date, 0, 1);
    head->addWidget(new QLabel(S("仓库名称："), right), 1, 0);
    head->addWidget(tab.ware, 1, 1);
    rv->addLayout(head);
    // A default row is used just to learn the groups and captions, so the panel can be laid out
    // before anything is queried. The amounts are put in later by fillDetail.
    const auto figures = TakingsPrints::panelFigures(Takings::Row{}, monthly);
    const QStringList formulas = TakingsPrints::panelFormulas(monthly);
    QString group;
    QGridLayout* grid = nullptr;
    int row = 0, formula = 0;
    // Figures of one group must follow each other, as a change of group name closes one frame and
    // opens the next. With groups A, A, B, the A figures take rows 0 and 1; at B the formula of A
    // goes into row 2 of A's frame, then B starts at row 0 of a new one.
    for (const auto& f : figures) {
        if (f.group != group) {
            // At this point `group` and `grid` still belong to the group just finished, so its
            // formula lands in the right frame. On the first figure `grid` is null and nothing is
            // written.
            if (grid && formula < formulas.size() && group == S("库存情况")) {
                // The stock group carries two formula lines.
                grid->addWidget(new QLabel(formulas[formula++], right), row++, 1, 1, 2);
                grid->addWidget(new QLabel(formulas[formula++], right), row++, 1, 1, 2);
            } else if (grid && formula < formulas.size()) {
                grid->addWidget(new QLabel(formulas[formula++], right), row++, 1, 1, 2);
            }
            group = f.group;
            auto* frame = new QFrame(right);
            frame->setFrameShape(QFrame::Box);
            grid = new QGridLayout(frame);
            grid->setVerticalSpacing(1);
            auto* side = new QLabel(vertical(group), frame);
            side->setAlignment(Qt::AlignCenter);
            // The side caption spans 20 rows of column 0, so it stands beside the figures and
            // formulas however many the group has, up to that number.
            grid->addWidget(side, 0, 0, 20, 1);
            row = 0;
            rv->addWidget(frame);
        }
        auto* value = new QLabel(S("0.00"), right);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        // The map holds one label for a caption, so captions have to be unique across the groups
        // of a tab; fillDetail finds the labels by the same text.
        tab.values[f.caption] = value;
        grid->addWidget(new QLabel(f.caption, right), row, 1);
        grid->addWidget(value, row++, 2);
    }
    // No change of group follows the last figure, so the last group's formula is added after the
    // loop.
    if (grid && formula < formulas.size()) grid->addWidget(new QLabel(formulas[formula], right), row, 1, 1, 2);
    tab.print = makeButton(right, monthly ? "Button2" : "Button1", S("打印"));
    rv->addWidget(tab.print, 0, Qt::AlignRight);
    rv->addStretch();
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setSizes({760, 420});
    v->addWidget(split, 1);

    connect(tab.query, &QPushButton::clicked, this, [this, t] { runQuery(t); });
    // `activated` comes from a choice by the user, not from setCurrentIndex, so selecting the
    // first entry above starts no query.
    connect(tab.warehouse, &QComboBox::activated, this, [this, t] { runQuery(t); });
    connect(tab.sms, &QPushButton::clicked, this, [this, t] { sendSms(t); });
    connect(tab.phone, &QPushButton::clicked, this, [this] {
        Panel3->show();
        Memo1->setFocus();
    });
    connect(tab.print, &QPushButton::clicked, this, [this, t] { printPanel(t); });
    connect(tab.grid->view(), &QAbstractItemView::clicked, this, [this, t] { fillDetail(t); });
    return page;
}

// Sets the tab's two pickers from a shortcut and queries at once. The monthly tab works out its
// own dates; the daily tab leaves them to applyPeriod, which gets the query as a callback.
void TF_yybb::applyShortcut(int t, const QString& caption)
{
    Tab& tab = tabs[t];
    const QDate today = periodToday();
    if (t == 1) {
        if (caption == S("上月")) {
            // addMonths keeps to the days a month has: 31 March less one month gives the last day
            // of February, so the month is right even at a month's end.
            tab.from->setDate(today.addMonths(-1));
            tab.to->setDate(today.addMonths(-1));
        } else {
            // "本年" runs from 1 January to today. "本月" falls to the other branch and sets both
            // pickers to today, which is one and the same month.
            tab.from->setDate(caption == S("本年") ? QDate(today.year(), 1, 1) : today);
            tab.to->setDate(today);
        }
        runQuery(t);
        return;
    }
    applyPeriod(caption, tab.from, tab.to, [this, t] { runQuery(t); });
}

// Reads the tab's period and warehouse and replaces its rows. Pointers got from currentRow point
// into these rows and must not be kept across a call.
void TF_yybb::runQuery(int t)
{
    Tab& tab = tabs[t];
    const QString ware = tab.warehouse->currentIndex() <= 0 ? QString() : tab.warehouse->currentText();
    WaitCursor wait;
    tab.rows.clear();
    // The grid is emptied before the read, so after a failed query it shows no rows from the
    // previous period beside the new dates.
    tab.grid->setResultSet(gridRows(tab.rows));
    try {
        const Takings::Scope s = t == 0 ? Takings::days(tab.from->date(), tab.to->date(), ware)
                                        : Takings::months(tab.from->date(), tab.to->date(), ware);
        tab.rows = Takings::takings(db_, s);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    tab.grid->setResultSet(gridRows(tab.rows));
}

namespace {

// Finds the stored row behind the grid's current line, or null if there is none. It goes by key,
// not by line number, because the grid has a filter row and its lines need not match the positions
// in tab.rows.
const Takings::Row* currentRow(const TF_yybb::Tab& tab)
{
    if (tab.grid->rowCount() == 0 || tab.grid->currentRow() < 0) return nullptr;
    const QString key = tab.grid->currentValue(QStringLiteral("rq")).toString();
    for (const Takings::Row& r : tab.rows)
        if (r.key == key) return &r;
    return nullptr;
}

}  // namespace

// Without a current row the panel is left as it is.
void TF_yybb::fillDetail(int t)
{
    Tab& tab = tabs[t];
    const Takings::Row* r = currentRow(tab);
    if (!r) return;
    tab.date->setText(r->key);
    tab.ware->setText(tab.warehouse->currentText());
    // The monthly flag must be the one makeTab used: a caption missing from the map would give a
    // null label here.
    for (const auto& f : TakingsPrints::panelFigures(*r, t == 1)) tab.values[f.caption]->setText(f.amount.format(2));
}

// Opens the message dialog for the current row, after checking that there is a number to send to
// and a row to send.
void TF_yybb::sendSms(int t)
{
    Tab& tab = tabs[t];
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        messages().info(S("请先输入发送手机号！"));
        // The phone panel is opened so that the missing number can be typed straight away; the
        // user then has to start the sending again.
        Panel3->show();
        return;
    }
    if (tab.grid->rowCount() == 0) {
        messages().info(S("请选择要发送短信的记录！"));
        return;
    }
    // With rows but none chosen, the first is taken instead of refusing.
    if (tab.grid->currentRow() < 0) tab.grid->setCurrent(0);
    const Takings::Row* r = currentRow(tab);
    if (!r) return;
    TF_yybb_sms dlg(db_, this);
    dlg.Memo1->setPlainText(Takings::smsText(*r, t == 1));
    // The dialog gets a copy, so numbers changed there count for this message and do not alter the
    // owner's list.
    dlg.Memo2->setPlainText(Memo1->toPlainText());
    dlg.exec();
}

// Works on the tab in front, since the toolbar is shared by both. Without the right, or with an
// empty grid, nothing is exported.
void TF_yybb::SpeedButton10Click()
{
    if (!CheckPopedom(Rights::Other, 7)) return;
    Tab& tab = tabs[PageControl1->currentIndex()];
    if (tab.grid->rowCount() > 0) exportGrid(*tab.grid, this);
}

// Needs the same right as the export. The subtitle takes the warehouse box as it stands now, not
// as it stood at the last query.
void TF_yybb::SpeedButton12Click()
{
    if (!CheckPopedom(Rights::Other, 7)) return;
    const int t = PageControl1->currentIndex();
    GridPrintOptions o;
    o.title = t == 0 ? S("营业日报表") : S("营业月报表");
    o.subtitle = S("仓库名称：") + tabs[t].warehouse->currentText();
    GridPrinter::preview(*tabs[t].grid, o, this);
}

// With no current row a default row is passed, so the panel can still be printed.
ReportData TF_yybb::panelData(int t) const
{
    ReportData d;
    const Takings::Row* r = currentRow(tabs[t]);
    TakingsPrints::panelData(d, r ? *r : Takings::Row{}, tabs[t].warehouse->currentText());
    return d;
}

void TF_yybb::printPanel(int t)
{
    ReportHost host(window());
    // The template and the data must be for the same tab, and both are set before the report is
    // shown.
    host.reportTemplate() = TakingsPrints::panelTemplate(t == 1);
    host.data() = panelData(t);
    host.ShowReport();
}

// ---------------------------------------------------------------------------

namespace {

// Holds the login function in a local static, made at first use, so setShiftLogin can be called at
// any time, even before other globals are ready.
ShiftLogin& shiftLogin()
{
    static ShiftLogin l;
    return l;
}

}  // namespace

void setShiftLogin(ShiftLogin login) { shiftLogin() = std::move(login); }

TF_jb::TF_jb(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_jb"));
    setWindowTitle(S("当班营业数据"));
    lay_ = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Both pickers start at the present moment, so the user has to set the beginning of the shift
    // back before querying.
    AdvDateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    AdvDateTimePicker2 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    for (QDateTimeEdit* d : {AdvDateTimePicker1, AdvDateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd HH:mm:ss"));
        d->setCalendarPopup(true);
    }
    AdvDateTimePicker1->setObjectName(S("AdvDateTimePicker1"));
    AdvDateTimePicker2->setObjectName(S("AdvDateTimePicker2"));
    AdvComboBox2 = choice(this, "AdvComboBox2");
    AdvComboBox2->addItem(S("所有操作员"));
    try {
        // If the operators can't be read, the error is shown and the dialog still opens, with the
        // "所有操作员" entry alone.
        const ResultSet users = db_.select(S("select U_Name from Users"));
        for (int i = 0; i < users.rowCount(); ++i) AdvComboBox2->addItem(users.at(i, 0).toString());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
    }
    AdvComboBox2->setCurrentIndex(0);
    Button1 = makeButton(this, "Button1", S("查询"));
    Button2 = makeButton(this, "Button2", S("打印"));
    Button3 = makeButton(this, "Button3", S("开始交班"));
    Button4 = makeButton(this, "Button4", S("退出"));
    bar->addWidget(new QLabel(S("当班时间："), this));
    bar->addWidget(AdvDateTimePicker1);
    bar->addWidget(new QLabel(S("至"), this));
    bar->addWidget(AdvDateTimePicker2);
    bar->addWidget(new QLabel(S("当班操作员："), this));
    bar->addWidget(AdvComboBox2);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) bar->addWidget(b);
    bar->addStretch();
    lay_->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, &TF_jb::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_jb::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TF_jb::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 680);
}

TF_jb::~TF_jb() = default;

// Reads the shift's takings for the period and operator and shows them as a report inside the
// dialog. Index 0 of the operator box gives an empty name, for all operators.
void TF_jb::Button1Click()
{
    WaitCursor wait;
    const QString op = AdvComboBox2->currentIndex() <= 0 ? QString() : AdvComboBox2->currentText();
    const QDateTime from = AdvDateTimePicker1->dateTime(), to = AdvDateTimePicker2->dateTime();
    std::vector<Takings::Row> rows;
    try {
        rows = Takings::takings(db_, Takings::shift(from, to, op));
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    // The data is replaced only after the read has succeeded, so a failed query leaves the former
    // preview and its data in place for printing.
    data_.clear();
    TakingsPrints::shiftData(data_, rows.at(0), from, to, AdvComboBox2->currentText());
    // Deleting the widget also takes it out of the layout, so repeated queries don't stack
    // previews. Before the first query the pointer is null and the delete does nothing.
    delete preview_;
    preview_ = new TF_ReportPreview(TakingsPrints::shiftTemplate(), data_, this);
    // Plain widget flags make the preview a part of this dialog instead of a window of its own.
    // Changing the flags can hide a widget, hence the show() at the end.
    preview_->setWindowFlags(Qt::Widget);
    preview_->btnClose->hide();  // the dialog has its own "退出"
    lay_->addWidget(preview_, 1);
    preview_->show();
}

// Prints the data of the last successful query; dates or an operator changed since then have no
// effect until the next query.
void TF_jb::Button2Click()
{
    ReportHost host(window());
    host.reportTemplate() = TakingsPrints::shiftTemplate();
    host.data() = data_;
    host.PrintReport(false);
}

// Hands over to another operator through the function given to setShiftLogin; until one is set,
// the button does nothing.
void TF_jb::Button3Click()
{
    if (!shiftLogin()) return;
    bool changed = false;
    {
        WaitCursor wait;
        changed = shiftLogin()(this);
    }
    // The dialog closes only after a login that succeeded. If it was given up, the shift's figures
    // stay on screen.
    if (changed) accept();
}
