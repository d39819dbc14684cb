/*
 * Builds and registers two customer screens on the shared report frame. The first loads the whole
 * customer list once and narrows it in memory by last purchase, total spending or debt. The second
 * queries customer documents on every run and opens the print of the selected one. Each
 * constructor lays out its filters and grid, then hands the frame a target and a query callback,
 * through which runQuery does the work. Combo box positions are passed on as numbers, so the order
 * of their entries is part of the logic.
 */
#include "CustomerTrackingScreens.h"

#include "analyses/SalesAnalyses.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "members/ui/SmsScreens.h"
#include "reports/ui/DocumentPrints.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>

using namespace analysis;
using namespace SalesAnalyses;

namespace {

// The validator allows two decimals and belongs to the edit. While the text is not acceptable, for
// example empty, Qt does not emit returnPressed, so Enter does not start a query.
QLineEdit* amountEdit(QWidget* parent, const char* name)
{
    auto* e = makeEdit(parent, name);
    e->setText(QStringLiteral("0.00"));
    e->setValidator(new QDoubleValidator(-1e12, 1e12, 2, e));
    e->setMaximumWidth(100);
    return e;
}

// The entries go unchanged into Tracking::compare, so their texts must stay exactly the operators
// that trackingFilter knows.
QComboBox* compareList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")});
    return c;
}

}  // namespace

TF_s_khxsfx::TF_s_khxsfx(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_khxsfx", QStringLiteral("客户销售跟踪分析"), [] {
          // The parts are built in a lambda because the base constructor needs them finished
          // before this constructor's body runs. Dates, text and partner are off, since the
          // condition pages below take their place.
          ReportFrame::Parts p;
          p.dates = false;
          p.text = false;
          p.partner = false;
          return p;
      }(), parent)
{
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The order is used twice: as the page index of the stacked widget and as the Tracking::Kind
    // value in query. Moving an entry means moving its page and enum value too.
    AdvComboBox1->addItems({QStringLiteral("消费时间跟踪"), QStringLiteral("消费金额跟踪"), QStringLiteral("客户欠款跟踪")});
    frame_->addFilter(new QLabel(QStringLiteral("查询条件："), this));
    frame_->addFilter(AdvComboBox1);
    pages = new QStackedWidget(this);
    // 消费时间跟踪
    auto* p1 = new QWidget(pages);
    auto* l1 = new QHBoxLayout(p1);
    l1->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("显示最后一次消费后"), p1);
    Edit1 = makeEdit(p1, "Edit1");
    Edit1->setText(QStringLiteral("0"));
    // Whole days from 0 to 100000; a minus sign cannot be typed.
    Edit1->setValidator(new QIntValidator(0, 100000, Edit1));
    Edit1->setMaximumWidth(60);
    RadioButton2 = new QRadioButton(QStringLiteral("从未消费过的客户"), p1);
    auto* g1 = new QButtonGroup(p1);
    g1->addButton(RadioButton1);
    g1->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    l1->addWidget(RadioButton1);
    l1->addWidget(Edit1);
    l1->addWidget(new QLabel(QStringLiteral("天内未再消费的客户"), p1));
    l1->addSpacing(16);
    l1->addWidget(RadioButton2);
    l1->addStretch();
    pages->addWidget(p1);
    // 消费金额跟踪
    auto* p2 = new QWidget(pages);
    auto* l2 = new QHBoxLayout(p2);
    l2->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = compareList(p2, "ComboBox1");
    Edit2 = amountEdit(p2, "Edit2");
    l2->addWidget(new QLabel(QStringLiteral("累计消费金额"), p2));
    l2->addWidget(ComboBox1);
    l2->addWidget(Edit2);
    l2->addWidget(new QLabel(QStringLiteral(" 元的客户"), p2));
    l2->addStretch();
    pages->addWidget(p2);
    // 客户欠款跟踪
    auto* p3 = new QWidget(pages);
    auto* l3 = new QHBoxLayout(p3);
    l3->setContentsMargins(0, 0, 0, 0);
    RadioButton3 = new QRadioButton(QStringLiteral("累计欠款金额"), p3);
    ComboBox2 = compareList(p3, "ComboBox2");
    Edit3 = amountEdit(p3, "Edit3");
    RadioButton4 = new QRadioButton(QStringLiteral("无欠款的客户"), p3);
    auto* g3 = new QButtonGroup(p3);
    g3->addButton(RadioButton3);
    g3->addButton(RadioButton4);
    RadioButton3->setChecked(true);
    l3->addWidget(RadioButton3);
    l3->addWidget(ComboBox2);
    l3->addWidget(Edit3);
    l3->addWidget(new QLabel(QStringLiteral(" 元的客户"), p3));
    l3->addSpacing(16);
    l3->addWidget(RadioButton4);
    l3->addStretch();
    pages->addWidget(p3);
    pages->setMinimumWidth(520);
    frame_->addFilter(pages);
    SMSButton = makeButton(this, "BitBtn2", QStringLiteral("群发短信"));
    frame_->addFilter(SMSButton);
    // A new choice only swaps the page of inputs; the grid keeps its rows until the next query.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, pages, &QStackedWidget::setCurrentIndex);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({countLabel("c_id", "客户编号", 90), count("c_name", "客户名称", 140), col("khlx", "客户类型", 80),
                           col("lxr", "联系人", 70), col("lxdh", "联系电话", 100), col("ywy", "业务员", 70), col("xsrq", "最后消费日期", 130),
                           sum("xsje", "累计消费"), sum("qkje", "欠款金额"), col("lxdz", "联系地址", 160)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setTitle(windowTitle());
    // The object name set by the base constructor serves as the key for the stored layout, so it
    // has to differ between screens. The columns are set before this call.
    DBGridEh1->keepLayout(objectName());
    frame_->addGridMenu(DBGridEh1);
    frame_->body()->addWidget(DBGridEh1, 1);
    // An empty grid is reported as no target, so there is nothing for the frame's grid actions to
    // work on.
    frame_->setTarget([this] { return DBGridEh1->rowCount() > 0 ? DBGridEh1 : nullptr; }, [this] { return windowTitle(); });
    frame_->setQuery([this] { query(); });
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) connect(e, &QLineEdit::returnPressed, frame_, &ReportFrame::runQuery);
    connect(SMSButton, &QPushButton::clicked, this, [this] {
        // Takes the telephone numbers from the rows the grid holds now, so the message goes to the
        // customers kept by the last condition, not to the whole list.
        if (DBGridEh1->rowCount() > 0) runSmsCentre(db_, gridPhones(*DBGridEh1, QStringLiteral("lxdh")), this);
    });
}

void TF_s_khxsfx::query()
{
    // Loaded on the first query and kept. Later queries filter this same copy, which makes
    // changing the condition cheap, but documents entered in the meantime do not appear in it.
    if (!loaded_) {
        list_ = trackingList(db_);
        loaded_ = true;
    }
    Tracking t;
    // The cast relies on the entry order: index 0 is LastPurchase, 1 Spending, 2 Debt. For
    // example, entry 1 with ">" and "500.00" gives kind Spending, compare ">" and amount 500.00.
    // Fields that a kind does not set keep their defaults.
    t.kind = Tracking::Kind(AdvComboBox1->currentIndex());
    switch (t.kind) {
    case Tracking::LastPurchase:
        t.second = RadioButton2->isChecked();
        // An empty field gives 0 here, since toInt returns 0 for text that is not a number.
        t.days = Edit1->text().toInt();
        break;
    case Tracking::Spending:
        t.compare = ComboBox1->currentText();
        t.amount = Money::parse(Edit2->text());
        break;
    case Tracking::Debt:
        // The operator and amount are passed along even when the customers without debt are
        // chosen; `second` tells trackingFilter which of the two cases is meant.
        t.second = RadioButton4->isChecked();
        t.compare = ComboBox2->currentText();
        t.amount = Money::parse(Edit3->text());
        break;
    }
    DBGridEh1->setResultSet(trackingFilter(list_, t, periodToday()));
}

// ---------------------------------------------------------------------------

TF_s_khsjgz::TF_s_khsjgz(DbConnection& db, QWidget* parent)
    : TF_Analysis(db, "F_s_khsjgz", QStringLiteral("客户事件跟踪"), [] {
          // The free text box is dropped in favour of the picker, which is asked for customers
          // only, without the members.
          ReportFrame::Parts p;
          p.text = false;
          p.picker = customerPicker(false, "客户名称：", "可以输入客户编号、名称、简码查询");
          return p;
      }(), parent)
{
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The index is passed straight to events as its kind: 0 every document, 1 sales, 2 returns, 3
    // receipts.
    AdvComboBox1->addItems({QStringLiteral("所有事件"), QStringLiteral("销售事件"), QStringLiteral("退货事件"), QStringLiteral("收款事件")});
    frame_->addFilter(new QLabel(QStringLiteral("事件类型："), this));
    frame_->addFilter(AdvComboBox1);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame_->runQuery(); });
    SpeedButton5 = frame_->addButton("SpeedButton5", QStringLiteral("查看单据"), Qt::Key_F4, QStringLiteral("F4"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({countLabel("id", "单据号", 130), col("sjlx", "事件类型", 70), count("Date_Time", "发生日期", 130),
                           col("C_Name", "客户名称", 110), col("Personnel_Name", "经办人", 60), sum("Ys_je", "应收金额"),
                           sum("Ss_je", "实收金额"), sum("YH_je", "优惠金额"), sum("YFK_JE", "预付款扣除"), sum("qk", "欠款金额"),
                           col("Settlement", "付款方式", 70), col("sm", "备注", 200)});
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setTitle(windowTitle());
    DBGridEh1->keepLayout(objectName());
    frame_->body()->addWidget(DBGridEh1, 1);
    frame_->setTarget([this] { return DBGridEh1; }, [this] { return windowTitle(); });
    QMenu* menu = frame_->addGridMenu(DBGridEh1);
    // The third entry of the frame's menu marks the place for the new one. If the menu had fewer
    // entries, value(2) would give null and insertAction would append at the end instead.
    QAction* exportAction = menu->actions().value(2);
    // addAction first appends the entry, then insertAction moves it in front of the marked one. It
    // clicks the button, so menu, button and F4 share one path to showDocument.
    menu->insertAction(exportAction, menu->addAction(QStringLiteral("查看单据"), SpeedButton5, &QPushButton::click));
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_s_khsjgz::showDocument);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { showDocument(); });
    frame_->setQuery([this] {
        // Filter texts typed for the previous result are emptied first; otherwise they would go on
        // hiding rows of the new one.
        for (int c = 0; c < int(DBGridEh1->columns().size()); ++c) DBGridEh1->setFilter(DBGridEh1->columns()[size_t(c)].field, QString());
        DBGridEh1->setResultSet(events(db_, frame_->filter(), AdvComboBox1->currentIndex()));
    });
}

// Turns the document kind Dj_zt into the name of its print. Kinds without one give an empty
// string, which makes showDocument return without doing anything.
QString TF_s_khsjgz::printOf(int djZt)
{
    switch (djZt) {
    case 1:
        return QStringLiteral("PrintXS");
    case 2:
        return QStringLiteral("PrintXSTH");
    case 3:
        return QStringLiteral("PrintSKD");
    default:
        return {};
    }
}

void TF_s_khsjgz::showDocument()
{
    if (DBGridEh1->rowCount() == 0) return;
    // Dj_zt is not among the grid's columns, so the rows from events must carry it as an extra
    // field.
    const QString print = printOf(int(DBGridEh1->currentValue(QStringLiteral("Dj_zt")).toInt()));
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    DocumentPrints* p = documentPrints();
    if (!p || print.isEmpty() || id.isEmpty()) return;
    if (print == QLatin1String("PrintXS")) p->PrintXS(id);
    else if (print == QLatin1String("PrintXSTH")) p->PrintXSTH(id);
    else p->PrintSKD(id);
}

// Only the factories are stored here. The connection is fetched from DM() when a screen is opened,
// so registering does not need it yet. The registered names equal the form names given to
// TF_Analysis.
void registerCustomerTrackingScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_s_khxsfx"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_s_khxsfx(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_s_khsjgz"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_s_khsjgz(DM()->ADOConnection1(), q.parent); });
}
