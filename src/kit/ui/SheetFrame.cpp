/*
 * Provides the common window of a document sheet: header, line grid, amounts, keys, closing and
 * the course of a posting, with a SheetKind deciding which parts show. The lines live in the
 * database under the sheet's number in Edit5; a change is written there and OpenPJ() reads them
 * back into lines_ and the grid. takeNumber() reserves that number, renumberTo() moves the lines
 * to another one, and the destructor releases it. runPosting() prepares, asks, posts and then
 * starts the next sheet, while mayClose() clears the lines of a sheet that is given up.
 */
#include "SheetFrame.h"

#include "Controls.h"
#include "CoreDialogs.h"
#include "DataGrid.h"
#include "EditBoxes.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/SheetLines.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QLabel* caption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The object name given here is also the key under which the choice of the first three lists is
// kept in the setup file.
QComboBox* list(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(130);
    return c;
}

QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(115);
    return d;
}

MoneyEdit* amount(QWidget* parent, const char* name, bool readOnly)
{
    auto* m = new MoneyEdit(parent, 2);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(readOnly);
    m->setMinimumWidth(100);
    return m;
}

}  // namespace

SheetFrame::SheetFrame(DbConnection& db, SheetKind kind, QWidget* parent) : QWidget(parent), db_(db), kind_(std::move(kind))
{
    // The kind has been moved into kind_, so everything from here on reads the member and not the
    // parameter.
    setObjectName(kind_.formName);
    setWindowTitle(kind_.caption);
    build();
}

SheetFrame::~SheetFrame()
{
    // The edit that holds the number is still alive here: child widgets are deleted by the QWidget
    // destructor, which runs after this one.
    if (kind_.numbers) DocumentNumbers::release(sheetId());
}

// Makes every widget for every kind and hides the unused ones near the end, so the other methods
// can use the pointers without testing them. It loads no lines and takes no number.
void SheetFrame::build()
{
    // Buttons.
    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("添加商品"));
    SpeedButton2 = makeButton(this, "SpeedButton2", QStringLiteral("修改商品"));
    SpeedButton3 = makeButton(this, "SpeedButton3", QStringLiteral("删除商品"));
    SpeedButton4 = makeButton(this, "SpeedButton4", QStringLiteral("打印单据"));
    PriceButton = makeButton(this, "PriceButton", QStringLiteral("▼"));
    PriceButton->setToolTip(QStringLiteral("选择其它价格"));
    PriceButton->setFixedWidth(28);
    SpeedButton5 = makeButton(this, "SpeedButton5", QStringLiteral("保存(F5)"));
    SpeedButton6 = makeButton(this, "SpeedButton6", QStringLiteral("打开(F4)"));
    SpeedButton7 = makeButton(this, "SpeedButton7", QStringLiteral("退出(Esc)"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) bar->addWidget(b);
    bar->addWidget(PriceButton);
    bar->addStretch();
    for (QPushButton* b : {SpeedButton5, SpeedButton6, SpeedButton7}) bar->addWidget(b);

    auto* title = new QLabel(kind_.caption, this);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    // Header.
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setToolTip(kind_.partnerHint);
    Edit1->setMaxLength(200);
    SpeedButton8 = makeButton(this, "SpeedButton8", QStringLiteral("..."));
    SpeedButton8->setToolTip(QStringLiteral("查找客户"));
    SpeedButton8->setFixedWidth(28);
    Edit2 = makeEdit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit3 = makeEdit(this, "Edit3");
    Edit3->setReadOnly(true);
    BalanceLabel = caption(this, QStringLiteral("客户欠款："));
    AdvEdit7 = amount(this, "AdvEdit7", true);
    Edit4 = makeEdit(this, "Edit4");
    Edit4->setReadOnly(true);
    DetailButton = makeButton(this, "DetailButton", QStringLiteral("▼"));
    DetailButton->setToolTip(QStringLiteral("显示详细信息"));
    DetailButton->setFixedWidth(28);
    DetailMenu = new QMenu(this);
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    Edit5 = makeEdit(this, "Edit5");
    Edit5->setReadOnly(true);
    Edit5->setMinimumWidth(170);
    AdvComboBox1 = list(this, "AdvComboBox1");
    AdvComboBox2 = list(this, "AdvComboBox2");
    HandlerAdd = makeButton(this, "HandlerAdd", QStringLiteral("+"));
    HandlerAdd->setFixedWidth(28);
    AdvComboBox3 = list(this, "AdvComboBox3");
    AdvComboBox4 = list(this, "AdvComboBox4");
    SettlementAdd = makeButton(this, "SettlementAdd", QStringLiteral("+"));
    SettlementAdd->setFixedWidth(28);
    CheckBox1 = makeCheck(this, "CheckBox1", QStringLiteral("还款日期"));
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    DateTimePicker2->setEnabled(false);
    Edit6 = makeEdit(this, "Edit6");
    Edit6->setToolTip(QStringLiteral("可以快速使用串号输入"));
    Edit6->setMaxLength(50);
    AdvEdit6 = new RateEdit(this);
    AdvEdit6->setObjectName(QStringLiteral("AdvEdit6"));

    auto* head = new QGridLayout;
    int c = 0;
    // c is the next free column, shared by all rows: it moves on by the span and has to be set
    // back to 0 before each new row.
    auto put = [&](int row, QWidget* w, int span = 1) { head->addWidget(w, row, c, 1, span); c += span; };
    QLabel* partnerCaption = caption(this, kind_.partnerLabel);
    put(0, partnerCaption);
    {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(Edit1, 1);
        box->addWidget(SpeedButton8);
        // A nested layout cannot go through put, so the column is moved on by hand.
        head->addLayout(box, 0, c++);
    }
    QLabel* contactCaption = caption(this, QStringLiteral("联系人："));
    put(0, contactCaption);
    put(0, Edit2);
    QLabel* phoneCaption = caption(this, QStringLiteral("联系电话："));
    put(0, phoneCaption);
    put(0, Edit3);
    put(0, BalanceLabel);
    put(0, AdvEdit7);
    put(0, DetailButton);
    c = 0;
    QLabel* addressCaption = caption(this, QStringLiteral("联系地址："));
    put(1, addressCaption);
    put(1, Edit4, 3);
    put(1, caption(this, QStringLiteral("日期：")));
    put(1, DateTimePicker1);
    put(1, caption(this, QStringLiteral("单号：")));
    put(1, Edit5, 2);
    c = 0;
    put(2, caption(this, kind_.warehouseLabel));
    put(2, AdvComboBox1);
    QLabel* secondWarehouseCaption = caption(this, kind_.secondWarehouseLabel);
    // Without a second warehouse its caption and list get no cell, and the handler caption moves
    // from column 4 to column 2. The two widgets still exist and are hidden further down;
    // otherwise they would lie loose over the sheet.
    const bool secondWarehouse = !kind_.secondWarehouseLabel.isEmpty();
    if (secondWarehouse) {
        put(2, secondWarehouseCaption);
        put(2, AdvComboBox4);
    }
    put(2, caption(this, QStringLiteral("经办人：")));
    {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(AdvComboBox2, 1);
        box->addWidget(HandlerAdd);
        head->addLayout(box, 2, c++);
    }
    QLabel* paymentCaption = caption(this, QStringLiteral("付款方式："));
    put(2, paymentCaption);
    {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(AdvComboBox3, 1);
        box->addWidget(SettlementAdd);
        head->addLayout(box, 2, c++);
    }
    SecondDateLabel = caption(this, kind_.secondDateLabel);
    {
        auto* box = new QHBoxLayout;
        box->addWidget(CheckBox1);
        box->addWidget(SecondDateLabel);
        head->addLayout(box, 2, c++);
    }
    put(2, DateTimePicker2, 2);
    c = 0;
    QLabel* serialCaption = caption(this, kind_.serialLabel);
    put(3, serialCaption);
    put(3, Edit6, 3);
    QLabel* discountCaption = caption(this, QStringLiteral("本单折扣(F3)："));
    put(3, discountCaption);
    put(3, AdvEdit6);
    // Only the columns that hold the partner, contact and phone fields in the first row grow; the
    // caption columns keep their width.
    for (int i : {1, 3, 5}) head->setColumnStretch(i, 1);

    // The detail strip (hidden).
    DetailStrip = new QWidget(this);
    DetailStrip->setObjectName(QStringLiteral("DetailStrip"));
    TypeBox = makeEdit(DetailStrip, "TypeBox");
    SalesmanBox = makeEdit(DetailStrip, "SalesmanBox");
    NoteBox = makeEdit(DetailStrip, "NoteBox");
    for (QLineEdit* e : {TypeBox, SalesmanBox, NoteBox}) e->setReadOnly(true);
    auto* hide = makeButton(DetailStrip, "HideDetail", QStringLiteral("▲"));
    hide->setToolTip(QStringLiteral("隐藏详细信息"));
    hide->setFixedWidth(28);
    auto* strip = new QHBoxLayout(DetailStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(caption(DetailStrip, QStringLiteral("客户类型：")));
    strip->addWidget(TypeBox);
    strip->addWidget(caption(DetailStrip, QStringLiteral("业务员：")));
    strip->addWidget(SalesmanBox);
    strip->addWidget(caption(DetailStrip, QStringLiteral("备注：")));
    strip->addWidget(NoteBox, 1);
    strip->addWidget(hide);
    DetailStrip->hide();
    connect(hide, &QPushButton::clicked, DetailStrip, &QWidget::hide);

    // Lines.
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(kind_.caption);
    GridColumn id = GridColumn::of("P_ID", "商品编码", 90);
    id.footer = GridColumn::Footer::Text;
    // The text under the first column introduces the count shown under the second, so the two
    // footers read as one.
    id.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 170);
    name.footer = GridColumn::Footer::Count;
    GridColumn dj = GridColumn::of("dj", "单价", 80, "0.00");
    dj.readOnly = false;
    dj.editor = GridColumn::Editor::Ellipsis;
    GridColumn sl = GridColumn::of("sl", "数量", 60, "0.00");
    sl.readOnly = false;
    sl.footer = GridColumn::Footer::Sum;
    GridColumn dzl = GridColumn::of("dzl", "折扣率", 60, "1.000");
    dzl.readOnly = false;
    GridColumn zje = GridColumn::of("zje", "总金额", 90, "0.00");
    zje.footer = GridColumn::Footer::Sum;
    GridColumn bz = GridColumn::of("bz", "备注", 140);
    bz.readOnly = false;
    std::vector<GridColumn> cols{id, name, GridColumn::of("YS", "颜色", 60), GridColumn::of("CH", "串号", 130),
                                 GridColumn::of("T_P_Unit", "单位", 45), dj, sl, dzl, zje, bz};
    // Index 7 is the discount column "dzl", counting from "P_ID" as 0. A column put in or taken
    // out before it must change this number, or another column disappears.
    if (!kind_.discountColumn) cols.erase(cols.begin() + 7);
    DBGridEh1->setColumns(cols);
    // The key of the edited row reaches the commit handler as autoId and selects the line to
    // write.
    DBGridEh1->model()->setKeyField(QStringLiteral("Auto_ID"));
    // Writes one edited cell and returns whether it was written. commitCell comes first and can
    // take over a column completely; then the note is stored as text, and what is left goes
    // through SheetLines::editLine.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        const int64_t key = e.autoId.toInt();
        bool written = false;
        if (commitCell(e, written)) return written;
        if (e.field.compare(QStringLiteral("bz"), Qt::CaseInsensitive) == 0) {
            SheetLines::setLineText(db_, SheetLines::Table::Sheet, key, SheetLines::TextField::Note, e.text);
            return true;
        }
        // Price is the fallback for a field that is neither "sl" nor "dzl"; among the columns made
        // editable above that leaves only "dj". A new editable column needs its own case, or its
        // text would be written as a price.
        SheetLines::Field f = SheetLines::Field::Price;
        if (e.field.compare(QStringLiteral("sl"), Qt::CaseInsensitive) == 0) f = SheetLines::Field::Quantity;
        else if (e.field.compare(QStringLiteral("dzl"), Qt::CaseInsensitive) == 0) f = SheetLines::Field::Discount;
        const SheetLines::EditResult r = SheetLines::editLine(db_, SheetLines::Table::Sheet, key, f, e.text);
        // A refusal without a message leaves the cell unwritten in silence.
        if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
        return r.outcome == SheetLines::EditOutcome::Written;
    });
    DBGridEh1->setReloadHandler([this] { OpenPJ(); });
    // On an empty sheet a double click adds goods instead, as there is no line to edit.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { hasLines() ? editLine() : addGoods(); });
    GridMenu = new QMenu(this);
    DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GridMenu->popup(DBGridEh1->view()->viewport()->mapToGlobal(p)); });
    connect(PriceButton, &QPushButton::clicked, this,
            [this] { GridMenu->popup(PriceButton->mapToGlobal(QPoint(0, PriceButton->height()))); });

    // Amounts.
    QStringList al = kind_.amountLabels;
    // A kind may give fewer than four labels; the rest come from the defaults. With two given,
    // mid(2) adds the third and fourth, so al[0] to al[3] exist below and in askSaveChoice.
    if (al.size() != 4) al += QStringList{QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："),
                                             QStringLiteral("欠款金额：")}.mid(int(al.size()));
    amountCaptions_ = al;
    AdvEdit1 = amount(this, "AdvEdit1", true);
    AdvEdit2 = amount(this, "AdvEdit2", false);
    AdvEdit3 = amount(this, "AdvEdit3", false);
    AdvEdit4 = amount(this, "AdvEdit4", true);
    CheckBox3 = makeCheck(this, "CheckBox3", QStringLiteral("扣除预付款："));
    AdvEdit5 = amount(this, "AdvEdit5", true);
    CheckBox3->setEnabled(false);
    AdvEdit5->setEnabled(false);
    Edit7 = makeEdit(this, "Edit7");
    Edit7->setMaxLength(50);
    Edit8 = makeEdit(this, "Edit8");
    Edit8->setMaxLength(250);
    CheckBox2 = makeCheck(this, "CheckBox2", QStringLiteral("保存后打印单据"));
    auto* foot = new QGridLayout;
    QLabel* amount1 = caption(this, al[0]);
    QLabel* amount2 = caption(this, al[1]);
    foot->addWidget(amount1, 0, 0);
    foot->addWidget(AdvEdit1, 0, 1);
    foot->addWidget(amount2, 0, 2);
    foot->addWidget(AdvEdit2, 0, 3);
    QLabel* amount3 = caption(this, al[2]);
    QLabel* amount4 = caption(this, al[3]);
    foot->addWidget(amount3, 0, 4);
    foot->addWidget(AdvEdit3, 0, 5);
    foot->addWidget(amount4, 0, 6);
    foot->addWidget(AdvEdit4, 0, 7);
    foot->addWidget(CheckBox3, 0, 8);
    foot->addWidget(AdvEdit5, 0, 9);
    QLabel* invoiceCaption = caption(this, QStringLiteral("发票号："));
    foot->addWidget(invoiceCaption, 1, 0);
    foot->addWidget(Edit7, 1, 1);
    foot->addWidget(caption(this, QStringLiteral("备注：")), 1, 2);
    foot->addWidget(Edit8, 1, 3, 1, 5);
    foot->addWidget(CheckBox2, 1, 8, 1, 2);

    // What the kind leaves out.
    const bool second = !kind_.secondDateLabel.isEmpty();
    // The same date box serves two purposes: as repayment date with a check box before it, or as a
    // second date with a plain label.
    CheckBox1->setVisible(!second && kind_.repaymentDate);
    DateTimePicker2->setVisible(second || kind_.repaymentDate);
    SecondDateLabel->setVisible(second);
    // With the second date the check box is hidden, so nothing else would enable the box.
    if (second) DateTimePicker2->setEnabled(true);
    // repaymentDate has the last word: without it the date box is hidden even if the kind has a
    // second date label.
    if (!kind_.repaymentDate) {
        CheckBox1->setVisible(false);
        SecondDateLabel->setVisible(false);
        DateTimePicker2->setVisible(false);
    }
    AdvEdit6->setVisible(kind_.sheetDiscount);
    discountCaption->setVisible(kind_.sheetDiscount);
    invoiceCaption->setVisible(kind_.invoice);
    // Exactly two labels mean a sheet with two amounts, so the third and fourth vanish although
    // their captions were filled in.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit3), static_cast<QWidget*>(AdvEdit4), static_cast<QWidget*>(amount3), static_cast<QWidget*>(amount4)})
        w->setVisible(kind_.amountLabels.size() != 2);
    CheckBox3->setVisible(kind_.prepayment);
    AdvEdit5->setVisible(kind_.prepayment);
    Edit7->setVisible(kind_.invoice);
    SpeedButton6->setVisible(kind_.openButton);
    DetailButton->setVisible(kind_.customerMenu);
    if (!kind_.title.isEmpty()) title->setText(kind_.title);
    AdvComboBox4->setVisible(secondWarehouse);
    secondWarehouseCaption->setVisible(secondWarehouse);
    // This group and the payment and amounts groups below must come after the single settings
    // above, since they hide widgets that those may just have shown, such as DetailButton.
    if (!kind_.partner) {
        for (QWidget* w : std::initializer_list<QWidget*>{partnerCaption, Edit1, SpeedButton8, contactCaption, Edit2, phoneCaption, Edit3,
                                                         BalanceLabel, AdvEdit7, DetailButton, addressCaption, Edit4})
            w->setVisible(false);
    }
    if (!kind_.payment)
        for (QWidget* w : std::initializer_list<QWidget*>{paymentCaption, AdvComboBox3, SettlementAdd, CheckBox1, SecondDateLabel, DateTimePicker2})
            w->setVisible(false);
    HandlerAdd->setVisible(kind_.handlerAdd);
    if (!kind_.amounts)
        for (QWidget* w : std::initializer_list<QWidget*>{amount1, amount2, amount3, amount4, AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, CheckBox3, AdvEdit5})
            w->setVisible(false);
    serialCaption->setVisible(kind_.serialEntry);
    Edit6->setVisible(kind_.serialEntry);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addLayout(bar);
    lay->addLayout(head);
    lay->addWidget(DetailStrip);
    // The grid alone has a stretch, so it takes the spare height of the window.
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(foot);
    resize(980, 600);

    // Operations and keys.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { addGoods(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { editLine(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { printSheet(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { saveSheet(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { openSheet(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { requestClose(); });
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { pickPartner(); });
    connect(DetailButton, &QPushButton::clicked, this,
            [this] { DetailMenu->popup(DetailButton->mapToGlobal(QPoint(0, DetailButton->height()))); });
    // The keys work only while the focus is within this sheet. Several sheets can be open as tabs
    // of one window, and window-wide shortcuts would then be ambiguous.
    makeShortcut(this, Qt::Key_F8, [this] { addGoods(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F9, [this] { editLine(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F10, [this] { deleteLine(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { saveSheet(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { openSheet(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { requestClose(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F2, [this] { if (kind_.serialEntry) Edit6->setFocus(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { AdvEdit6->setFocus(); AdvEdit6->selectAll(); }, Qt::WidgetWithChildrenShortcut);
    connect(Edit6, &QLineEdit::returnPressed, this, [this] { serialEntered(); });
    connect(AdvEdit6, &QLineEdit::returnPressed, this, [this] { discountEntered(); });
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    // eventFilter() handles the partner field and the Enter key; a field that is to take part
    // there must also be given the filter here.
    Edit1->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(AdvComboBox1), static_cast<QWidget*>(AdvComboBox2), static_cast<QWidget*>(AdvComboBox3),
                       static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit3), static_cast<QWidget*>(Edit8)})
        w->installEventFilter(this);

    // Remembered choices, written as they change.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        // Stored under the form name, so each kind of sheet remembers its own choices.
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(kind_.formName, QStringLiteral("CheckBox2"), on);
        ini.save();
    });
    // activated comes only from the operator's own choice, not from setCurrentIndex, so
    // restoreChoices() does not write back what it has just read.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        connect(box, &QComboBox::activated, this, [this, box](int) {
            IniFile ini = IniFile::sysSetup();
            ini.WriteString(kind_.formName, box->objectName(), box->currentText());
            ini.save();
        });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // The signal brings only the new date, so shownDate_ keeps the last one accepted. When the
        // change from the 3rd to the 5th is refused, the box goes back to the 3rd, with signals
        // blocked so that this does not count as another change.
        const QDate old = shownDate_;
        shownDate_ = d;
        if (old.isValid() && old != d && !dateChanged(old, d)) {
            const QSignalBlocker b(DateTimePicker1);
            DateTimePicker1->setDate(old);
            shownDate_ = old;
        }
    });
}

// Needs the lists to be filled already, because a remembered text is looked up among their
// entries.
void SheetFrame::restoreChoices()
{
    const IniFile ini = IniFile::sysSetup();
    {
        // toggled comes for changes made by code as well; unblocked, reading the setting would
        // write it again.
        const QSignalBlocker b(CheckBox2);
        CheckBox2->setChecked(ini.ReadBool(kind_.formName, QStringLiteral("CheckBox2"), true));
    }
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        selectText(box, ini.ReadString(kind_.formName, box->objectName()));
}

// An empty or unknown text leaves nothing selected (-1), for instance when a remembered warehouse
// is no longer in the list. headerReady() then finds the empty choice.
void SheetFrame::selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

// Sets the date without renumbering the sheet: the signal is blocked, and shownDate_ is kept in
// step by hand so that the operator's next change is compared with the right date.
void SheetFrame::setSheetDate(const QDate& d)
{
    const QSignalBlocker b(DateTimePicker1);
    DateTimePicker1->setDate(d);
    shownDate_ = d;
}

QString SheetFrame::sheetId() const { return Edit5->text(); }

void SheetFrame::setSheetId(const QString& id) { Edit5->setText(id); }

// Gives back the number held so far and reserves one for the date in DateTimePicker1, so the date
// has to be set before this is called. It does not move lines; renumberTo() does that.
void SheetFrame::takeNumber()
{
    if (!kind_.numbers) return;
    DocumentNumbers::release(sheetId());
    setSheetId(DocumentNumbers::reserve(db_, *kind_.numbers, DateTimePicker1->date(), session().UseID, session().UseName));
}

// A kind without numbers accepts any date, as its lines do not depend on it.
bool SheetFrame::dateChanged(const QDate&, const QDate& newDate) { return !kind_.numbers || renumberTo(newDate); }

// Moves the sheet to a new number for the given date; kind_.numbers must be set. The old number is
// released only after the lines have moved, so a failure leaves the sheet with its old number and
// returns false.
bool SheetFrame::renumberTo(const QDate& newDate)
{
    const QString old = sheetId();
    QString fresh;
    try {
        fresh = DocumentNumbers::reserve(db_, *kind_.numbers, newDate, session().UseID, session().UseName);
        if (hasAnyLines()) moveLines(old, fresh, newDate);
    } catch (const std::exception& e) {
        // An empty fresh means that reserving itself failed and there is nothing to give back.
        if (!fresh.isEmpty()) DocumentNumbers::release(fresh);
        qWarning() << kind_.formName << "moving the lines to a new date failed:" << e.what();
        return false;
    }
    DocumentNumbers::release(old);
    setSheetId(fresh);
    // Comes after setSheetId, because the lines are read by the number shown on the sheet.
    OpenPJ();
    return true;
}

// The date is not needed here: only the number on the lines changes.
void SheetFrame::moveLines(const QString& from, const QString& to, const QDate&) { SheetLines::renumber(db_, from, to); }

// Carries a posting from the check of the number to the next sheet and returns true only once it
// is posted. Up to steps.post() a refusal, a "no" or an exception ends it with the sheet still
// open; after it, problems are only logged.
bool SheetFrame::runPosting(const PostingSteps& steps)
{
    WaitCursor wait;
    Posting::Answers answers;
    try {
        // Another counter posted under this number after the sheet took
        // it: the lines move to the next free one of the sheet's date.
        if (kind_.numbers && DocumentNumbers::isTaken(db_, sheetId()) && !renumberTo(DateTimePicker1->date()))
            throw DbError(DocumentNumbers::numberTakenText(sheetId()));
        // Comes after the number check, since renumberTo() may have changed the sheet's number and
        // read its lines again.
        const Posting::Preparation p = steps.prepare();
        if (!p.ok()) {
            messages().info(p.refusal);
            // The line is a row of the grid; a negative value means that the refusal concerns no
            // single line.
            if (p.refusalLine >= 0) DBGridEh1->setCurrent(p.refusalLine);
            focusOn(p.focus);
            return false;
        }
        for (const QString& q : p.questions)
            if (!messages().question(q)) return false;
        // Reached only when every question was answered with yes.
        answers.confirmed = true;
        // The costs are gathered before the posting starts, one dialog for each request, and are
        // handed over by goods.
        for (const Posting::CostRequest& c : p.costs)
            answers.costs.insert(c.goods, TF_Cbj::ask(this, c.goods, c.name, c.unit, c.brandType, c.proposed));
    } catch (const std::exception& e) {
        // The cost dialog's Cancel ("用户取消操作！") too.
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    Posting::PostResult r;
    // An exception from the posting is turned into r.error below, so the button is enabled again
    // after a failure too.
    SpeedButton5->setEnabled(false);
    try {
        r = steps.post(answers);
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
    }
    SpeedButton5->setEnabled(true);
    if (!r.posted) {
        // A refusal is a rule the sheet breaks and leads the operator to the place; an error is a
        // failed save, whose technical detail goes to the log only.
        if (!r.refusal.isEmpty()) {
            messages().info(r.refusal);
            if (r.refusalLine >= 0) DBGridEh1->setCurrent(r.refusalLine);
            focusOn(r.focus);
        } else if (!r.error.isEmpty()) {
            if (!r.detail.isEmpty()) qWarning() << kind_.formName << "posting failed:" << r.detail;
            messages().saveFailed(r.error);
        }
        return false;
    }
    // After the commit: nothing here undoes the posting.
    if (CheckBox2->isChecked()) printAfterPosting();
    // Runs after the print and before the next sheet starts. An exception is only logged, as the
    // document is already stored and reporting a failed save would be wrong.
    if (steps.afterCommit) {
        try {
            steps.afterCommit();
        } catch (const std::exception& e) {
            qWarning() << kind_.formName << "after the posting:" << e.what();
        }
    }
    startNextSheet();
    return true;
}

// Maps the place named by a refusal to its widget; None leaves the focus where it is.
void SheetFrame::focusOn(Posting::Focus focus)
{
    QWidget* w = nullptr;
    switch (focus) {
    case Posting::Focus::None: break;
    case Posting::Focus::Grid: w = DBGridEh1; break;
    case Posting::Focus::Partner: w = Edit1; break;
    case Posting::Focus::Warehouse: w = AdvComboBox1; break;
    case Posting::Focus::ToWarehouse: w = AdvComboBox4; break;
    case Posting::Focus::Handler: w = AdvComboBox2; break;
    case Posting::Focus::Settlement: w = AdvComboBox3; break;
    case Posting::Focus::Amount: w = AdvEdit2; break;
    }
    if (w) w->setFocus();
}

// Neither a false result nor an exception reaches the caller, because the posting is already
// committed and the next sheet has to start all the same.
void SheetFrame::printAfterPosting()
{
    try {
        if (!printPosted()) qWarning() << kind_.formName << "the print after posting did not print";
    } catch (const std::exception& e) {
        qWarning() << kind_.formName << "the print after posting failed:" << e.what();
    }
}

// Reads the lines again and brings the window in line with them; called after each change to the
// lines or the number. lines_ is replaced first, since the totals and setColumnsReadOnly() work
// from it, and linesLoaded() comes last so that it finds grid and warehouse list up to date.
void SheetFrame::OpenPJ()
{
    lines_ = loadLines();
    DBGridEh1->setResultSet(lines_);
    // For a kind that asks for it, the warehouse can be changed only while the sheet has no lines.
    AdvComboBox1->setEnabled(!kind_.lockWarehouseWithLines || !hasLines());
    linesLoaded();
}

ResultSet SheetFrame::loadLines() { return SheetLines::lines(db_, sheetId()); }

// Finds the columns by their visible title, not by field name, so the texts must match those in
// build(). It only locks columns and never opens one again.
void SheetFrame::setColumnsReadOnly(const QStringList& titles)
{
    std::vector<GridColumn> cols = DBGridEh1->columns();
    for (GridColumn& c : cols)
        if (titles.contains(c.title)) c.readOnly = true;
    DBGridEh1->setColumns(cols);
    // Gives the new columns the rows already loaded, without another query.
    DBGridEh1->setResultSet(lines_);
}

Money SheetFrame::lineTotal() const
{
    Money t;
    const int c = lines_.indexOf(QStringLiteral("zje"));
    for (int r = 0; r < lines_.rowCount(); ++r) t += lines_.at(r, c).toMoney();
    return t;
}

// Money serves as a decimal number here, so fractions add up exactly: 1.5 and 2 give 3.5.
Money SheetFrame::quantityTotal() const
{
    Money t;
    const int c = lines_.indexOf(QStringLiteral("sl"));
    for (int r = 0; r < lines_.rowCount(); ++r) t += lines_.at(r, c).toMoney();
    return t;
}

// Only asks and changes nothing. The question comes last in the chain, so a sheet that is closed,
// empty or closing with its work kept is not asked about.
bool SheetFrame::mayCloseForSwitch()
{
    return closed_ || !hasAnyLines() || closingWithOk_ || messages().question(kind_.closeQuestion);
}

// A sheet with lines is given up, which the operator has agreed to in mayCloseForSwitch(); an
// empty one is opened again on the new set.
SetSwitchAware::Follow SheetFrame::followSwitch() const
{
    return hasAnyLines() && !closingWithOk_ ? Follow::Close : Follow::Remake;
}

bool SheetFrame::mayClose()
{
    if (closed_) return true;
    if (hasAnyLines() && !closingWithOk_) {
        // During a switch the question was already answered in mayCloseForSwitch(), so it is not
        // put twice.
        if (!screens().switching() && !messages().question(kind_.closeQuestion)) return false;
        // Given-up lines are removed from the database. With closingWithOk_ set this is skipped
        // and the lines stay.
        SheetLines::clearLines(db_, sheetId());
    }
    sheetClosing();
    DBGridEh1->saveLayout(kind_.formName);
    // Set last: if clearing the lines throws, the sheet still counts as open. Once set, a repeated
    // close passes without a question.
    closed_ = true;
    return true;
}

// An exception while closing is shown and keeps the sheet open. The accepted flag is also what the
// screen registry reads to decide whether the tab goes.
void SheetFrame::closeEvent(QCloseEvent* e)
{
    bool ok = false;
    try {
        ok = mayClose();
    } catch (const std::exception& ex) {
        messages().error(QString::fromUtf8(ex.what()));
        ok = false;
    }
    if (ok) e->accept();
    else e->ignore();
}

bool SheetFrame::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter and Space in the partner field open the choice instead of typing; other keys go on
        // to the field.
        if (o == Edit1 && (enter || k->key() == Qt::Key_Space)) {
            pickPartner();
            return true;
        }
        // Enter leads from AdvEdit2 over AdvEdit3, AdvComboBox2, AdvComboBox3 and Edit8 to the
        // save button, which only gets the focus and is not pressed. From AdvComboBox1 it leads to
        // Edit7.
        if (enter) {
            QWidget* next = nullptr;
            if (o == AdvComboBox1) next = Edit7;
            else if (o == AdvEdit2) next = AdvEdit3;
            else if (o == AdvEdit3) next = AdvComboBox2;
            else if (o == AdvComboBox2) next = AdvComboBox3;
            else if (o == AdvComboBox3) next = Edit8;
            else if (o == Edit8) next = SpeedButton5;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    } else if (e->type() == QEvent::MouseButtonDblClick && o == Edit1) {
        pickPartner();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void SheetFrame::deleteLine()
{
    if (!hasLines() || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(QStringLiteral("是否要删除该商品信息?"))) return;
    // The line is found by its Auto_ID and not by its row, so the order of the grid does not
    // matter.
    SheetLines::deleteLine(db_, DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toInt());
    OpenPJ();
}

// Adds the goods of a serial number to the sheet. The warehouse must be chosen first, because the
// serial is looked for in it; the field is emptied after success and refusal alike, ready for the
// next scan.
void SheetFrame::scanSerial(Money discount)
{
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(QStringLiteral("请先选择仓库！"));
        Edit6->clear();
        AdvComboBox1->setFocus();
        return;
    }
    const QString text = Edit6->text().trimmed();
    if (text.isEmpty()) return;
    // The add only says yes or no; the reason is worked out afterwards from the same number,
    // serial and warehouse.
    if (!SheetLines::addScannedSerial(db_, sheetId(), text, AdvComboBox1->currentText(), session().UseName, discount)) {
        messages().info(SheetLines::serialRefusal(db_, sheetId(), text, AdvComboBox1->currentText()));
        Edit6->clear();
        Edit6->setFocus();
        return;
    }
    Edit6->clear();
    OpenPJ();
    // The last row is made current, where the added line is expected after the reload.
    DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

// The rate is a factor, so 1 is the full price and anything above is cut to it: 1.2 becomes 1. The
// limit is repeated here for callers other than discountEntered().
void SheetFrame::applySheetDiscount(Money rate)
{
    if (rate > Money(1)) rate = Money(1);
    SheetLines::setSheetDiscount(db(), sheetId(), rate);
    OpenPJ();
}

void SheetFrame::discountEntered()
{
    // An empty field means no discount, a rate of 1. The rate is limited before it is shown, so
    // the field displays what is applied: 0.95 stays, 1.2 turns into 1.
    Money rate = AdvEdit6->text().trimmed().isEmpty() ? Money(1) : AdvEdit6->value();
    if (rate > Money(1)) rate = Money(1);
    AdvEdit6->setValue(rate);
    applySheetDiscount(rate);
}

// Stops at the first thing missing, names it and puts the focus there, so the operator is led
// through one gap at a time. The partner's id and message come from the caller.
bool SheetFrame::headerReady(const QString& partnerId, const QString& partnerMissing)
{
    const auto refuse = [](const QString& text, QWidget* focus) {
        messages().info(text);
        focus->setFocus();
        return false;
    };
    if (!hasLines()) return refuse(QStringLiteral("请选择商品信息！"), DBGridEh1);
    if (partnerId.isEmpty()) return refuse(partnerMissing, Edit1);
    if (AdvComboBox1->currentText().isEmpty()) return refuse(QStringLiteral("请选择出货仓库！"), AdvComboBox1);
    if (AdvComboBox2->currentText().isEmpty()) return refuse(QStringLiteral("请选择经办人！"), AdvComboBox2);
    if (AdvComboBox3->currentText().isEmpty()) return refuse(QStringLiteral("请选择付款方式！"), AdvComboBox3);
    return true;
}

// Shows the amounts once more under the captions of the sheet and returns the operator's choice,
// or 0 when the dialog was cancelled. It saves nothing itself.
int SheetFrame::askSaveChoice(Money due, Money received, Money discount, Money owed, const Money* prepayment, bool postingAllowed)
{
    TF_Hint hint(this);
    hint.Label1->setText(amountCaptions_.value(0));
    hint.Label2->setText(amountCaptions_.value(1));
    hint.Label3->setText(amountCaptions_.value(2));
    hint.Label4->setText(amountCaptions_.value(3));
    hint.AdvEdit1->setValue(due);
    hint.AdvEdit2->setValue(received);
    hint.AdvEdit3->setValue(discount);
    hint.AdvEdit4->setValue(owed);
    // A pointer, so that a prepayment of zero can still be shown; null means the sheet has none
    // and hides the row.
    if (prepayment) {
        hint.AdvEdit5->setValue(*prepayment);
    } else {
        hint.Label5->hide();
        hint.AdvEdit5->hide();
    }
    hint.setPostingAllowed(postingAllowed);
    if (hint.exec() != QDialog::Accepted) return 0;
    return hint.choice();
}
