/*
 * Three modal dialogs of document entry: the choice of how to save a document with its payment
 * amounts, the production date of goods with a shelf life, and a cost price. Each builds its
 * controls in the constructor, leaves the amounts or goods details to be filled in afterwards, and
 * ends through accept() or reject(), reached by buttons or by keys bound in a KeyPreview. The save
 * dialog also keeps its last choice in the setup ini file.
 */
#include "CoreDialogs.h"

#include "Controls.h"
#include "EditBoxes.h"
#include "core/IniFile.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}
}  // namespace

TF_Hint::TF_Hint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hint"));
    setWindowTitle(QStringLiteral("保存单据提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* pay = new QGroupBox(QStringLiteral("付款提示"), this);
    auto* grid = new QGridLayout(pay);
    // Makes one read-only amount with its caption, returning the edit and handing the label back
    // through `l`. A null colour leaves the edit's style alone.
    auto box = [&](const char* name, const char* label, const char* labelName, const char* colour, QLabel*& l) {
        auto* e = new MoneyEdit(pay);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setValue(Money());
        if (colour) e->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
        l = new QLabel(QString::fromUtf8(label), pay);
        l->setObjectName(QLatin1String(labelName));
        // Taken anew for each box, so the rows follow the order of the calls below and not the
        // numbers in the names: the prepaid amount, AdvEdit5, stands above the debt, AdvEdit4.
        const int row = grid->rowCount();
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    AdvEdit1 = box("AdvEdit1", "本单应付金额：", "Label1", "blue", Label1);
    AdvEdit2 = box("AdvEdit2", "本单实付金额：", "Label2", nullptr, Label2);
    AdvEdit3 = box("AdvEdit3", "本单优惠金额：", "Label3", nullptr, Label3);
    AdvEdit5 = box("AdvEdit5", "预付金额扣除：", "Label5", "blue", Label5);
    AdvEdit4 = box("AdvEdit4", "本单欠款金额：", "Label4", "red", Label4);

    auto* how = new QGroupBox(QStringLiteral("保存方式提示"), this);
    auto* v = new QVBoxLayout(how);
    RadioButton1 = new QRadioButton(QStringLiteral("临时保存"), how);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("直接保存"), how);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    v->addWidget(RadioButton1);
    v->addWidget(note(QStringLiteral("临时保存该单据，并不影响库存和财务信息。可以\n用单据录入窗口中的“打开”按钮打开该单据，以\n便对该单据进行修改。"), how));
    v->addWidget(RadioButton2);
    v->addWidget(note(QStringLiteral("直接保存该单据，并影响库存和财务信息，保存后\n的单据将不能被修改。"), how));

    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pay);
    lay->addWidget(how);
    lay->addLayout(buttons);
    // The size is taken once, so it has to come after all groups and buttons are in the layout.
    setFixedSize(sizeHint());

    // The remembered choice, written at once whenever a button becomes
    // checked (also when the dialog is cancelled afterwards).
    const bool hold = IniFile::sysSetup().ReadBool(objectName(), QStringLiteral("RadioButton1"), false);
    (hold ? RadioButton1 : RadioButton2)->setChecked(true);
    // One entry holds the choice for both buttons: 1 for the temporary save, 0 for the direct one.
    // When there is no entry yet, the direct save is preselected.
    auto remember = [this](bool holdChosen) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteInteger(objectName(), QStringLiteral("RadioButton1"), holdChosen ? 1 : 0);
    };
    // Connected after the stored choice was set, so opening the dialog writes nothing. A change
    // makes both buttons emit toggled; acting only on the one switched on gives a single write.
    connect(RadioButton1, &QRadioButton::toggled, this, [remember](bool on) { if (on) remember(true); });
    connect(RadioButton2, &QRadioButton::toggled, this, [remember](bool on) { if (on) remember(false); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    // Goes through the button, so F5 does nothing while Button1 is disabled.
    keys->bind(Qt::Key_F5, [this] { Button1->click(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

// Meant to be called before the dialog is shown. With false only the temporary save is left; true
// changes nothing and does not enable the direct save again.
void TF_Hint::setPostingAllowed(bool allowed)
{
    if (allowed) return;
    // The buttons exclude each other, so this also unchecks RadioButton2 before it is disabled. If
    // that was the checked one, the toggled handler stores the temporary save as the remembered
    // choice.
    RadioButton1->setChecked(true);
    RadioButton2->setEnabled(false);
}

// 1 is the temporary save, 2 the direct one. It can still be read after exec() has returned, as
// long as the dialog object lives.
int TF_Hint::choice() const { return RadioButton1->isChecked() ? 1 : 2; }

TF_Yxq::TF_Yxq(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Yxq"));
    setWindowTitle(QStringLiteral("商品保质期"));
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* grid = new QGridLayout(info);
    // Adds a fixed caption and an empty label beside it; the returned label is to be filled with
    // the goods' data.
    auto pair = [&](const char* caption, const char* name, int row) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), info), row, 0);
        auto* l = new QLabel(info);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 1);
        return l;
    };
    Label2 = pair("商品编码：", "Label2", 0);
    Label4 = pair("商品名称：", "Label4", 1);
    Label6 = pair("有效天数：", "Label6", 2);
    Label8 = pair("规格型号：", "Label8", 3);

    auto* hint = new QLabel(QStringLiteral("该商品有[保质期]请输入商品的生产日期"), this);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    Label11 = new QLabel(this);
    Label11->setObjectName(QStringLiteral("Label11"));
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("生产日期："), this), 0, 0);
    dates->addWidget(DateTimePicker1, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("过期日期："), this), 1, 0);
    dates->addWidget(Label11, 1, 1);

    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addWidget(hint);
    lay->addLayout(dates);
    lay->addLayout(buttons);

    // Keeps the expiry date shown in Label11 in step with every change of the production date.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { updateExpiry(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_F5, [this] { accept(); });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    // Return and the keypad's Enter are different keys in Qt, so both are bound for the date box
    // to confirm the dialog.
    auto* enter = new KeyPreview(DateTimePicker1);
    enter->bind(Qt::Key_Return, [this] { accept(); });
    enter->bind(Qt::Key_Enter, [this] { accept(); });
    // The date was set before the signal was connected, so the first expiry date has to be worked
    // out here.
    updateExpiry();
}

// Counts calendar days from the production date: 1 March with 30 useful days gives 31 March. Only
// a date change triggers it, so after setting UsefulDays it has to be called again for the label
// to follow.
void TF_Yxq::updateExpiry()
{
    Label11->setText(DateTimePicker1->date().addDays(UsefulDays).toString(QStringLiteral("yyyy-MM-dd")));
}

TF_Cbj::TF_Cbj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Cbj"));
    setWindowTitle(QStringLiteral("输入成本价"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    Label7 = new QLabel(this);
    Label8 = new QLabel(this);
    g->addWidget(new QLabel(QStringLiteral("商品编码："), this), 0, 0);
    g->addWidget(Label5, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("商品名称："), this), 1, 0);
    g->addWidget(Label6, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("商品单位："), this), 2, 0);
    g->addWidget(Label7, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("规格型号："), this), 3, 0);
    g->addWidget(Label8, 3, 1);
    lay->addLayout(g);
    auto* hint = new QLabel(QStringLiteral("本商品采用的是“手工指定成本”，请输入成本价。如果成本价有\n改变请到“库存综合统计”中修改。"), this);
    hint->setStyleSheet(QStringLiteral("color: red"));
    lay->addWidget(hint);
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入成本价："), this));
    row->addWidget(AdvEdit1);
    lay->addLayout(row);
    // makeButton() turns autoDefault off, so Return in the price box is handled by the
    // returnPressed connection below and does not press a button as well.
    Button1 = makeButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &QDialog::accept);
    auto* keys = new KeyPreview(this);
    // Moving the focus to the button first makes the price box lose it, so whatever the box does
    // on finishing an edit happens before the dialog is accepted.
    keys->bind(Qt::Key_F5, [this] {
        Button1->setFocus();
        Button1->click();
    });
    keys->bind(Qt::Key_Escape, [this] { reject(); });
}

// Runs the dialog with the goods' details and the current price, and returns the price left in the
// box. Leaving by the exit button, Escape or the window's close button throws std::runtime_error
// instead of returning a value, so a caller must be ready to catch it and drop the entry.
Money TF_Cbj::ask(QWidget* parent, const QString& code, const QString& name, const QString& unit, const QString& spec,
                  Money current)
{
    TF_Cbj dlg(parent);
    dlg.Label5->setText(code);
    dlg.Label6->setText(name);
    dlg.Label7->setText(unit);
    dlg.Label8->setText(spec);
    dlg.AdvEdit1->setValue(current);
    if (dlg.exec() != QDialog::Accepted) throw std::runtime_error("用户取消操作！");
    return dlg.AdvEdit1->value();
}
