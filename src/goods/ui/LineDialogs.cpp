/*
 * Builds the small dialogs in which a goods line is entered, changed, repriced or deleted. A
 * caller creates one, fills it through its setters or public widgets, runs it modally and, after
 * an accepted close, reads the values back; the static editLine and choose wrap that whole
 * sequence. The save methods follow one convention: a rule function returns a refusal text, an
 * empty text means yes, and a refusal is shown with the dialog left open. Serial numbers are kept
 * in pick_ or entry_, and the tables are redrawn from those, so a change goes to the model first
 * and to the table second.
 */
#include "LineDialogs.h"

#include "core/Messages.h"
#include "goods/Goods.h"
#include "kit/SheetLines.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

// QStringLiteral needs a literal, so S cannot wrap a variable; text that arrives as a char pointer
// goes through QString::fromUtf8 instead, as in heading.
#define S(x) QStringLiteral(x)

namespace {

// The discount check of every line dialog.
bool rateOk(Money rate, QWidget* box)
{
    // The rule and its wording live in SheetLines; this function adds the message and the focus. A
    // null box is allowed and just skips the focus.
    const QString refusal = SheetLines::discountRefusal(rate);
    if (refusal.isEmpty()) return true;
    messages().info(refusal);
    if (box) box->setFocus();
    return false;
}

// The sign check of a price or quantity box: the refusal at the box.
bool signOk(SheetLines::Field field, const MoneyEdit* box, Money current = Money())
{
    // current is handed on to the rule as the value the line had before. Callers with no earlier
    // value leave it at the default Money; TF_XG_SL passes the quantity it was opened with.
    const QString refusal = SheetLines::negativeRefusal(field, box->value(), current);
    if (refusal.isEmpty()) return true;
    messages().info(refusal);
    // The parameter is const because the check reads the box, but focusing and selecting are
    // non-const calls, hence the casts. Selecting the text lets the next keystroke replace the
    // refused number.
    const_cast<MoneyEdit*>(box)->setFocus();
    const_cast<MoneyEdit*>(box)->selectAll();
    return false;
}

QLabel* label(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// Makes the drop-down button beside a price box. The menu is handed back empty through the
// reference and filled later by addPriceEntry; it is a child of the button, so Qt deletes it with
// the button.
QToolButton* priceButton(QWidget* parent, QMenu*& menu)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(S("SpeedButton1"));
    b->setText(S("▼"));
    b->setToolTip(S("选择其它价格"));
    menu = new QMenu(b);
    b->setMenu(menu);
    // InstantPopup opens the menu on the press itself, as the button has no action of its own to
    // run.
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

// Adds one price to the drop-down. Choosing it puts the price into the box, whose valueChanged
// then updates the total just as typing would.
void addEntry(QMenu* menu, MoneyEdit* box, const QString& name, Money price)
{
    const QString shown = price.format(2);
    QAction* a = menu->addAction(name + shown);
    a->setToolTip(shown);
    // The box is the context object of the connection, so Qt drops the connection if the box is
    // destroyed before the menu. The price is parsed back from its two-decimal text, so the box
    // receives the figure the menu showed and not a longer one.
    QObject::connect(a, &QAction::triggered, box, [box, shown] {
        Money m;
        if (Money::tryParse(shown, m)) box->setValue(m);
    });
}

// Fills rows 0 to 2 of a four-column grid with the goods' code, name and function, and hands the
// three value labels back for setGoods. Callers place their own boxes from row 3 on; a row added
// here would collide with them.
void heading(QGridLayout* g, QWidget* parent, QLabel*& code, QLabel*& name, QLabel*& function, const char* codeCaption)
{
    code = new QLabel(parent);
    name = new QLabel(parent);
    function = new QLabel(parent);
    name->setWordWrap(true);
    g->addWidget(label(parent, QString::fromUtf8(codeCaption)), 0, 0);
    g->addWidget(code, 0, 1, 1, 3);
    g->addWidget(label(parent, S("商品名称：")), 1, 0);
    g->addWidget(name, 1, 1, 1, 3);
    g->addWidget(label(parent, S("主要功能：")), 2, 0);
    g->addWidget(function, 2, 1, 1, 3);
}

// Creates the two closing buttons and hands them back. Just the quit button is connected here;
// each dialog connects the other one to its own check or to accept.
void buttons(QDialog* d, QPushButton*& save, QPushButton*& quit, QBoxLayout* into, const QString& saveText = S("保存(F5)"),
             const QString& quitText = S("退出(Esc)"))
{
    save = makeButton(d, "Button1", saveText);
    quit = makeButton(d, "Button2", quitText);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(quit);
    into->addLayout(row);
    QObject::connect(quit, &QPushButton::clicked, d, &QDialog::reject);
}

// Binds F5 to the save button and Escape to reject. The pointer is copied into the handler, so
// buttons() must have created the button before this is called.
void previewF5(QDialog* d, QPushButton* save)
{
    auto* keys = new KeyPreview(d);
    keys->bind(Qt::Key_F5, [save] {
        // Moving the focus first makes the box being edited lose it and emit editingFinished, so a
        // price just typed in TF_Temp_SL2 reaches the serial rows before save reads them. A bare
        // click() would leave the focus where it was.
        save->setFocus();
        save->click();
    });
    keys->bind(Qt::Key_Escape, [d] { d->reject(); });
}

// Reads a list for a combo box. A failed read gives an empty list instead of an exception, so the
// dialog still opens and merely offers no choices.
QStringList setupLines(DbConnection& db, Goods::SetupList which)
{
    try {
        return Goods::setupList(db, which);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CheckCombo::CheckCombo(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this))
{
    // The combo is made editable so that its line edit can show several ticked items joined
    // together, and the line edit is read-only so that the text comes from the ticks or from
    // setCheckedText. lineEdit() is null until setEditable(true) has run, so that order matters.
    setModel(model_);
    setEditable(true);
    lineEdit()->setReadOnly(true);
    // A press in the open list flips the tick of the item under the mouse instead of choosing that
    // item as the current one.
    connect(view(), &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
        QStandardItem* item = model_->itemFromIndex(i);
        if (!item) return;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // The combo tries to close its list after the click; this flag makes hidePopup ignore that
        // one request, so several items can be ticked in one opening.
        keepOpen_ = true;
        refreshText();
    });
}

// Replaces the choices while keeping the value. Items still in the new list are ticked again; the
// text itself survives even where an item has gone.
void CheckCombo::setItems(const QStringList& items)
{
    // Taken before the clear, because emptying the model of an editable combo can change its line
    // edit as well.
    const QString text = checkedText();
    model_->clear();
    for (const QString& s : items) {
        auto* item = new QStandardItem(s);
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        model_->appendRow(item);
    }
    setCheckedText(text);
}

// The value is the text of the line edit and not the ticks, so a stored text that names unlisted
// items comes back unchanged until an item is pressed.
QString CheckCombo::checkedText() const { return lineEdit() ? lineEdit()->text() : QString(); }

void CheckCombo::setCheckedText(const QString& text)
{
    QStringList items;
    for (int i = 0; i < model_->rowCount(); ++i) items << model_->item(i)->text();
    // Goods::checkListItems matches the text against the known items, so the splitting rule stays
    // beside checkListText, which does the joining in refreshText.
    const QStringList on = Goods::checkListItems(text, items);
    for (int i = 0; i < model_->rowCount(); ++i)
        model_->item(i)->setCheckState(on.contains(model_->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    // A text naming items not in the list stays as it was given.
    lineEdit()->setText(text);
}

// Swallows the close request that follows a tick, once, and clears the flag so that the next
// request, such as a click outside the list, does close it.
void CheckCombo::hidePopup()
{
    if (keepOpen_) {
        keepOpen_ = false;
        return;
    }
    QComboBox::hidePopup();
    lineEdit()->setText(lineEdit()->text());
}

// Rebuilds the text from the ticks in list order, not in the order of clicking: with items A, B,
// C, ticking C and then A joins A and C. Names that are not in the list drop out here.
void CheckCombo::refreshText()
{
    QStringList on;
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->item(i)->checkState() == Qt::Checked) on << model_->item(i)->text();
    lineEdit()->setText(Goods::checkListText(on));
}

// ---------------------------------------------------------------------------

TF_Temp_SL2::TF_Temp_SL2(QWidget* parent) : QDialog(parent)
{
    // Quantity dialog for goods that may already have serials to choose from. setSerials decides
    // which of its two shapes it takes: with a serial list, where the ticks make the quantity, or
    // with the boxes alone.
    setObjectName(S("F_Temp_SL2"));
    setWindowTitle(S("输入数量"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    heading(g, this, Label4, Label5, Label6, "商品编号：");
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    SpeedButton1 = priceButton(this, PopupMenu1);
    AdvEdit2 = new RateEdit(this);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    AdvEdit3 = new MoneyEdit(this, 2);
    AdvEdit3->setObjectName(S("AdvEdit3"));
    AdvEdit4 = new MoneyEdit(this, 2);
    AdvEdit4->setObjectName(S("AdvEdit4"));
    // The total is derived by updateTotal and never typed.
    AdvEdit4->setReadOnly(true);
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(250);
    auto* price = new QHBoxLayout;
    price->addWidget(AdvEdit1);
    price->addWidget(SpeedButton1);
    PriceLabel = label(this, S("单价："));
    g->addWidget(PriceLabel, 3, 0);
    g->addLayout(price, 3, 1);
    g->addWidget(label(this, S("折扣率：")), 3, 2);
    g->addWidget(AdvEdit2, 3, 3);
    g->addWidget(label(this, S("数量：")), 4, 0);
    g->addWidget(AdvEdit3, 4, 1);
    g->addWidget(label(this, S("总金额：")), 4, 2);
    g->addWidget(AdvEdit4, 4, 3);
    g->addWidget(label(this, S("备注：")), 5, 0);
    g->addWidget(Edit1, 5, 1, 1, 3);
    lay->addLayout(g);

    // Both serial modes, the label above them and their lists sit in one container, so setSerials
    // can show or hide the whole part with one call.
    SerialPart = new QWidget(this);
    auto* sl = new QVBoxLayout(SerialPart);
    sl->setContentsMargins(0, 0, 0, 0);
    Label7 = new QLabel(SerialPart);
    Label7->setStyleSheet(S("color: blue"));
    sl->addWidget(Label7);
    PageControl1 = new QTabWidget(SerialPart);
    auto* quick = new QWidget;
    auto* ql = new QVBoxLayout(quick);
    auto* qrow = new QHBoxLayout;
    Edit2 = makeEdit(quick, "Edit2");
    Edit2->setMaxLength(50);
    CheckBox1 = makeCheck(quick, "CheckBox1", S("全选"));
    qrow->addWidget(label(quick, S("快速选择串号：")));
    qrow->addWidget(Edit2, 1);
    qrow->addWidget(CheckBox1);
    ql->addLayout(qrow);
    StringGrid1 = new QTableWidget(0, 5, quick);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({S("选择"), S("串号"), S("单价"), S("颜色"), S("配置")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 40);
    StringGrid1->setColumnWidth(1, 150);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    ql->addWidget(StringGrid1);
    PageControl1->addTab(quick, S("快速选择模式"));
    auto* paste = new QWidget;
    auto* pl = new QVBoxLayout(paste);
    Memo1 = new QPlainTextEdit(paste);
    Memo1->setObjectName(S("Memo1"));
    Label10 = new QLabel(S("共0个串号"), paste);
    pl->addWidget(label(paste, S("可以用扫描枪输入或直接粘贴。")));
    pl->addWidget(Memo1);
    pl->addWidget(Label10);
    PageControl1->addTab(paste, S("扫描粘贴模式"));
    sl->addWidget(PageControl1);
    lay->addWidget(SerialPart, 1);
    buttons(this, Button1, Button2, lay);
    resize(560, 520);

    // Price, rate and quantity each recompute the total, whether the change was typed, chosen from
    // the price menu or set from the ticks by updateQuantity.
    connect(AdvEdit1, &MoneyEdit::valueChanged, this, [this] { updateTotal(); });
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this] { updateTotal(); });
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this] { updateTotal(); });
    // Uses editingFinished and not valueChanged, so the serial rows receive a completed price
    // instead of every intermediate one: typing 120 does not first apply 1 and then 12. Without
    // serials there are no rows to reprice.
    connect(AdvEdit1, &QLineEdit::editingFinished, this, [this] {
        if (!serialPartShown()) return;
        pick_.applyPrice(AdvEdit1->value());
        fillList();
    });
    // Enter hands the typed text to pick_, which may change both the ticks and the visible rows,
    // so the list and the quantity are refreshed together. The text stays selected, ready to be
    // replaced by the next scan.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        pick_.quickSelect(Edit2->text());
        fillList();
        updateQuantity();
        Edit2->selectAll();
    });
    // clicked fires for the user's own clicks and not for setChecked, so code that sets this box
    // does not tick serials as a side effect.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        pick_.tickVisible(on);
        fillList();
        updateQuantity();
    });
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // fillList creates and changes items, which emits this signal too; without the guard,
        // redrawing would write back into the rows being drawn.
        if (filling_) return;
        // The index into pick_.rows() travels with the cell, since the table shows just the
        // visible rows: with rows 2 and 5 visible, table row 1 carries 5. Using item->row() would
        // change the wrong serial.
        const int row = item->data(Qt::UserRole).toInt();
        if (item->column() == 0) {
            pick_.setTicked(row, item->checkState() == Qt::Checked);
            // The quantity is refreshed but the table is not refilled, as fillList would delete
            // the very item whose signal is being handled.
            updateQuantity();
        } else if (item->column() == 2) {
            Money m;
            // An edited price goes into that one serial. Text that does not parse leaves the
            // stored price as it was, and the next fillList shows that price again.
            if (Money::tryParse(item->text(), m)) pick_.rows().at(size_t(row)).dj = m;
        }
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label10->setText(LineDialogs::pasteCounter(Memo1->toPlainText())); });
    connect(Button1, &QPushButton::clicked, this, &TF_Temp_SL2::save);
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3}, Button1, this);
    previewF5(this, Button1);
}

void TF_Temp_SL2::setGoods(const GoodsHeading& g)
{
    Label4->setText(g.code);
    Label5->setText(g.name);
    Label6->setText(g.function);
}

void TF_Temp_SL2::addPriceEntry(const QString& name, Money price) { addEntry(PopupMenu1, AdvEdit1, name, price); }

// Takes over the serials and fixes the dialog's shape for them. The previous pick_ is replaced,
// ticks included, so a second call starts afresh.
void TF_Temp_SL2::setSerials(std::vector<Pickers::SerialRow> rows)
{
    pick_ = LineDialogs::SerialPick(std::move(rows));
    // Kept as a flag because isVisible() is false for a child until the dialog itself is shown,
    // and callers prepare the dialog before that.
    serialShown_ = !pick_.rows().empty();
    SerialPart->setVisible(serialShown_);
    if (!serialShown_) {
        // Without serials nothing counts the quantity, so it starts at 1 and is the user's to
        // change.
        AdvEdit3->setValue(Money(1));
        // Without serials the dialog is only its boxes, as compact as the
        // purchase one.
        layout()->activate();
        // Follows the activation, so the size is taken from a layout that already leaves out the
        // hidden serial part.
        adjustSize();
        return;
    }
    fillList();
    updateQuantity();
}

bool TF_Temp_SL2::serialPartShown() const { return serialShown_; }

// Hides the column only; the serials keep their prices in pick_, and picked() still returns them.
void TF_Temp_SL2::setPriceColumnVisible(bool on) { StringGrid1->setColumnHidden(2, !on); }

void TF_Temp_SL2::setQuantityReadOnly(bool on) { AdvEdit3->setReadOnly(on); }

// Redraws the table from pick_. It must run after each change to the ticks, the prices or the
// visible set, since the table holds no state of its own beyond the row index in each cell.
void TF_Temp_SL2::fillList()
{
    filling_ = true;
    const auto& visible = pick_.visible();
    StringGrid1->setRowCount(int(visible.size()));
    for (int r = 0; r < int(visible.size()); ++r) {
        // visible holds indices into rows(), so the lookup takes two steps: the table row gives
        // the index and the index gives the serial.
        const Pickers::SerialRow& row = pick_.rows()[size_t(visible[size_t(r)])];
        auto* tick = new QTableWidgetItem;
        // The tick cell can be checked but neither selected nor edited, so no text editor opens in
        // it.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.xz ? Qt::Checked : Qt::Unchecked);
        const QStringList texts{row.ch, row.dj.format(2), row.ys, row.pz};
        StringGrid1->setItem(r, 0, tick);
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Text column 1 is the price, shown in table column 2, which is the column the
            // itemChanged handler reads back. Making another column editable here would accept
            // typing that nobody stores.
            item->setFlags(c == 1 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            StringGrid1->setItem(r, c + 1, item);
        }
        // Runs once all five cells of the row exist, because item(r, c) returns null for a cell
        // that has not been set.
        for (int c = 0; c < 5; ++c) StringGrid1->item(r, c)->setData(Qt::UserRole, visible[size_t(r)]);
    }
    filling_ = false;
}

// With serials the quantity is the number of ticks, so three ticks give 3 and overwrite what was
// in the box. Without serials the typed quantity is left alone.
void TF_Temp_SL2::updateQuantity()
{
    if (serialShown_) AdvEdit3->setValue(Money(pick_.tickedCount()));
}

// Rate times price times quantity: 0.9, 100 and 2 give 180. The rate is a plain factor here and is
// not divided by 100.
void TF_Temp_SL2::updateTotal() { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit1->value() * AdvEdit3->value()); }

// Collects the boxes and the serials for the caller. All serial rows go along, ticked or not, and
// xz tells them apart; serialPart says whether the list was in use at all.
Pickers::Picked TF_Temp_SL2::picked() const
{
    Pickers::Picked p;
    p.price = AdvEdit1->value();
    p.dzl = AdvEdit2->value();
    p.quantity = AdvEdit3->value();
    p.note = Edit1->text();
    p.serialPart = serialShown_;
    p.serials = pick_.rows();
    p.priceBoxEnabled = AdvEdit1->isEnabled();
    return p;
}

void TF_Temp_SL2::save()
{
    // A disabled rate box is not checked, since the user could not correct the value the message
    // complains about.
    if (AdvEdit2->isEnabled() && !rateOk(AdvEdit2->value(), AdvEdit2)) return;
    if (!signOk(SheetLines::Field::Price, AdvEdit1) || !signOk(SheetLines::Field::Quantity, AdvEdit3)) return;
    int bad = -1;
    // Text in the paste page counts as well as the ticks, so saving applies it first. On a
    // refusal, bad receives the number of the line in question.
    const QString refusal = pick_.pasteTick(Memo1->toPlainText(), &bad);
    // Done before the refusal is looked at, so the list and the quantity match pick_ whether the
    // dialog closes or stays open.
    fillList();
    updateQuantity();
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // Page 1 is the paste page. It is brought to the front because the user may have pressed
        // save from the other page, where the refused line cannot be seen.
        PageControl1->setCurrentIndex(1);
        Memo1->setFocus();
        const QTextBlock block = Memo1->document()->findBlockByNumber(bad);
        QTextCursor c(block);
        // The cursor starts at the beginning of the block, and moving it to the end with the
        // anchor kept selects the whole refused line.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(c);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_Temp_SL1::TF_Temp_SL1(DbConnection& db, QWidget* parent) : QDialog(parent)
{
    // Quantity dialog for goods whose serials are still to be typed, scanned or pasted. Entered
    // serials collect in entry_, one by one through addSerial or in bulk through saveBatch, and
    // their number becomes the quantity.
    setObjectName(S("F_Temp_SL1"));
    setWindowTitle(S("输入数量"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    heading(g, this, Label4, Label5, Label6, "商品编号：");
    PriceLabel = label(this, S("进价："));
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    SpeedButton1 = priceButton(this, PopupMenu1);
    AdvEdit2 = new MoneyEdit(this, 3);
    AdvEdit2->setObjectName(S("AdvEdit2"));
    // Set before the signals are connected, so this start value computes no total; the first
    // change of price or quantity does.
    AdvEdit2->setValue(Money(1));
    AdvEdit3 = new MoneyEdit(this, 2);
    AdvEdit3->setReadOnly(true);
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(250);
    auto* price = new QHBoxLayout;
    price->addWidget(AdvEdit1);
    price->addWidget(SpeedButton1);
    g->addWidget(PriceLabel, 3, 0);
    g->addLayout(price, 3, 1);
    g->addWidget(label(this, S("数量：")), 3, 2);
    g->addWidget(AdvEdit2, 3, 3);
    g->addWidget(label(this, S("总金额：")), 4, 0);
    g->addWidget(AdvEdit3, 4, 1);
    g->addWidget(label(this, S("备注：")), 4, 2);
    g->addWidget(Edit1, 4, 3);
    lay->addLayout(g);
    CheckBox1 = makeCheck(this, "CheckBox1", S("该商品有串号"));
    // Also set before its connection, so showSerialPart does not run here; the serial part is
    // simply visible from the start.
    CheckBox1->setChecked(true);
    lay->addWidget(CheckBox1);

    auto* box = new QGroupBox(S("串号录入"), this);
    SerialPart = box;
    auto* sg = new QGridLayout(box);
    RadioButton1 = new QRadioButton(S("单个"), box);
    RadioButton2 = new QRadioButton(S("批量"), box);
    RadioButton1->setChecked(true);
    SerialPriceLabel = label(box, S("进价："));
    AdvEdit4 = new MoneyEdit(box, 2);
    ComboBox1 = new QComboBox(box);
    ComboBox1->setEditable(true);
    ComboBox1->addItems(setupLines(db, Goods::SetupList::Colour));
    // Adding items to an empty combo makes the first one current. Clearing the text keeps that
    // first colour from being recorded for serials where nobody chose one.
    ComboBox1->setCurrentText(QString());
    ComboBox2 = new CheckCombo(box);
    ComboBox2->setItems(setupLines(db, Goods::SetupList::Configuration));
    CheckBox2 = makeCheck(box, "CheckBox2", S("锁定下列内容"));
    Edit2 = makeEdit(box, "Edit2");
    Edit2->setMaxLength(50);
    SpeedButton2 = makeButton(box, "SpeedButton2", S("+"));
    SpeedButton2->setToolTip(S("添加串号"));
    Button3 = makeButton(box, "Button3", S("编辑串号"));
    Button4 = makeButton(box, "Button4", S("保存串号"));
    Label12 = new QLabel(box);
    sg->addWidget(RadioButton1, 0, 0);
    sg->addWidget(RadioButton2, 0, 1);
    sg->addWidget(CheckBox2, 0, 3);
    sg->addWidget(SerialPriceLabel, 1, 0);
    sg->addWidget(AdvEdit4, 1, 1);
    sg->addWidget(label(box, S("颜色：")), 1, 2);
    sg->addWidget(ComboBox1, 1, 3);
    sg->addWidget(label(box, S("配置：")), 2, 0);
    sg->addWidget(ComboBox2, 2, 1, 1, 3);
    sg->addWidget(label(box, S("串号：")), 3, 0);
    sg->addWidget(Edit2, 3, 1, 1, 2);
    sg->addWidget(SpeedButton2, 3, 3);
    sg->addWidget(Button3, 4, 0);
    sg->addWidget(Button4, 4, 1);
    sg->addWidget(Label12, 4, 2);
    Panel2 = new QWidget(box);
    auto* pl = new QVBoxLayout(Panel2);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(S("Memo1"));
    Label13 = new QLabel(S("共0个串号"), Panel2);
    auto* pb = new QHBoxLayout;
    auto* panelSave = makeButton(Panel2, "Button5", S("保存"));
    auto* panelQuit = makeButton(Panel2, "Button6", S("退出"));
    pb->addWidget(Label13);
    pb->addStretch();
    pb->addWidget(panelSave);
    pb->addWidget(panelQuit);
    pl->addWidget(Memo1);
    pl->addLayout(pb);
    Panel2->hide();
    sg->addWidget(Panel2, 5, 0, 1, 4);
    StringGrid1 = new QTableWidget(0, 4, box);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({S("串号"), S("进价"), S("颜色"), S("配置")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setColumnWidth(0, 150);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    sg->addWidget(StringGrid1, 6, 0, 1, 4);
    lay->addWidget(box, 1);
    buttons(this, Button1, Button2, lay);
    resize(560, 560);

    // Switches between the single entry row and the batch buttons. The two radio buttons share a
    // parent and exclude each other, so watching the first covers both directions; the direct call
    // sets the starting state.
    auto mode = [this] {
        const bool single = RadioButton1->isChecked();
        Edit2->setVisible(single);
        SpeedButton2->setVisible(single);
        Button3->setVisible(!single);
        Button4->setVisible(!single);
        Label12->setVisible(!single);
    };
    connect(RadioButton1, &QRadioButton::toggled, this, mode);
    mode();
    connect(CheckBox1, &QCheckBox::toggled, this, &TF_Temp_SL1::showSerialPart);
    // Locks price, colour and configuration against accidental changes during scanning. The
    // disabled boxes keep their contents, and addSerial and saveBatch go on reading them for each
    // serial.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit4->setEnabled(!on);
        ComboBox1->setEnabled(!on);
        ComboBox2->setEnabled(!on);
    });
    // The purchase price is also the proposed price of the next serial, so 12 at quantity 3 gives
    // a total of 36 and puts 12 into the serial price box. Serials already entered are not touched
    // by this.
    connect(AdvEdit1, &MoneyEdit::valueChanged, this, [this](Money m) {
        AdvEdit4->setValue(m);
        AdvEdit3->setValue(AdvEdit2->value() * m);
    });
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this](Money m) { AdvEdit3->setValue(m * AdvEdit1->value()); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Temp_SL1::addSerial);
    // A scanner ends each serial with Enter: that adds it at the price and
    // colour the boxes hold; Enter in the empty box moves on to them.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!Edit2->text().trimmed().isEmpty()) addSerial();
        else AdvEdit4->setFocus();
    });
    connect(Button3, &QPushButton::clicked, this, [this] {
        Panel2->show();
        Memo1->setFocus();
    });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label13->setText(LineDialogs::pasteCounter(Memo1->toPlainText())); });
    // Closes the paste panel and carries its count to the label outside it. Nothing has entered
    // entry_ yet; that happens in saveBatch when Button4 is pressed.
    connect(panelSave, &QPushButton::clicked, this, [this] {
        Panel2->hide();
        Label12->setText(Label13->text());
    });
    // Just hides the panel: the pasted text stays and is there again when the panel is reopened.
    connect(panelQuit, &QPushButton::clicked, Panel2, &QWidget::hide);
    connect(Button4, &QPushButton::clicked, this, &TF_Temp_SL1::saveBatch);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu;
        menu.addAction(S("删除"), this, [this] {
            const int r = StringGrid1->currentRow();
            // currentRow() is -1 while no cell is current, for instance in an empty list, and
            // removing at that index must not be tried.
            if (r < 0 || r >= entry_.quantity()) return;
            entry_.remove(r);
            fillList();
        });
        menu.addAction(S("删除所有"), this, [this] {
            entry_.clear();
            fillList();
        });
        // The click position is in viewport coordinates, so it is mapped from the viewport and not
        // from the table. exec blocks until the menu closes, which is why the menu can live on the
        // stack.
        menu.exec(StringGrid1->viewport()->mapToGlobal(p));
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Temp_SL1::save);
    new EnterChain({AdvEdit1, AdvEdit2}, Button1, this);
    previewF5(this, Button1);
}

void TF_Temp_SL1::setGoods(const GoodsHeading& g)
{
    Label4->setText(g.code);
    Label5->setText(g.name);
    Label6->setText(g.function);
}

void TF_Temp_SL1::addPriceEntry(const QString& name, Money price) { addEntry(PopupMenu1, AdvEdit1, name, price); }

// Turns the dialog's wording from purchase price to overage price. It changes captions alone; the
// boxes, the checks and picked() work as before.
void TF_Temp_SL1::setOverage()
{
    PriceLabel->setText(S("报溢价："));
    SerialPriceLabel->setText(S("报溢价："));
    StringGrid1->setHorizontalHeaderLabels({S("串号"), S("报溢价"), S("颜色"), S("配置")});
}

// Follows the check box. The dialog is resized each time, so no empty space is left where the
// hidden group was.
void TF_Temp_SL1::showSerialPart(bool on)
{
    SerialPart->setVisible(on);
    adjustSize();
}

// Redraws the serial table from entry_ and then brings the quantity into line. Call it after each
// add, remove or clear.
void TF_Temp_SL1::fillList()
{
    const auto& rows = entry_.rows();
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList texts{rows[size_t(r)].ch, rows[size_t(r)].dj.format(2), rows[size_t(r)].ys, rows[size_t(r)].pz};
        for (int c = 0; c < 4; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    // The count replaces the quantity if there are serials or the goods are marked as having them,
    // so deleting the last serial with the mark set gives 0. With the mark cleared and no serials,
    // the typed quantity stays.
    if (!rows.empty() || CheckBox1->isChecked()) AdvEdit2->setValue(Money(entry_.quantity()));
}

// Adds the serial in Edit2 with the price, colour and configuration that the boxes hold at this
// moment. The button and a scanner's Enter both end up here.
void TF_Temp_SL1::addSerial()
{
    const QString refusal = entry_.add(Edit2->text(), AdvEdit4->value(), ComboBox1->currentText(), ComboBox2->checkedText());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        Edit2->setFocus();
        // A refused serial stays in the box but selected, so the next scan replaces it instead of
        // being appended to it.
        Edit2->selectAll();
        return;
    }
    fillList();
    Edit2->clear();
    Edit2->setFocus();
}

// Adds each pasted serial with one common price, colour and configuration. On a refusal the panel
// is reopened with its text intact, so that the user can correct it and try again; after success
// the text and both counters are reset.
void TF_Temp_SL1::saveBatch()
{
    const QString refusal = entry_.addBatch(Memo1->toPlainText(), AdvEdit4->value(), ComboBox1->currentText(), ComboBox2->checkedText());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        Panel2->show();
        Memo1->setFocus();
        return;
    }
    fillList();
    Memo1->clear();
    Label12->clear();
    Label13->setText(S("共0个串号"));
}

// Translates the entries into the same structure TF_Temp_SL2 returns. No rate is set, since this
// dialog has no rate box, and serialPart comes from the check box and not from the number of rows.
Pickers::Picked TF_Temp_SL1::picked() const
{
    Pickers::Picked p;
    p.price = AdvEdit1->value();
    p.quantity = AdvEdit2->value();
    p.note = Edit1->text();
    p.serialPart = CheckBox1->isChecked();
    for (const auto& e : entry_.rows()) {
        Pickers::SerialRow row;
        row.ch = e.ch;
        row.dj = e.dj;
        row.ys = e.ys;
        row.pz = e.pz;
        // Each serial in entry_ was entered on purpose, so it counts as chosen; in TF_Temp_SL2
        // this flag carries the user's tick.
        row.xz = true;
        p.serials.push_back(row);
    }
    return p;
}

void TF_Temp_SL1::save()
{
    if (!signOk(SheetLines::Field::Price, AdvEdit1) || !signOk(SheetLines::Field::Quantity, AdvEdit2)) return;
    // entry_ judges whether its serials fit the check box, which is why the box's state is passed
    // in. The focus then goes to the serial box, where the next entry is made.
    const QString refusal = entry_.saveRefusal(CheckBox1->isChecked());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        Edit2->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_sl::TF_sl(QWidget* parent) : QDialog(parent)
{
    // Quantity dialog for goods sold in a main and possibly an auxiliary unit. The chosen unit
    // sets the price, and no serials are involved.
    setObjectName(S("F_sl"));
    setWindowTitle(S("输入商品数量"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    Label7 = new QLabel(this);
    Label8 = new QLabel(this);
    g->addWidget(label(this, S("商品编码：")), 0, 0);
    g->addWidget(Label5, 0, 1);
    g->addWidget(label(this, S("商品名称：")), 0, 2);
    g->addWidget(Label6, 0, 3);
    g->addWidget(label(this, S("规    格：")), 1, 0);
    g->addWidget(Label7, 1, 1);
    g->addWidget(label(this, S("型    号：")), 1, 2);
    g->addWidget(Label8, 1, 3);
    UnitList = new QTableWidget(0, 3, this);
    UnitList->setObjectName(S("UnitList"));
    UnitList->horizontalHeader()->hide();
    UnitList->verticalHeader()->hide();
    UnitList->setSelectionBehavior(QAbstractItemView::SelectRows);
    UnitList->setSelectionMode(QAbstractItemView::SingleSelection);
    UnitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UnitList->setMaximumHeight(64);
    UnitList->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(label(this, S("单    位：")), 2, 0);
    g->addWidget(UnitList, 2, 1, 1, 3);
    PriceLabel = label(this, S("进价："));
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit2 = new MoneyEdit(this, 3);
    AdvEdit3 = new RateEdit(this);
    DiscountLabel = label(this, S("折扣率："));
    AdvEdit4 = new MoneyEdit(this, 2);
    AdvEdit4->setReadOnly(true);
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(250);
    g->addWidget(PriceLabel, 3, 0);
    g->addWidget(AdvEdit1, 3, 1);
    g->addWidget(label(this, S("数量：")), 3, 2);
    g->addWidget(AdvEdit2, 3, 3);
    g->addWidget(DiscountLabel, 4, 0);
    g->addWidget(AdvEdit3, 4, 1);
    g->addWidget(label(this, S("总金额：")), 4, 2);
    g->addWidget(AdvEdit4, 4, 3);
    g->addWidget(label(this, S("备注：")), 5, 0);
    g->addWidget(Edit1, 5, 1, 1, 3);
    lay->addLayout(g);
    buttons(this, Button1, Button2, lay);
    // The rate starts hidden; whoever needs it shows both the label and the box. While the box is
    // hidden, updateTotal leaves its value out.
    DiscountLabel->hide();
    AdvEdit3->hide();
    // The cast gives the braced list a single element type; with a RateEdit pointer among
    // MoneyEdit pointers the loop would not compile.
    for (MoneyEdit* e : {AdvEdit1, AdvEdit2, static_cast<MoneyEdit*>(AdvEdit3)})
        connect(e, &MoneyEdit::valueChanged, this, [this] { updateTotal(); });
    // Choosing a unit overwrites the price, including one typed by hand. RetailPrice and
    // UnitConnec are read at that moment, so they must be set before the user can change the row.
    // A row of -1 means no current row and leaves the price alone.
    connect(UnitList, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) AdvEdit1->setValue(LineDialogs::unitPrice(row, RetailPrice, UnitConnec));
    });
    connect(Button1, &QPushButton::clicked, this, &TF_sl::save);
    new EnterChain({UnitList, AdvEdit1, AdvEdit2, AdvEdit3, Edit1}, Button1, this);
    previewF5(this, Button1);
}

// Fills the unit list and preselects the line's unit. It can be called again, as the old rows are
// removed first.
void TF_sl::setUnits(const QString& baseUnit, const QString& auxUnit, const QString& relation, const QString& current)
{
    // Without the blocker, selecting the current unit below would fire currentCellChanged and
    // replace the price the caller has put in the box.
    QSignalBlocker block(UnitList);
    UnitList->setRowCount(0);
    auto add = [this](const QString& kind, const QString& unit, const QString& text) {
        const int r = UnitList->rowCount();
        UnitList->insertRow(r);
        UnitList->setItem(r, 0, new QTableWidgetItem(kind));
        UnitList->setItem(r, 1, new QTableWidgetItem(unit));
        UnitList->setItem(r, 2, new QTableWidgetItem(text));
    };
    // The order is fixed: the main unit is row 0 and the auxiliary unit row 1, and that row number
    // is what LineDialogs::unitPrice receives.
    add(S("主单位"), baseUnit, QString());
    if (!auxUnit.isEmpty()) add(S("辅助单位"), auxUnit, relation);
    // Row 1 is chosen only if there is an auxiliary unit and it equals current; an empty or
    // unknown current falls back to the main unit.
    UnitList->setCurrentCell(!auxUnit.isEmpty() && current == auxUnit ? 1 : 0, 0);
}

// Gives the unit's name from column 1, or an empty string while no row is current.
QString TF_sl::unitName() const
{
    const int r = UnitList->currentRow();
    return r >= 0 && UnitList->item(r, 1) ? UnitList->item(r, 1)->text() : QString();
}

void TF_sl::updateTotal()
{
    // A hidden rate counts as 1, so price 10 and quantity 3 give 30 whatever the hidden box holds;
    // with the box shown at 0.9 the total is 27.
    const Money rate = AdvEdit3->isVisible() ? AdvEdit3->value() : Money(1);
    AdvEdit4->setValue(AdvEdit2->value() * AdvEdit1->value() * rate);
}

void TF_sl::save()
{
    if (!rateOk(AdvEdit3->value(), AdvEdit3)) return;
    if (!signOk(SheetLines::Field::Price, AdvEdit1) || !signOk(SheetLines::Field::Quantity, AdvEdit2)) return;
    accept();
}

// ---------------------------------------------------------------------------

TF_XG_SL::TF_XG_SL(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // Dialog for changing one existing line. setLine must run before it is shown, since it loads
    // the values and also decides which boxes may be changed; editLine does this in the right
    // order and writes the result back.
    setObjectName(S("F_XG_SL"));
    setWindowTitle(S("修改商品"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    heading(g, this, Label4, Label5, Label6, "商品编号：");
    AdvEdit1 = new MoneyEdit(this, 2);
    AdvEdit2 = new RateEdit(this);
    AdvEdit3 = new MoneyEdit(this, 2);
    AdvEdit4 = new MoneyEdit(this, 2);
    AdvEdit4->setReadOnly(true);
    Edit2 = makeEdit(this, "Edit2");
    Edit2->setMaxLength(50);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->addItems(setupLines(db, Goods::SetupList::Colour));
    ComboBox2 = new CheckCombo(this);
    ComboBox2->setItems(setupLines(db, Goods::SetupList::Configuration));
    SpeedButton1 = makeButton(this, "SpeedButton1", S("..."));
    SpeedButton1->setToolTip(S("编辑内容"));
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(250);
    g->addWidget(label(this, S("单价：")), 3, 0);
    g->addWidget(AdvEdit1, 3, 1);
    g->addWidget(label(this, S("折扣率：")), 3, 2);
    g->addWidget(AdvEdit2, 3, 3);
    g->addWidget(label(this, S("数量：")), 4, 0);
    g->addWidget(AdvEdit3, 4, 1);
    g->addWidget(label(this, S("总金额：")), 4, 2);
    g->addWidget(AdvEdit4, 4, 3);
    g->addWidget(label(this, S("串号：")), 5, 0);
    g->addWidget(Edit2, 5, 1);
    g->addWidget(label(this, S("颜色：")), 5, 2);
    g->addWidget(ComboBox1, 5, 3);
    auto* pz = new QHBoxLayout;
    pz->addWidget(ComboBox2, 1);
    pz->addWidget(SpeedButton1);
    g->addWidget(label(this, S("配置：")), 6, 0);
    g->addLayout(pz, 6, 1, 1, 3);
    g->addWidget(label(this, S("备注：")), 7, 0);
    g->addWidget(Edit1, 7, 1, 1, 3);
    lay->addLayout(g);
    Panel1 = new QGroupBox(S("编辑基本配置"), this);
    auto* pl = new QHBoxLayout(Panel1);
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(S("Memo1"));
    auto* side = new QVBoxLayout;
    side->addWidget(label(Panel1, S("请在左边框中\n编辑，每个配\n置写成一行。")));
    auto* pSave = makeButton(Panel1, "Button3", S("保存"));
    auto* pQuit = makeButton(Panel1, "Button4", S("退出"));
    side->addWidget(pSave);
    side->addWidget(pQuit);
    pl->addWidget(Memo1, 1);
    pl->addLayout(side);
    Panel1->hide();
    lay->addWidget(Panel1);
    buttons(this, Button1, Button2, lay);

    for (MoneyEdit* e : {AdvEdit1, static_cast<MoneyEdit*>(AdvEdit2), AdvEdit3})
        connect(e, &MoneyEdit::valueChanged, this, [this] { updateTotal(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        // Read again from the database at each opening, so the editor starts from the stored list
        // and not from edits that were abandoned earlier.
        Memo1->setPlainText(setupLines(db_, Goods::SetupList::Configuration).join(QLatin1Char('\n')));
        Panel1->show();
    });
    connect(pSave, &QPushButton::clicked, this, [this] {
        try {
            // saveSetupList returns the list to show, and setItems keeps the line's configuration
            // text while replacing the choices. If saving throws, the message is shown, the
            // choices stay as they were and the text can still be corrected in the open panel.
            ComboBox2->setItems(Goods::saveSetupList(db_, Goods::SetupList::Configuration, Memo1->toPlainText()));
        } catch (const std::exception& e) {
            messages().info(QString::fromUtf8(e.what()));
        }
    });
    connect(pQuit, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(Button1, &QPushButton::clicked, this, &TF_XG_SL::save);
    new EnterChain({AdvEdit1, AdvEdit2, AdvEdit3, Edit1}, Button1, this);
    new EnterChain({Edit2, ComboBox1, ComboBox2, Edit1}, Button1, this);
    previewF5(this, Button1);
}

void TF_XG_SL::setGoods(const GoodsHeading& g)
{
    Label4->setText(g.code);
    Label5->setText(g.name);
    Label6->setText(g.function);
}

// Loads the line and sets the rights for it. leavesStock locks serial, colour and configuration,
// while priceRight opens or locks price and rate.
void TF_XG_SL::setLine(const SheetLines::LineValues& v, bool leavesStock, bool priceRight)
{
    AdvEdit1->setValue(v.dj);
    AdvEdit2->setValue(v.dzl);
    AdvEdit3->setValue(v.sl);
    // The original quantity is kept apart from the box, so that save can give the sign rule the
    // value the line had before the user changed it.
    lineQuantity_ = v.sl;
    Edit2->setText(v.ch);
    ComboBox1->setCurrentText(v.ys);
    ComboBox2->setCheckedText(v.pz);
    Edit1->setText(v.bz);
    // The quantity of a line that carries a serial follows from that serial, so it can be read but
    // not typed over.
    AdvEdit3->setReadOnly(SheetLines::isSerialLine(v.ch));
    for (QWidget* w : std::initializer_list<QWidget*>{Edit2, ComboBox1, ComboBox2, SpeedButton1}) w->setEnabled(!leavesStock);
    AdvEdit1->setEnabled(priceRight);
    AdvEdit2->setEnabled(priceRight);
}

// The values are matched by position: quantity comes before rate and note before configuration,
// unlike the order on screen. Several neighbours share a type, so a swap would compile without a
// word.
SheetLines::LineValues TF_XG_SL::values() const
{
    return {AdvEdit1->value(), AdvEdit3->value(), AdvEdit2->value(), Edit2->text(), ComboBox1->currentText(), Edit1->text(),
            ComboBox2->checkedText()};
}

void TF_XG_SL::updateTotal() { AdvEdit4->setValue(AdvEdit2->value() * AdvEdit1->value() * AdvEdit3->value()); }

void TF_XG_SL::save()
{
    if (!rateOk(AdvEdit2->value(), AdvEdit2)) return;
    // Only the quantity check gets the earlier value; the price is judged on its own.
    if (!signOk(SheetLines::Field::Price, AdvEdit1) || !signOk(SheetLines::Field::Quantity, AdvEdit3, lineQuantity_)) return;
    accept();
}

// Runs the whole change of one line: fill, show, write back. The result is true just when the line
// was written, so a caller can reload on true; cancelling and a write that was not carried out
// both give false.
bool TF_XG_SL::editLine(DbConnection& db, int64_t autoId, QWidget* parent, const GoodsHeading& g,
                        const SheetLines::LineValues& v, bool leavesStock, bool priceRight)
{
    TF_XG_SL dlg(db, parent);
    dlg.setGoods(g);
    dlg.setLine(v, leavesStock, priceRight);
    if (dlg.exec() != QDialog::Accepted) return false;
    const SheetLines::EditResult r = SheetLines::writeBack(db, autoId, dlg.values());
    // The message is independent of the outcome, so it is shown whenever there is one and the
    // outcome alone decides the return value.
    if (!r.message.isEmpty()) messages().info(r.message);
    return r.outcome == SheetLines::EditOutcome::Written;
}

// ---------------------------------------------------------------------------

TF_SelectPrice::TF_SelectPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("F_SelectPrice"));
    setWindowTitle(S("选择价格"));
    auto* lay = new QVBoxLayout(this);
    // The real header is hidden and row 0 serves as the title row, so the prices begin at row 1.
    // The shift by one recurs in setPrices and in choose.
    StringGrid1 = new QTableWidget(1, 2, this);
    StringGrid1->setObjectName(S("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setColumnWidth(0, 120);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(StringGrid1);
    QPushButton *ok, *cancel;
    buttons(this, ok, cancel, lay, S("确定"), S("取消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // A double click on any row, the title row too, answers the current row.
    StringGrid1->viewport()->installEventFilter(this);
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    resize(280, 220);
}

void TF_SelectPrice::setPrices(const std::vector<Pickers::PriceEntry>& prices)
{
    prices_ = prices;
    // One row more than there are prices, for the title row.
    StringGrid1->setRowCount(int(prices.size()) + 1);
    auto title = [this](int c, const QString& t) {
        auto* item = new QTableWidgetItem(t);
        // Enabled but not selectable, so the title row cannot be highlighted like a price.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        StringGrid1->setItem(0, c, item);
    };
    title(0, S("价格类型"));
    title(1, S("价格"));
    for (int r = 0; r < int(prices.size()); ++r) {
        StringGrid1->setItem(r + 1, 0, new QTableWidgetItem(prices[size_t(r)].name));
        auto* p = new QTableWidgetItem(prices[size_t(r)].price.format(2));
        p->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StringGrid1->setItem(r + 1, 1, p);
    }
    // Preselects the first price, so that OK can be pressed at once. This comes before the
    // connection below, which therefore reacts to later moves only.
    if (!prices.empty()) StringGrid1->setCurrentCell(1, 0);
    // The title row is fixed: the current row never becomes it.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int) {
        // Going from row 2 to the title jumps back to row 2. The nested signal then reports row 2
        // and ends there. Without an earlier price row there is nothing to return to, so the move
        // is left alone.
        if (row == 0 && prevRow > 0) StringGrid1->setCurrentCell(prevRow, col);
    });
}

bool TF_SelectPrice::eventFilter(QObject* o, QEvent* e)
{
    // Mouse events of a table go to its viewport and not to the table itself, which is why the
    // filter is installed there.
    if (o == StringGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        accept();
        // Returning true consumes the double click, so the table does not process it after the
        // dialog has been accepted.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// No current row is -1 and becomes 0, the title row, which choose treats as no choice.
int TF_SelectPrice::chosenRow() const { return std::max(StringGrid1->currentRow(), 0); }

// Shows the prices and puts the chosen one into out. On false, out is untouched, so a caller can
// pass the present price and keep it.
bool TF_SelectPrice::choose(QWidget* parent, const std::vector<Pickers::PriceEntry>& prices, Money& out)
{
    TF_SelectPrice dlg(parent);
    dlg.setPrices(prices);
    if (dlg.exec() != QDialog::Accepted) return false;
    const int r = dlg.chosenRow();
    // Row 0 is the title, so accepting with an empty price list also ends here and gives false.
    if (r < 1 || r > int(prices.size())) return false;
    // Takes off the title row: table row 2 is prices[1].
    out = prices[size_t(r - 1)].price;
    return true;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

TF_Delete_dj::TF_Delete_dj(QWidget* parent) : QDialog(parent)
{
    // Asks for the reason before a document is deleted. The dialog only shows the document's
    // details and collects the reason; it deletes nothing itself.
    setObjectName(S("F_Delete_dj"));
    setWindowTitle(S("删除单据"));
    auto* lay = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    Label7 = new QLabel(this);
    Label8 = new QLabel(this);
    g->addWidget(label(this, S("单据号码：")), 0, 0);
    g->addWidget(Label5, 0, 1);
    g->addWidget(label(this, S("单位名称：")), 1, 0);
    g->addWidget(Label6, 1, 1);
    g->addWidget(label(this, S("单据日期：")), 2, 0);
    g->addWidget(Label7, 2, 1);
    g->addWidget(label(this, S("仓库名称：")), 3, 0);
    g->addWidget(Label8, 3, 1);
    g->addWidget(label(this, S("删除原因：")), 4, 0, Qt::AlignTop);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setMaximumHeight(90);
    g->addWidget(Memo1, 4, 1);
    lay->addLayout(g);
    buttons(this, Button1, Button2, lay, S("确定"), S("退出"));
    connect(Button1, &QPushButton::clicked, this, &TF_Delete_dj::save);
    // Just Escape is bound here, without the F5 that previewF5 would add, so no save shortcut
    // confirms a deletion.
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { reject(); });
    resize(360, 260);
}

// Spaces and line breaks around the reason are cut off here, while those inside it stay.
QString TF_Delete_dj::reason() const { return Memo1->toPlainText().trimmed(); }

void TF_Delete_dj::save()
{
    // The rule gets the text as typed, not the trimmed reason(), and decides for itself what
    // counts as a missing reason.
    const QString refusal = LineDialogs::deleteReasonRefusal(Memo1->toPlainText());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        Memo1->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_bdzk::TF_bdzk(QWidget* parent) : QDialog(parent)
{
    // Asks for one discount rate for the whole document. The accepted rate stays in AdvEdit1;
    // applying it to the lines is not done here.
    setObjectName(S("F_bdzk"));
    setWindowTitle(S("设置本单折扣"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(label(this, S("本单中所有的商品都按该折扣销售。")));
    AdvEdit1 = new RateEdit(this);
    AdvEdit1->setObjectName(S("AdvEdit1"));
    auto* row = new QHBoxLayout;
    row->addWidget(label(this, S("本单折扣：")));
    row->addWidget(AdvEdit1);
    lay->addLayout(row);
    buttons(this, Button1, Button2, lay);
    connect(Button1, &QPushButton::clicked, this, &TF_bdzk::save);
    // Enter in the only box goes through the same check as the button, so a refused rate cannot be
    // confirmed from the keyboard either.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_bdzk::save);
    previewF5(this, Button1);
}

void TF_bdzk::save()
{
    // Refused rates keep the dialog open with the focus back in the box, so an accepted close
    // means the rate passed the discount check.
    if (!rateOk(AdvEdit1->value(), AdvEdit1)) return;
    accept();
}
