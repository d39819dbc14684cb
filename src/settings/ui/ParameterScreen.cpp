/*
 * Builds the parameter dialog, fills it from the stored parameters, and writes them back as one
 * record when the operator saves. The constructor lays out the widgets, wires them and then loads.
 * Saving goes the other way: it reads the widgets into a fresh record and hands that to the
 * database layer. Loading and saving therefore have to agree on which widget carries which field.
 * The end of the file registers this dialog and the other settings windows as factories, so a
 * window is only built when it is opened.
 */
#include "ParameterScreen.h"
#include "MaintenanceScreens.h"
#include "CompanyScreen.h"
#include "ListEditor.h"
#include "WarehouseScreens.h"
#include "BranchScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"
#include "money/ui/MoneyScreens.h"
#include "session/DataModule.h"
#include "settings/Parameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The steps run in a fixed order: widgets first, then layouts and connections, then the stored
// values. The connection is kept by reference and used again by save() and addAccount(), so it has
// to outlive the dialog.
TF_Set_Parameter::TF_Set_Parameter(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_Set_Parameter"));
    setWindowTitle(S("参数设置"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    auto* page = new QWidget;
    page->setObjectName(S("TabSheet1"));
    PageControl1->addTab(page, S("基本参数"));
    auto* hidden = new QWidget;
    hidden->setObjectName(S("TabSheet2"));
    PageControl1->addTab(hidden, S("分店操作权限"));
    // The index is the order of the addTab calls: 0 is the basic page, 1 the branch page. A tab
    // inserted before them would shift which one gets hidden.
    PageControl1->setTabVisible(1, false);

    CheckBox1 = makeCheck(page, "CheckBox1", S("进货时本次进价与最近进价相差"));
    AdvEdit2 = new MoneyEdit(page, 2);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    AdvEdit2->setText(S("0.00"));
    AdvEdit2->setFixedWidth(80);
    CheckBox2 = makeCheck(page, "CheckBox2", S("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = makeCheck(page, "CheckBox4", S("库存为零时允许出库"));
    CheckBox5 = makeCheck(page, "CheckBox5", S("出库时出库数量大于库存量时弹出提示"));
    CheckBox3 = makeCheck(page, "CheckBox3", S("POS端销售时使用模糊查询"));
    AdvComboBox6 = new QComboBox(page);
    AdvComboBox6->setObjectName(S("AdvComboBox6"));
    AdvComboBox6->addItems({S("元"), S("角"), S("分")});
    CheckBox8 = makeCheck(page, "CheckBox8", S("只舍不入"));
    CheckBox6 = makeCheck(page, "CheckBox6", S("添加商品时自动编号"));
    CheckBox7 = makeCheck(page, "CheckBox7", S("添加会员时自动编号"));
    CheckBox22 = makeCheck(page, "CheckBox22", S("发送短信时显示提示窗口"));
    AdvComboBox1 = new QComboBox(page);
    AdvComboBox1->setObjectName(S("AdvComboBox1"));
    AdvComboBox1->setMinimumWidth(140);
    SpeedButton11 = new QToolButton(page);
    SpeedButton11->setObjectName(S("SpeedButton11"));
    SpeedButton11->setText(S("+"));
    SpeedButton11->setToolTip(S("添加付款方式"));

    auto* grid = new QVBoxLayout(page);
    auto* price = new QHBoxLayout;
    price->addWidget(CheckBox1);
    price->addWidget(AdvEdit2);
    price->addWidget(new QLabel(S("元时弹出提示"), page));
    price->addStretch();
    grid->addLayout(price);
    grid->addWidget(CheckBox2);
    grid->addWidget(CheckBox4);
    grid->addWidget(CheckBox5);
    grid->addWidget(CheckBox3);
    auto* pos = new QHBoxLayout;
    pos->addWidget(new QLabel(S("POS端结账时精确到"), page));
    pos->addWidget(AdvComboBox6);
    pos->addWidget(CheckBox8);
    pos->addStretch();
    grid->addLayout(pos);
    grid->addWidget(CheckBox6);
    grid->addWidget(CheckBox7);
    grid->addWidget(CheckBox22);
    auto* card = new QHBoxLayout;
    card->addWidget(new QLabel(S("前台结账时信用卡金额存入："), page));
    card->addWidget(AdvComboBox1);
    card->addWidget(SpeedButton11);
    card->addStretch();
    grid->addLayout(card);
    grid->addStretch();

    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_Set_Parameter::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires only on the operator's action, not on setChecked, so loading a record doesn't
    // run priceBoxClicked() and move the focus. The load below has to set the enabled state of
    // AdvEdit2 itself for that reason.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Parameter::priceBoxClicked);
    connect(SpeedButton11, &QToolButton::clicked, this, &TF_Set_Parameter::addAccount);
    // The caption names F5: it saves.
    makeShortcut(this, QKeySequence(Qt::Key_F5), [this] { save(); });

    // Loading.
    PageControl1->setCurrentIndex(0);
    // The list has to be filled before the stored account is looked up in it at the end of the
    // loading.
    AdvComboBox1->addItems(Parameters::accounts(db_));
    if (AdvComboBox1->count() > 0) AdvComboBox1->setCurrentIndex(0);
    const Parameters::Record r = Parameters::load(db_);
    AdvEdit2->setValue(r.PurchasePrice_TS);
    // The tick is not a stored field; it is derived from the amount. A stored 0.50 shows the box
    // ticked and the field open, while a stored 0 shows it unticked and the field disabled.
    CheckBox1->setChecked(!r.PurchasePrice_TS.isZero());
    CheckBox2->setChecked(r.P_MinimumPrice_TS);
    CheckBox4->setChecked(r.Fkc);
    CheckBox5->setChecked(r.CK_TS);
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    // The stored number is the index in the list 元, 角, 分, so 1 selects 角. A value outside 0 to 2,
    // such as 5, gives -1 and leaves the box without a selection.
    AdvComboBox6->setCurrentIndex(r.POSws >= 0 && r.POSws <= 2 ? r.POSws : -1);
    CheckBox8->setChecked(r.POSws_zt);
    CheckBox3->setChecked(r.SelectMH);
    CheckBox6->setChecked(r.SPid);
    CheckBox7->setChecked(r.MemberID);
    CheckBox22->setChecked(r.SMS_TX);
    // findText gives -1 when the stored account isn't in the list. The box then shows no
    // selection, replacing the first entry chosen above, and save() refuses until the operator
    // picks an account.
    AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(r.xjyh, Qt::MatchExactly));
}

// Unticking also sets the amount to zero, because a zero amount is how the record says that this
// check is off. Ticking opens the field and puts the cursor there for the amount.
void TF_Set_Parameter::priceBoxClicked()
{
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    if (!CheckBox1->isChecked()) AdvEdit2->setValue(Money());
    if (AdvEdit2->isEnabled()) AdvEdit2->setFocus();
}

// An empty name means there is nothing to add, and the selection stays as it was. Otherwise the
// name is appended without rereading the list and selected by its position: with three accounts
// listed, the new one gets index 3.
void TF_Set_Parameter::addAccount()
{
    const QString name = addAccountFromSheet(db_, this);
    if (name.isEmpty()) return;
    AdvComboBox1->addItem(name);
    AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
}

// The dialog stays open after a refusal, a failure and a success alike; only 退出 or Esc leaves it.
void TF_Set_Parameter::save()
{
    if (AdvComboBox1->currentIndex() < 0) {
        messages().info(Parameters::noAccountMessage());
        AdvComboBox1->setFocus();
        return;
    }
    // The record starts from its defaults, not from the stored values. A field added to
    // Parameters::Record needs a line here as well as in the loading, or its default goes to the
    // database layer instead of what was stored.
    Parameters::Record r;
    // The tick decides, not the text: an unticked box gives zero whatever the field holds, which
    // loads again as unticked.
    r.PurchasePrice_TS = CheckBox1->isChecked() ? AdvEdit2->value() : Money();
    r.P_MinimumPrice_TS = CheckBox2->isChecked();
    r.Fkc = CheckBox4->isChecked();
    r.CK_TS = CheckBox5->isChecked();
    r.SelectMH = CheckBox3->isChecked();
    r.POSws = AdvComboBox6->currentIndex();
    r.SPid = CheckBox6->isChecked();
    r.MemberID = CheckBox7->isChecked();
    r.SMS_TX = CheckBox22->isChecked();
    r.POSws_zt = CheckBox8->isChecked();
    r.xjyh = AdvComboBox1->currentText();
    try {
        // The wait object ends with the try block, so it is already gone when the handler shows
        // its message.
        WaitCursor wait;
        Parameters::save(db_, r);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(S("保存成功！"));
}

// Each factory calls DM() when its window is opened, not at registration, so the registration
// itself doesn't touch the connection. The opener's parent is handed to each dialog.
void registerSettingsScreens()
{
    screens().registerScreen(QStringLiteral("F_Set_Parameter"), [](const OpenRequest& q) -> QWidget* {
        return new TF_Set_Parameter(DM()->ADOConnection1(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Company"), [](const OpenRequest& q) -> QWidget* {
        return new TF_Company(DM()->ADOConnection1(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Set_WareHouse"), [](const OpenRequest& q) -> QWidget* {
        return new TF_Set_WareHouse(DM()->ADOConnection1(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Chain"), [](const OpenRequest& q) -> QWidget* {
        return new TF_Chain(DM()->ADOConnection1(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Ys_Set"), [](const OpenRequest& q) -> QWidget* {
        auto* d = new TF_Ys_Set(DM()->ADOConnection1(), q.parent);
        // The variant of the open request selects the mode, which is set before the caller gets
        // the dialog.
        d->setMode(q.variant);
        return d;
    });
    registerMaintenanceScreens();
}
