/*
 * Edits the receipt printer's settings in a modal dialog and keeps them in the system setup ini.
 * The constructor builds and wires the widgets and fills them last from ReceiptSettings. Nothing
 * is written until Button1Click, which checks the printer, gathers the widgets into a new
 * ReceiptSettings, writes it and closes the dialog; leaving by Button2 drops the edits.
 */
#include "PrintSetup.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "devices/ReceiptPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TF_Print_Setup::TF_Print_Setup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Setup"));
    setWindowTitle(QStringLiteral("小票设置"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lay->addLayout(form);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The system's printer devices; a network receipt printer is typed as
    // "地址:端口".
    ComboBox1->setEditable(true);
    // Enter in the box does not add the typed text to the list; Button1Click reads the text
    // itself, so an address need not be an item.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(ReceiptPrinter::printerDevices());
    ComboBox1->lineEdit()->setPlaceholderText(QStringLiteral("打印机设备或 地址:端口"));
    ComboBox1->setMinimumWidth(260);
    form->addRow(QStringLiteral("选择打印机："), ComboBox1);
    auto edit = [this, form](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(label, e);
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("小票标题1："));
    Edit2 = edit("Edit2", QStringLiteral("小票标题2："));
    Edit3 = edit("Edit3", QStringLiteral("小票脚注1："));
    Edit4 = edit("Edit4", QStringLiteral("小票脚注2："));
    CheckBox1 = new QCheckBox(QStringLiteral("打印小票时打开钱箱"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    form->addRow(QString(), CheckBox1);
    auto number = [this](const char* name, int hi) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        // Qt holds a value set from code to this range too: a stored 150 shows as 99, and the next
        // save writes 99.
        s->setRange(0, hi);
        return s;
    };
    SpinEdit1 = number("SpinEdit1", 99);
    SpinEdit2 = number("SpinEdit2", 99);
    auto row = [this](const QString& before, QSpinBox* s, const QString& after) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(before, this));
        h->addWidget(s);
        h->addWidget(new QLabel(after, this));
        h->addStretch(1);
        return h;
    };
    lay->addLayout(row(QStringLiteral("小票结尾空"), SpinEdit1, QStringLiteral("行")));
    lay->addLayout(row(QStringLiteral("小票打印"), SpinEdit2, QStringLiteral("份")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a dialog are auto-default, so Enter in a field would press one of them. With
    // that off, Enter saves from Edit4 alone, and saves once.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_Print_Setup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit4, &QLineEdit::returnPressed, this, &TF_Print_Setup::Button1Click);

    const ReceiptSettings s = ReceiptSettings::read(IniFile::sysSetup());
    // A saved printer that is gone is not selected.
    int at = ComboBox1->findText(s.Print_Name);
    // A network printer is never among the system's devices, so a stored text that parses as one
    // is added at the end and selected: after two devices it gets index 2.
    if (at < 0 && ReceiptPrinter::parseNetworkPrinter(s.Print_Name)) {
        ComboBox1->addItem(s.Print_Name);
        at = ComboBox1->count() - 1;
    }
    ComboBox1->setCurrentIndex(at);
    // Button1Click goes by the text and not by the index, so the text has to be emptied along with
    // the selection.
    if (at < 0) ComboBox1->setEditText(QString());
    Edit1->setText(s.bt1);
    Edit2->setText(s.bt2);
    Edit3->setText(s.jz1);
    Edit4->setText(s.jz2);
    CheckBox1->setChecked(s.qx);
    SpinEdit1->setValue(s.kh);
    SpinEdit2->setValue(s.fs);
}

void TF_Print_Setup::Button1Click()
{
    const QString printer = ComboBox1->currentText().trimmed();
    // The check comes before anything is written; on refusal the dialog stays open with its edits
    // and the focus goes to the printer box.
    if (!ReceiptPrinter::isUsablePrinter(printer)) {
        messages().info(QStringLiteral("请选择打印机！"));
        ComboBox1->setFocus();
        return;
    }
    ReceiptSettings s;
    s.Print_Name = printer;
    s.bt1 = Edit1->text();
    s.bt2 = Edit2->text();
    s.jz1 = Edit3->text();
    s.jz2 = Edit4->text();
    s.qx = CheckBox1->isChecked();
    s.kh = SpinEdit1->value();
    s.fs = SpinEdit2->value();
    IniFile ini = IniFile::sysSetup();
    s.write(ini);
    messages().info(QStringLiteral("保存成功！"));
    accept();
}
