/*
 * Lends goods to customers and takes them back or turns them into a sale. TF_khjh gathers a loan's
 * lines from the goods picker or from serials, has Lending prepare and post it, then starts a
 * fresh sheet; its other two pages list open loans and returns. From a listed loan, openLent fills
 * a TF_khhh with lines and serial choices and runs it, and a save there makes the loan list query
 * again. Both forms hold a reserved document number and replace it when the date changes. At save
 * time quantities and remarks are read back from the line grids.
 */
#include "LendingScreens.h"
#include "money/Accounts.h"
#include "session/Operators.h"
#include "SelectKh.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "db/DocumentNumbers.h"
#include "goods/Goods.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/SheetLines.h"
#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "money/ui/MoneyScreens.h"
#include "session/CategoryTree.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QTableWidget* linesGrid(QWidget* parent, const QStringList& titles)
{
    auto* t = new QTableWidget(0, int(titles.size()), parent);
    t->setHorizontalHeaderLabels(titles);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// Puts a new item in the cell, and the table deletes the one it held. Flags and user-role data of
// the old item go with it, so code that must keep them, such as TF_khjh::editLine, changes the
// text of the existing item instead.
void setCell(QTableWidget* t, int row, int col, const QString& text, bool editable = false)
{
    auto* it = new QTableWidgetItem(text);
    if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    t->setItem(row, col, it);
}

// A row fresh from insertRow has no items yet. Such a cell reads as an empty string here, so
// totals can run over the grid while a row is still being filled.
QString cell(const QTableWidget* t, int row, int col) { return t->item(row, col) ? t->item(row, col)->text() : QString(); }

void fillHandlers(DbConnection& db, QComboBox* box)
{
    box->clear();
    box->addItems(Operators::activeClerks(db, true));
}

// A new employee from the employee dialog becomes the chosen handler.
void addHandlerTo(DbConnection& db, QWidget* parent, QComboBox* box)
{
    // An empty name means that no employee came out of the dialog, and the current choice stays. A
    // name already in the list is selected without being added a second time.
    const QString name = addEmployeeFromSheet(db, parent, true);
    if (name.isEmpty()) return;
    if (box->findText(name) < 0) box->addItem(name);
    box->setCurrentIndex(box->findText(name));
}

QPushButton* smallButton(QWidget* parent, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setFixedWidth(28);
    return b;
}

// The menu is the context object of the connection, so the connection ends when the menu is
// destroyed. The signal gives the point in the view's own coordinates, while popup wants a screen
// position, hence the mapping.
void popupOn(QWidget* view, QMenu* menu)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu, [view, menu](const QPoint& p) { menu->popup(view->mapToGlobal(p)); });
}

// Takes the serial from the CH field of the current row. With no rows or no current row the
// clipboard keeps what it had.
void copySerial(DataGrid* grid)
{
    if (grid->rowCount() == 0 || grid->currentRow() < 0) return;
    QApplication::clipboard()->setText(grid->currentValue(S("CH")).toString());
}

}  // namespace

// Turns a result set into dialog lines, one per row and in the same order. It serves both queries
// of openLent, the open lines and the lent serials, so both must supply every field read here.
std::vector<OpenLoanLine> openLoanLines(const ResultSet& rows)
{
    std::vector<OpenLoanLine> out;
    for (int i = 0; i < rows.rowCount(); ++i) {
        OpenLoanLine l;
        l.loanRow = rows.at(i, "Auto_ID").toInt();
        l.goods = rows.at(i, "P_ID").toString();
        l.name = rows.at(i, "P_Name").toString();
        l.unit = rows.at(i, "P_Unit").toString();
        l.colour = rows.at(i, "YS").toString();
        // Trimmed because an empty serial is what marks a line counted by quantity. A serial of
        // blanks would otherwise pass for a real one and lock the quantity cell.
        l.serial = rows.at(i, "CH").toString().trimmed();
        l.config = rows.at(i, "Pz").toString();
        l.note = rows.at(i, "bz").toString();
        l.quantity = rows.at(i, "sl").toMoney();
        l.price = rows.at(i, "P_RetailPrice").toMoney();
        l.function = rows.at(i, "gn").toString();
        out.push_back(l);
    }
    return out;
}

// ---------------------------------------------------------------- TF_khhh

// Columns of both dialogs: 商品编码 商品名称 颜色 串号 单位 [单价] 数量 [总金额] 备注.
TF_khhh::TF_khhh(DbConnection& db, bool sale, QWidget* parent) : QDialog(parent), db_(db), sale_(sale)
{
    // The sale flag picks the form: a sale adds price and amount columns, the payment row, the
    // edit button and the button for a new employee. Widgets made only for a sale must not be
    // touched in a return, which is why the methods below test sale_ or the pointer first.
    setObjectName(sale ? S("F_jzxs") : S("F_khhh"));
    setWindowTitle(sale ? S("借货转销售") : S("客户还货"));
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    if (sale) {
        auto* heading = new QLabel(S("客户借货转销售"), this);
        QFont f = heading->font();
        f.setPointSize(f.pointSize() + 5);
        f.setBold(true);
        heading->setFont(f);
        heading->setAlignment(Qt::AlignCenter);
        v->addWidget(heading);
    }
    auto* g = new QGridLayout;
    NameBox = readOnlyBox(this);
    TelBox = readOnlyBox(this);
    LinkmanBox = readOnlyBox(this);
    AddressBox = readOnlyBox(this);
    NumberBox = readOnlyBox(this);
    HandlerList = new QComboBox(this);
    WarehouseList = new QComboBox(this);
    // The warehouse is settled by the caller: openLent adds the loan's own one when the operator
    // may use it. The list is disabled so that the goods are booked to the place they were lent
    // from.
    WarehouseList->setEnabled(false);
    DatePicker = new QDateEdit(QDate::currentDate(), this);
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(S("yyyy-MM-dd"));
    SettlementList = new QComboBox(this);
    g->addWidget(new QLabel(S("客户名称："), this), 0, 0);
    g->addWidget(NameBox, 0, 1);
    g->addWidget(new QLabel(S("联系电话："), this), 0, 2);
    g->addWidget(TelBox, 0, 3);
    g->addWidget(new QLabel(S("联系人："), this), 0, 4);
    g->addWidget(LinkmanBox, 0, 5);
    g->addWidget(new QLabel(S("联系地址："), this), 1, 0);
    g->addWidget(AddressBox, 1, 1, 1, 3);
    g->addWidget(new QLabel(S("单号："), this), 1, 4);
    g->addWidget(NumberBox, 1, 5);
    g->addWidget(new QLabel(S("经办人："), this), 2, 0);
    if (sale) {
        HandlerAdd = smallButton(this, S("+"), S("添加员工"));
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(HandlerList, 1);
        h->addWidget(HandlerAdd);
        g->addLayout(h, 2, 1);
    } else {
        g->addWidget(HandlerList, 2, 1);
    }
    g->addWidget(new QLabel(S("日期："), this), 2, 2);
    g->addWidget(DatePicker, 2, 3);
    g->addWidget(new QLabel(sale ? S("销售仓库：") : S("还入仓库："), this), 2, 4);
    g->addWidget(WarehouseList, 2, 5);
    if (sale) {
        g->addWidget(new QLabel(S("付款方式："), this), 3, 0);
        g->addWidget(SettlementList, 3, 1);
        SettlementList->addItems(Accounts::names(db_));
        // An account that is no longer in the list gives -1, and the list then keeps its default
        // choice.
        const int remembered = SettlementList->findText(IniFile::sysSetup().ReadString(S("F_jzxs"), S("AdvComboBox3")));
        if (remembered >= 0) SettlementList->setCurrentIndex(remembered);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // restoring the remembered account above would not write it back to the file.
        connect(SettlementList, &QComboBox::activated, this, [this] {
            IniFile ini = IniFile::sysSetup();
            ini.WriteString(S("F_jzxs"), S("AdvComboBox3"), SettlementList->currentText());
            ini.save();
        });
    } else {
        // The list is a child of the dialog but sits in no layout here. Left visible, it would be
        // drawn over the top left corner.
        SettlementList->hide();
    }
    v->addLayout(g);
    Lines = sale ? linesGrid(this, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("单价"), S("数量"), S("总金额"), S("备注")})
                 : linesGrid(this, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("数量"), S("备注")});
    {
        const int widths[] = {85, 160, 55, 140, 45, 70, 60, 80};
        // The widths are listed for the sale's columns. A return has no unit price column, so from
        // column 5 on it reads one entry further: its quantity column 5 takes widths[6], which is
        // 60, and skips the 70 of the price. The last column has no entry because it stretches.
        for (int c = 0; c < Lines->columnCount() - 1; ++c) Lines->setColumnWidth(c, widths[sale ? c : (c < 5 ? c : c + 1)]);
        Lines->horizontalHeader()->setStretchLastSection(true);
    }
    v->addWidget(Lines, 1);
    auto* hb = new QHBoxLayout;
    DeleteButton = new QPushButton(S("删除商品"), this);
    ScanButton = new QPushButton(S("扫描串号"), this);
    hb->addWidget(DeleteButton);
    hb->addWidget(ScanButton);
    if (sale) {
        EditButton = new QPushButton(S("修改商品"), this);
        hb->addWidget(EditButton);
    }
    hb->addWidget(new QLabel(S("备注："), this));
    RemarkBox = new QLineEdit(this);
    RemarkBox->setMaxLength(100);
    hb->addWidget(RemarkBox, 1);
    v->addLayout(hb);
    if (sale) {
        auto* ab = new QHBoxLayout;
        ReceivableLabel = new QLabel(this);
        ReceivedBox = new MoneyEdit(this);
        DiscountBox = new MoneyEdit(this);
        DebtLabel = new QLabel(this);
        ab->addWidget(new QLabel(S("应收金额："), this));
        ab->addWidget(ReceivableLabel);
        ab->addWidget(new QLabel(S("实收金额："), this));
        ab->addWidget(ReceivedBox);
        ab->addWidget(new QLabel(S("优惠金额："), this));
        ab->addWidget(DiscountBox);
        ab->addWidget(new QLabel(S("欠款金额："), this));
        ab->addWidget(DebtLabel);
        ab->addStretch();
        v->addLayout(ab);
        // Typing in either amount box refreshes the debt at once. The boxes themselves are not
        // changed by recalc, so this does not loop.
        connect(ReceivedBox, &MoneyEdit::valueChanged, this, [this] { recalc(); });
        connect(DiscountBox, &MoneyEdit::valueChanged, this, [this] { recalc(); });
    }
    auto* bb = new QHBoxLayout;
    bb->addStretch();
    SaveButton = new QPushButton(S("保存(F5)"), this);
    ExitButton = new QPushButton(S("退出(Esc)"), this);
    bb->addWidget(SaveButton);
    bb->addWidget(ExitButton);
    v->addLayout(bb);

    // The serial panel over the lines.
    SerialPanel = new QFrame(this);
    SerialPanel->setFrameShape(QFrame::Box);
    SerialPanel->setAutoFillBackground(true);
    auto* sp = new QVBoxLayout(SerialPanel);
    SerialPages = new QTabWidget(SerialPanel);
    SerialGrid = linesGrid(SerialPanel, {S("选择"), S("串号"), S("颜色"), S("配置")});
    SerialGrid->setColumnWidth(0, 40);
    SerialGrid->setColumnWidth(1, 160);
    SerialGrid->setColumnWidth(2, 60);
    SerialGrid->horizontalHeader()->setStretchLastSection(true);
    PasteMemo = new QPlainTextEdit(SerialPanel);
    SerialPages->addTab(SerialGrid, S("选择串号"));
    SerialPages->addTab(PasteMemo, S("粘贴串号"));
    sp->addWidget(SerialPages, 1);
    auto* spb = new QHBoxLayout;
    SelectAll = new QCheckBox(S("全选"), SerialPanel);
    SerialOk = new QPushButton(S("确定"), SerialPanel);
    SerialCancel = new QPushButton(S("取消"), SerialPanel);
    spb->addWidget(SelectAll);
    spb->addStretch();
    spb->addWidget(SerialOk);
    spb->addWidget(SerialCancel);
    sp->addLayout(spb);
    // The panel is in no layout; it floats at a fixed place over the line grid and is shown and
    // raised on demand. Resizing the dialog does not move it.
    SerialPanel->setGeometry(31, 171, 430, 300);
    SerialPanel->hide();

    fillHandlers(db_, HandlerList);
    connect(DeleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(ScanButton, &QPushButton::clicked, this, [this] { showSerialPanel(); });
    if (EditButton) connect(EditButton, &QPushButton::clicked, this, [this] { editLine(); });
    // Price, quantity and remark (columns 5, 6 and 8) are left out because a double click there
    // belongs to typing in the cell. A double click on another column opens the line dialog.
    if (sale) connect(Lines, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
        if (c != 5 && c != 6 && c != 8) editLine();
    });
    if (HandlerAdd) connect(HandlerAdd, &QPushButton::clicked, this, [this] { addHandlerTo(db_, this, HandlerList); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveDJ(); });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SerialOk, &QPushButton::clicked, this, [this] { serialPanelOk(); });
    connect(SerialCancel, &QPushButton::clicked, SerialPanel, &QWidget::hide);
    // The tick-all box acts on the grid page, so it is hidden while the paste page is in front.
    connect(SerialPages, &QTabWidget::currentChanged, this, [this](int page) { SelectAll->setVisible(page == 0); });
    // The ticks live in pick_, not in the grid. They are changed there first and the grid is then
    // rebuilt from them.
    connect(SelectAll, &QCheckBox::clicked, this, [this](bool on) {
        pick_.tickVisible(on);
        fillSerialGrid();
    });
    // Carries a tick made by the user into pick_, whose row numbers match those of the grid. While
    // fillSerialGrid is writing items the same signal fires for each of them, and the flag keeps
    // those from being taken as user input.
    connect(SerialGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (fillingSerials_ || it->column() != 0) return;
        pick_.setTicked(it->row(), it->checkState() == Qt::Checked);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] { SaveDJ(); });
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { renumber(); });
    // Recomputes the amount after a price or quantity was typed: a price of 120.00 and a quantity
    // of 2.00 give 240.00 in column 7. The received amount is then set to the new total, so a part
    // payment typed earlier is replaced and has to be entered after the lines are final.
    connect(Lines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!sale_ || (it->column() != 5 && it->column() != 6)) return;
        const int r = it->row();
        const Money z = Money::parse(cell(Lines, r, 5)) * Money::parse(cell(Lines, r, 6));
        // Writing column 7 would raise itemChanged again from inside its own handler, so the
        // grid's signals are held back for that one write.
        QSignalBlocker b(Lines);
        setCell(Lines, r, 7, z.format(2));
        b.unblock();
        ReceivableLabel->setText(receivable().format(2));
        ReceivedBox->setValue(receivable());
    });
    // Draws the first number. It comes last because renumber reads the date box and writes the
    // number box, and both must exist by then.
    renumber();
}

TF_khhh::~TF_khhh()
{
    // Runs on every way out of the dialog, after a save as well as after a cancel. It gives up the
    // reservation that the dialog still holds.
    if (!reserved_.isEmpty()) DocumentNumbers::release(reserved_);
}

// Reserves a number for the date shown and swaps it for the one held. The new number is drawn
// before the old is released: if the reservation throws, reserved_ and the box still agree and the
// dialog keeps a number that is its own.
void TF_khhh::renumber()
{
    const SessionState& s = session();
    try {
        // A sale of lent goods draws the sale's numbers, a return the "HH"
        // numbers it shares with the exchange sheet.
        const QString fresh = DocumentNumbers::reserve(db_, sale_ ? DocumentNumbers::Sequence::Sale : DocumentNumbers::Sequence::LoanReturn,
                                                       DatePicker->date(), s.UseID, s.UseName);
        if (!reserved_.isEmpty()) DocumentNumbers::release(reserved_);
        reserved_ = fresh;
        NumberBox->setText(reserved_);
    } catch (const std::exception& e) {
        // The number stays as it was.
        qWarning() << "lending dialog: no number of the new date:" << e.what();
    }
}

// Adds one line to lines_ and one row to the grid, and the two must stay in step: row r of the
// grid is lines_[r]. SaveDJ finds the loan row to close by that index, so the grid must not be
// sorted or have rows inserted in any other way.
void TF_khhh::appendLine(const OpenLoanLine& l)
{
    lines_.push_back(l);
    // The cells are filled one by one, and the itemChanged handler would compute amounts from a
    // half-filled row. Callers bring the totals up to date when they have added their lines. The
    // blocker covers the table widget and not its model, so the view still learns of the new row.
    QSignalBlocker b(Lines);
    const int r = Lines->rowCount();
    Lines->insertRow(r);
    // Column of the quantity, moved one to the right in a sale by the unit price.
    const int q = sale_ ? 6 : 5;
    setCell(Lines, r, 0, l.goods);
    setCell(Lines, r, 1, l.name);
    setCell(Lines, r, 2, l.colour);
    setCell(Lines, r, 3, l.serial);
    setCell(Lines, r, 4, l.unit);
    // A serial line stands for one piece: its quantity is not typed.
    setCell(Lines, r, q, l.quantity.format(2), l.serial.isEmpty());
    // The remark follows the quantity directly in a return (5 + 1 = 6). In a sale the amount
    // column stands between them (6 + 1 + 1 = 8).
    setCell(Lines, r, q + 1 + (sale_ ? 1 : 0), l.note, true);
    if (sale_) {
        setCell(Lines, r, 5, l.price.format(2), true);
        setCell(Lines, r, 7, (l.price * l.quantity).format(2));
    }
}

// Replaces the whole content of the dialog. Both the list and the grid are emptied first so that
// they start in step again.
void TF_khhh::setLines(const std::vector<OpenLoanLine>& lines)
{
    lines_.clear();
    Lines->setRowCount(0);
    for (const OpenLoanLine& l : lines) appendLine(l);
    recalc();
    // Full payment is the starting point, to be lowered by the user. The order matters little for
    // the label, but the received amount must be set after all lines are in, since it is their
    // sum.
    if (sale_) ReceivedBox->setValue(receivable());
}

// Sets what the serial panel offers. choices_ and the rows given to pick_ are built in the same
// order, and serialPanelOk goes from a ticked row back to its full loan line by index, so neither
// may be reordered or filtered alone.
void TF_khhh::setSerialChoices(const std::vector<OpenLoanLine>& choices)
{
    choices_ = choices;
    std::vector<Pickers::SerialRow> rows;
    for (const OpenLoanLine& c : choices) {
        Pickers::SerialRow r;
        r.ch = c.serial;
        r.ys = c.colour;
        r.pz = c.config;
        r.dj = c.price;
        rows.push_back(r);
    }
    pick_ = LineDialogs::SerialPick(std::move(rows));
    fillSerialGrid();
}

// Rebuilds the grid from pick_, which holds the true ticks. Call it after any change to pick_ made
// from code, or the boxes on screen go stale.
void TF_khhh::fillSerialGrid()
{
    // Setting an item raises itemChanged, whose handler writes ticks back to pick_. The flag marks
    // these as the grid's own writes until the loop is done.
    fillingSerials_ = true;
    const auto& rows = pick_.rows();
    SerialGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* tick = new QTableWidgetItem;
        // The flags are given in full and without ItemIsEditable, so the tick can be switched but
        // no text can be typed in its cell.
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(rows[size_t(r)].xz ? Qt::Checked : Qt::Unchecked);
        SerialGrid->setItem(r, 0, tick);
        setCell(SerialGrid, r, 1, rows[size_t(r)].ch);
        setCell(SerialGrid, r, 2, rows[size_t(r)].ys);
        setCell(SerialGrid, r, 3, rows[size_t(r)].pz);
    }
    fillingSerials_ = false;
}

// Opens on the grid page. The tick-all box is shown by hand because currentChanged does not fire
// when that page is already in front.
void TF_khhh::showSerialPanel()
{
    SerialPages->setCurrentIndex(0);
    SelectAll->setVisible(true);
    SerialPanel->show();
    SerialPanel->raise();
}

// Takes the ticked serials over as lines. Text in the paste box is applied first, whichever page
// is in front, and adds its ticks through pick_; a refusal leaves the panel open with nothing
// added to the sheet.
void TF_khhh::serialPanelOk()
{
    if (!PasteMemo->toPlainText().isEmpty()) {
        int bad = -1;
        const QString refusal = pick_.pasteTick(PasteMemo->toPlainText(), &bad);
        // Refilled before the refusal is looked at, so the grid agrees with pick_ in both
        // outcomes.
        fillSerialGrid();
        if (!refusal.isEmpty()) {
            messages().info(refusal);
            SerialPages->setCurrentIndex(1);
            // The index from pasteTick is used as a block number counted from 0, so a 2 means the
            // third line of the paste. That line is selected from start to end, ready to be
            // retyped.
            const QTextBlock block = PasteMemo->document()->findBlockByNumber(bad);
            QTextCursor c(block);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            PasteMemo->setTextCursor(c);
            PasteMemo->setFocus();
            return;
        }
    }
    SerialPanel->hide();
    WaitCursor wait;
    const auto& rows = pick_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        if (!rows[size_t(i)].xz) continue;
        const OpenLoanLine& c = choices_[size_t(i)];
        // A serial that is on the sheet already, whether from setLines or from an earlier pass
        // through the panel, is not added again. Case is ignored, so ab12 and AB12 count as the
        // same serial.
        bool already = false;
        for (const OpenLoanLine& l : lines_)
            if (l.serial.compare(c.serial, Qt::CaseInsensitive) == 0) already = true;
        if (already) continue;
        OpenLoanLine l = c;
        // The copy stands for the single piece with this serial, whatever quantity the queried row
        // carried.
        l.quantity = Money(1);
        appendLine(l);
    }
    // appendLine works with the grid's signals blocked, so the totals are brought up to date here,
    // once for all added lines.
    recalc();
    if (sale_) ReceivedBox->setValue(receivable());
}

// Adds up the amount column as it is shown, already rounded to two decimals per line, so the total
// matches what the user can add up on screen. A return has no amounts and gives zero.
Money TF_khhh::receivable() const
{
    Money t;
    if (!sale_) return t;
    for (int r = 0; r < Lines->rowCount(); ++r) t += Money::parse(cell(Lines, r, 7));
    return t;
}

// Refreshes the two labels and leaves the received and discount boxes alone. The widgets it writes
// exist in a sale only, hence the early return.
void TF_khhh::recalc()
{
    if (!sale_) return;
    ReceivableLabel->setText(receivable().format(2));
    // For example, a total of 500.00 with 300.00 received and a discount of 20.00 leaves a debt of
    // 180.00. A received amount above the total would show as a negative debt.
    DebtLabel->setText((receivable() - ReceivedBox->value() - DiscountBox->value()).format(2));
}

// Removes the current line after a yes from the user. This takes the goods off the sheet and
// touches no stored loan.
void TF_khhh::deleteLine()
{
    const int r = Lines->currentRow();
    if (r < 0 || Lines->rowCount() == 0) return;
    if (!messages().question(S("是否要删除该商品信息?"))) return;
    Lines->removeRow(r);
    // Erased at the same index as the grid row. Without it every later row would be saved against
    // the loan row of its neighbour.
    lines_.erase(lines_.begin() + r);
    recalc();
    if (sale_) ReceivedBox->setValue(receivable());
}

// Edits price, quantity and remark of a sale line in a dialog. The new values go to the grid and
// not to lines_, since SaveDJ reads these three from the grid.
void TF_khhh::editLine()
{
    if (!sale_ || Lines->rowCount() == 0) return;
    // With no current row the first line is edited. The row count was checked above, so index 0
    // exists.
    const int r = std::max(Lines->currentRow(), 0);
    const OpenLoanLine& l = lines_[size_t(r)];
    TF_XG_SL d(db_, this);
    d.setGoods({l.goods, l.name, l.function});
    SheetLines::LineValues v{Money::parse(cell(Lines, r, 5)), Money::parse(cell(Lines, r, 6)), Money(1), l.serial, l.colour,
                             cell(Lines, r, 8), l.config};
    // The goods are out already: serial, colour and configuration stay.
    d.setLine(v, true, true);
    d.AdvEdit2->setEnabled(false);
    if (d.exec() != QDialog::Accepted) return;
    const SheetLines::LineValues out = d.values();
    // Several cells change together. Blocking the signals avoids a recalculation between them, and
    // the recalc below does it once at the end.
    QSignalBlocker b(Lines);
    setCell(Lines, r, 5, out.dj.format(2), true);
    // A serial line keeps its one piece whatever the dialog returned. A line without a serial
    // takes the new quantity, still editable in the grid.
    if (l.serial.isEmpty()) setCell(Lines, r, 6, out.sl.format(2), true);
    // The quantity is read back from the cell and not from the dialog's result, so that a serial
    // line is priced for its one piece.
    setCell(Lines, r, 7, (out.dj * Money::parse(cell(Lines, r, 6))).format(2));
    setCell(Lines, r, 8, out.bz, true);
    b.unblock();
    recalc();
    ReceivedBox->setValue(receivable());
}

// Checks the sheet, builds the document and posts it as a sale or a return. The dialog closes with
// accept on success alone; openLent relies on that result to refresh its list. After a refusal or
// an error it stays open with the entries kept.
void TF_khhh::SaveDJ()
{
    if (Lines->rowCount() == 0) {
        messages().info(S("请选择商品信息！"));
        Lines->setFocus();
        return;
    }
    if (KhID.isEmpty()) {
        messages().info(S("请选择客户！"));
        return;
    }
    if (WarehouseList->currentText().isEmpty()) {
        messages().info(sale_ ? S("请选择销售仓库！") : S("请选择还货仓库！"));
        return;
    }
    if (HandlerList->currentText().isEmpty()) {
        messages().info(S("请选择经办人！"));
        HandlerList->setFocus();
        return;
    }
    // Taking the focus away makes an open cell editor commit its text to the table. With F5 the
    // focus would otherwise stay in the cell and the value being typed would be missing from the
    // lines and amounts read below.
    SaveButton->setFocus();
    const SessionState& s = session();
    Lending::LentDocument d;
    d.id = NumberBox->text();
    d.date = DatePicker->date();
    d.customerId = KhID;
    d.customerName = NameBox->text();
    d.warehouse = WarehouseList->currentText();
    d.handler = HandlerList->currentText();
    d.remark = RemarkBox->text();
    d.operatorName = s.UseName;
    d.chainId = s.ChainID;
    const int q = sale_ ? 6 : 5;
    for (int r = 0; r < Lines->rowCount(); ++r) {
        Lending::LentLine l;
        // The loan row comes from lines_, while quantity, remark and price come from the grid,
        // where the user may have changed them.
        l.loanRow = lines_[size_t(r)].loanRow;
        l.quantity = Money::parse(cell(Lines, r, q));
        l.note = cell(Lines, r, sale_ ? 8 : 6);
        if (sale_) l.price = Money::parse(cell(Lines, r, 5));
        d.lines.push_back(l);
    }
    if (sale_) {
        d.settlement = SettlementList->currentText();
        d.received = ReceivedBox->value();
        d.discount = DiscountBox->value();
    }
    WaitCursor wait;
    const Lending::PostResult out = sale_ ? Lending::postSale(db_, d) : Lending::postReturn(db_, d);
    // A refusal is a message for the user and may name the line it concerns, which is then
    // selected; a negative index means no particular line. An error is reported as a failed save
    // instead.
    if (!out.refusal.isEmpty()) {
        messages().info(out.refusal);
        if (out.refusalLine >= 0) Lines->selectRow(out.refusalLine);
        return;
    }
    if (!out.error.isEmpty()) {
        messages().saveFailed(out.error);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- TF_khjh

namespace {

// Sheet columns: 商品编码 商品名称 颜色 串号 单位 数量 备注; the line's
// configuration and function text ride on its first cell.
constexpr int kQty = 5, kNote = 6;
// Data roles on the item in column 0. They are lost if that item is replaced, so the goods cell
// must not be rewritten with setCell unless both values are set again.
constexpr int kConfigRole = Qt::UserRole, kFunctionRole = Qt::UserRole + 1;

}  // namespace

TF_khjh::TF_khjh(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_khjh"));
    setWindowTitle(S("客户借货管理"));
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    outer->addWidget(PageControl1);

    // ---- 客户借货
    auto* sheet = new QWidget(PageControl1);
    auto* sv = new QVBoxLayout(sheet);
    auto* title = new QLabel(S("客户借货单"), sheet);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    sv->addWidget(title);
    auto* g = new QGridLayout;
    CustomerBox = new QLineEdit(sheet);
    CustomerBox->setToolTip(S("可以输入客户编号、名称或名称简拼查询"));
    FindCustomer = smallButton(sheet, S("..."), S("查找客户"));
    TelBox = readOnlyBox(sheet);
    LinkmanBox = readOnlyBox(sheet);
    BalanceBox = readOnlyBox(sheet);
    AddressBox = readOnlyBox(sheet);
    NumberBox = readOnlyBox(sheet);
    // The number is shown whole, its "JH" first.
    NumberBox->setMinimumWidth(NumberBox->fontMetrics().horizontalAdvance(S("JH20000101-000000-0000")) + 16);
    // Setting a text leaves the cursor at its end and scrolls a narrow box there. Moving it to 0
    // brings the start of the number into view.
    connect(NumberBox, &QLineEdit::textChanged, NumberBox, [this] { NumberBox->setCursorPosition(0); });
    BalanceLabel = new QLabel(S("客户欠款："), sheet);
    WarehouseList = new QComboBox(sheet);
    HandlerList = new QComboBox(sheet);
    HandlerAdd = smallButton(sheet, S("+"), S("添加员工"));
    DatePicker = new QDateEdit(QDate::currentDate(), sheet);
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(S("yyyy-MM-dd"));
    auto* cust = new QHBoxLayout;
    cust->setSpacing(0);
    cust->addWidget(CustomerBox);
    cust->addWidget(FindCustomer);
    auto* handler = new QHBoxLayout;
    handler->setSpacing(0);
    handler->addWidget(HandlerList, 1);
    handler->addWidget(HandlerAdd);
    g->addWidget(new QLabel(S("客户名称："), sheet), 0, 0);
    g->addLayout(cust, 0, 1);
    g->addWidget(new QLabel(S("联系电话："), sheet), 0, 2);
    g->addWidget(TelBox, 0, 3);
    g->addWidget(new QLabel(S("联系人："), sheet), 0, 4);
    g->addWidget(LinkmanBox, 0, 5);
    g->addWidget(BalanceLabel, 0, 6);
    g->addWidget(BalanceBox, 0, 7);
    g->addWidget(new QLabel(S("联系地址："), sheet), 1, 0);
    g->addWidget(AddressBox, 1, 1, 1, 5);
    g->addWidget(new QLabel(S("单号："), sheet), 1, 6);
    g->addWidget(NumberBox, 1, 7);
    g->addWidget(new QLabel(S("借出仓库："), sheet), 2, 0);
    g->addWidget(WarehouseList, 2, 1);
    g->addWidget(new QLabel(S("经办人："), sheet), 2, 2);
    g->addLayout(handler, 2, 3);
    g->addWidget(new QLabel(S("日期："), sheet), 2, 4);
    g->addWidget(DatePicker, 2, 5);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(7, 1);
    sv->addLayout(g);
    Lines = linesGrid(sheet, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("数量"), S("备注")});
    Lines->setColumnWidth(0, 90);
    Lines->setColumnWidth(1, 200);
    Lines->setColumnWidth(3, 160);
    Lines->setColumnWidth(4, 50);
    Lines->horizontalHeader()->setStretchLastSection(true);
    sv->addWidget(Lines, 1);
    auto* footer = new QLabel(sheet);
    sv->addWidget(footer);
    auto* tb = new QHBoxLayout;
    AddButton = new QPushButton(S("添加商品"), sheet);
    EditButton = new QPushButton(S("修改商品"), sheet);
    DeleteButton = new QPushButton(S("删除商品"), sheet);
    PrintButton = new QPushButton(S("打印单据"), sheet);
    MenuButton = new QToolButton(sheet);
    MenuButton->setText(S("▼"));
    MenuButton->setToolTip(S("选择其它价格"));
    for (QPushButton* b : {AddButton, EditButton, DeleteButton, PrintButton}) tb->addWidget(b);
    tb->addWidget(MenuButton);
    tb->addSpacing(20);
    tb->addWidget(new QLabel(S("串号(F2)："), sheet));
    SerialBox = new QLineEdit(sheet);
    SerialBox->setMaxLength(50);
    tb->addWidget(SerialBox, 1);
    sv->addLayout(tb);
    auto* bb = new QHBoxLayout;
    bb->addWidget(new QLabel(S("备注："), sheet));
    RemarkBox = new QLineEdit(sheet);
    RemarkBox->setMaxLength(100);
    bb->addWidget(RemarkBox, 1);
    PrintAfterSave = new QCheckBox(S("保存后打印单据"), sheet);
    bb->addWidget(PrintAfterSave);
    SaveButton = new QPushButton(S("保存(F5)"), sheet);
    ExitButton = new QPushButton(S("退出(Esc)"), sheet);
    bb->addWidget(SaveButton);
    bb->addWidget(ExitButton);
    sv->addLayout(bb);
    PageControl1->addTab(sheet, S("客户借货"));

    GridMenu = new QMenu(this);
    GridMenu->addAction(S("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(S("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(S("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(S("打印单据"), this, [this] { printSheet(); });
    GridMenu->addAction(S("导出Excel"), this, [this] {
        if (Lines->rowCount() == 0) return;
        // The sheet lines go out through a grid of the list kit.
        DataGrid grid;
        std::vector<GridColumn> cols;
        ResultSet rs;
        {
            std::vector<Column> c;
            for (int i = 0; i < Lines->columnCount(); ++i) {
                const QString t = Lines->horizontalHeaderItem(i)->text();
                // The result column and the grid column get the same made-up name from the index,
                // such as c5 for the quantity. The name is what ties the heading to its values,
                // while the Chinese title serves only as the caption.
                c.push_back({QStringLiteral("c%1").arg(i), QString()});
                cols.push_back(GridColumn::of(QStringLiteral("c%1").arg(i).toUtf8().constData(), t.toUtf8().constData(), 90));
            }
            rs = ResultSet(c);
            for (int r = 0; r < Lines->rowCount(); ++r) {
                std::vector<Value> row;
                for (int i = 0; i < Lines->columnCount(); ++i) row.emplace_back(cell(Lines, r, i));
                rs.addRow(row);
            }
        }
        grid.setColumns(cols);
        grid.setResultSet(rs);
        exportGrid(grid, this);
    });
    GridMenu->addAction(S("保    存"), this, [this] { saveClick(); });
    popupOn(Lines, GridMenu);
    connect(MenuButton, &QToolButton::clicked, this, [this] { GridMenu->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height()))); });

    // ---- 借货查询 / 还货查询
    auto queryPage = [this](const QString& caption, QDateEdit*& from, QDateEdit*& to, QLineEdit*& text, QLineEdit*& type,
                            QPushButton*& typeButton, QPushButton*& query, DataGrid*& grid) {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        // The widget pointers come in by reference, so these assignments fill the screen's own
        // members. One builder thus makes both query pages, and the layout it returns lets the
        // caller add a row of buttons under the grid.
        from = new QDateEdit(QDate::currentDate(), page);
        to = new QDateEdit(QDate::currentDate(), page);
        for (QDateEdit* d : {from, to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(S("yyyy-MM-dd"));
            d->setMinimumWidth(115);
        }
        text = new QLineEdit(page);
        text->setMaxLength(50);
        type = readOnlyBox(page);
        type->setText(S("所有客户"));
        typeButton = smallButton(page, S("..."), S("客户类型"));
        query = new QPushButton(S("查询"), page);
        h->addWidget(new QLabel(S("日期："), page));
        h->addWidget(from);
        h->addWidget(new QLabel(S("至"), page));
        h->addWidget(to);
        h->addWidget(new QLabel(S("客户类型："), page));
        auto* tb = new QHBoxLayout;
        tb->setSpacing(0);
        tb->addWidget(type);
        tb->addWidget(typeButton);
        h->addLayout(tb);
        h->addWidget(new QLabel(S("客户名称或电话："), page));
        h->addWidget(text);
        h->addWidget(query);
        h->addStretch();
        v->addLayout(h);
        grid = new DataGrid(page);
        v->addWidget(grid, 1);
        // The order of the addTab calls fixes the page numbers used elsewhere: 0 is the loan
        // sheet, 1 the open loans and 2 the returns. The key bindings, the page-change handler and
        // applyCustomerType all depend on them.
        PageControl1->addTab(page, caption);
        return v;
    };
    QVBoxLayout* lv = queryPage(S("借货查询"), LoanFrom, LoanTo, LoanText, LoanTypeBox, LoanTypeButton, LoanQuery, LoanGrid);
    QVBoxLayout* rv = queryPage(S("还货查询"), ReturnFrom, ReturnTo, ReturnText, ReturnTypeBox, ReturnTypeButton, ReturnQuery, ReturnGrid);
    LoanGrid->setObjectName(S("DBGridEh2"));
    ReturnGrid->setObjectName(S("DBGridEh3"));
    LoanGrid->setTitle(S("客户借货记录"));
    ReturnGrid->setTitle(S("客户还货记录"));

    auto* returnMenu = new QMenu(this);
    auto* saleMenu = new QMenu(this);
    const char* const returns[] = {"还选中的商品", "还该单据所有商品", "还该客户所有商品"};
    const char* const sales[] = {"销售选中的商品", "销售该单据所有商品", "销售该客户所有商品"};
    // The index is the mode handed on to Lending::openLinesFor: 0 for the chosen goods, 1 for the
    // whole document, 2 for everything of the customer. The captions must stay in that order.
    for (int m = 0; m < 3; ++m) {
        returnMenu->addAction(S(returns[m]), this, [this, m] { Open_khhh(m); });
        saleMenu->addAction(S(sales[m]), this, [this, m] { Open_khjzxs(m); });
    }
    // The buttons of both query pages: export, print, periods, exit.
    auto listButtons = [this](QHBoxLayout* row, DataGrid* grid, QDateEdit* from, QDateEdit* to, std::function<void()> query) {
        auto* ex = new QPushButton(S("导出"), this);
        auto* pr = new QPushButton(S("打印"), this);
        auto* more = new QPushButton(S("更多查询"), this);
        auto* quit = new QPushButton(S("退出"), this);
        auto* periods = new QMenu(more);
        for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
            periods->addAction(periodCaption(p), this, [p, from, to, query] { applyPeriod(p, from, to, query); });
        more->setMenu(periods);
        connect(ex, &QPushButton::clicked, this, [this, grid] {
            if (grid->rowCount()) exportGrid(*grid, this);
        });
        connect(pr, &QPushButton::clicked, this, [this, grid] {
            if (grid->rowCount()) GridPrinter::preview(*grid, {}, this);
        });
        connect(quit, &QPushButton::clicked, this, [this] { close(); });
        for (QPushButton* b : {ex, pr, more, quit}) row->addWidget(b);
    };
    auto* lb = new QHBoxLayout;
    ReturnButton = new QPushButton(S("客户还货"), this);
    ReturnButton->setMenu(returnMenu);
    SaleButton = new QPushButton(S("借转销售"), this);
    SaleButton->setMenu(saleMenu);
    ViewButton = new QPushButton(S("查看单据"), this);
    lb->addWidget(ReturnButton);
    lb->addWidget(SaleButton);
    lb->addWidget(ViewButton);
    listButtons(lb, LoanGrid, LoanFrom, LoanTo, [this] { queryLoans(); });
    lb->addWidget(new QLabel(S("借货查询中只显示已经借出的商品，已经还货\r\n或销售的商品请在还货查询或销售查询中查找。"), this));
    lb->addStretch();
    lv->addLayout(lb);
    auto* rb = new QHBoxLayout;
    listButtons(rb, ReturnGrid, ReturnFrom, ReturnTo, [this] { queryReturns(); });
    rb->addStretch();
    rv->addLayout(rb);

    auto* loanMenu = new QMenu(this);
    // The same action objects are put in a second menu, so the buttons and the context menu share
    // one handler. They belong to the first menus, which live as long as the screen.
    for (QAction* a : returnMenu->actions()) loanMenu->addAction(a);
    loanMenu->addSeparator();
    for (QAction* a : saleMenu->actions()) loanMenu->addAction(a);
    loanMenu->addSeparator();
    loanMenu->addAction(S("查看单据"), this, [this] { viewLoan(); });
    loanMenu->addAction(S("复制串号"), this, [this] { copySerial(LoanGrid); });
    popupOn(LoanGrid->view(), loanMenu);
    auto* returnGridMenu = new QMenu(this);
    returnGridMenu->addAction(S("复制串号"), this, [this] { copySerial(ReturnGrid); });
    popupOn(ReturnGrid->view(), returnGridMenu);

    using C = GridColumn;
    std::vector<C> loanCols = {C::of("id", "单据号", 150), C::of("Date_Time", "日期", 140), C::of("DW_Name", "客户名称", 110),
                               C::of("W_Name", "仓库名称", 80), C::of("P_ID", "商品编码", 80), C::of("P_Name", "商品名称", 150),
                               C::of("P_Unit", "单位", 45), C::of("sl", "借出数量", 70, "0.00"), C::of("zje", "总金额", 80, "0.00"),
                               C::of("Personnel_Name", "经办人", 70), C::of("CH", "串号", 130), C::of("YS", "颜色", 50),
                               C::of("Pz", "配置", 80), C::of("bz", "备注", 80)};
    // Footers are set by index and must be in place before the amount column is taken out, because
    // the erase moves every later column one to the left.
    loanCols[0].footer = C::Footer::Text;
    loanCols[0].footerText = S("记录数：");
    loanCols[1].footer = C::Footer::Count;
    loanCols[7].footer = C::Footer::Sum;
    loanCols[8].footer = C::Footer::Sum;
    // The amounts only with the right to see them.
    if (!Rights::held(Rights::Sale, 35)) loanCols.erase(loanCols.begin() + 8);
    LoanGrid->setColumns(loanCols);
    LoanGrid->model()->setKeyField(S("Auto_ID"));
    std::vector<C> retCols = {C::of("id", "单据号", 150), C::of("Date_Time", "日期", 140), C::of("DW_Name", "客户名称", 110),
                              C::of("W_Name", "仓库名称", 80), C::of("P_ID", "商品编码", 80), C::of("P_Name", "商品名称", 150),
                              C::of("P_Unit", "单位", 45), C::of("sl", "还入数量", 70, "0.00"), C::of("Personnel_Name", "经办人", 70),
                              C::of("CH", "串号", 130), C::of("YS", "颜色", 50), C::of("Pz", "配置", 80), C::of("bz", "备注", 80)};
    retCols[0].footer = C::Footer::Text;
    retCols[0].footerText = S("记录数：");
    retCols[1].footer = C::Footer::Count;
    retCols[7].footer = C::Footer::Sum;
    ReturnGrid->setColumns(retCols);
    ReturnGrid->model()->setKeyField(S("Auto_ID"));
    // Column layouts per machine (Grid.ini, section F_khjh).
    LoanGrid->keepLayout(objectName());
    ReturnGrid->keepLayout(objectName());

    // The customer-type panel of the query pages.
    TypePanel = new QFrame(this);
    TypePanel->setFrameShape(QFrame::Box);
    TypePanel->setAutoFillBackground(true);
    auto* tp = new QVBoxLayout(TypePanel);
    TypeTree = new QTreeWidget(TypePanel);
    TypeTree->setHeaderHidden(true);
    fillCategoryTree(TypeTree, customerTypeTree());
    if (TypeTree->topLevelItemCount()) TypeTree->topLevelItem(0)->setExpanded(true);
    tp->addWidget(TypeTree);
    auto* tpb = new QHBoxLayout;
    auto* typeOk = new QPushButton(S("确定"), TypePanel);
    auto* typeCancel = new QPushButton(S("取消"), TypePanel);
    tpb->addWidget(typeOk);
    tpb->addWidget(typeCancel);
    tp->addLayout(tpb);
    TypePanel->setGeometry(381, 101, 240, 300);
    TypePanel->hide();
    for (QPushButton* b : {LoanTypeButton, ReturnTypeButton})
        connect(b, &QPushButton::clicked, this, [this] {
            TypePanel->show();
            TypePanel->raise();
            TypeTree->setFocus();
        });
    connect(typeOk, &QPushButton::clicked, this, [this] { applyCustomerType(); });
    connect(TypeTree, &QTreeWidget::itemDoubleClicked, this, [this] { applyCustomerType(); });
    connect(typeCancel, &QPushButton::clicked, TypePanel, &QWidget::hide);

    const SessionState& s = session();
    WarehouseList->addItems(s.UseWareList);
    fillHandlers(db_, HandlerList);
    PrintAfterSave->setChecked(IniFile::sysSetup().ReadBool(S("F_khjh"), S("CheckBox2"), true));

    // Counts the rows and sums the quantity column again on each change. Two lines of 2.00 and
    // 1.00 show as 2 goods with a total of 3.00.
    const auto refreshFooter = [this, footer] {
        Money total;
        for (int r = 0; r < Lines->rowCount(); ++r) total += Money::parse(cell(Lines, r, kQty));
        footer->setText(S("商品数：%1    数量合计：%2").arg(Lines->rowCount()).arg(total.format(2)));
    };
    // Row signals come from the model, so they still arrive while the table widget's own signals
    // are blocked. In InsertSpxx this one fires on a row that has no cells yet; the itemChanged
    // sent afterwards brings in its quantity.
    connect(Lines->model(), &QAbstractItemModel::rowsInserted, this, refreshFooter);
    connect(Lines->model(), &QAbstractItemModel::rowsRemoved, this, refreshFooter);
    connect(Lines, &QTableWidget::itemChanged, this, refreshFooter);
    refreshFooter();

    connect(PrintAfterSave, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(S("F_khjh"), S("CheckBox2"), on);
        ini.save();
    });
    connect(FindCustomer, &QPushButton::clicked, this, [this] { chooseCustomer(); });
    connect(CustomerBox, &QLineEdit::returnPressed, this, [this] { chooseCustomer(); });
    CustomerBox->installEventFilter(this);
    connect(HandlerAdd, &QPushButton::clicked, this, [this] { addHandler(); });
    connect(SerialBox, &QLineEdit::returnPressed, this, [this] { scanSerial(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { addGoods(); });
    connect(EditButton, &QPushButton::clicked, this, [this] { editLine(); });
    // Quantity and remark can be typed in the grid itself, so a double click on them must not open
    // the dialog.
    connect(Lines, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
        if (c != kQty && c != kNote) editLine();
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { printSheet(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    // A query page shows what its filter finds as it comes to the front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) queryLoans();
        else if (page == 2) queryReturns();
    });
    // Keys reach the screen directly or through the main window's routing.
    auto* keys = new KeyPreview(this);
    keys->bind(Qt::Key_Escape, [this] { close(); });
    // F5 and F2 act on the loan sheet alone. On a query page saving or jumping to the serial box
    // would work on a sheet the user does not see.
    keys->bind(Qt::Key_F5, [this] {
        if (PageControl1->currentIndex() == 0) saveClick();
    });
    keys->bind(Qt::Key_F2, [this] {
        if (PageControl1->currentIndex() == 0) SerialBox->setFocus();
    });
    // A new date needs a number of its own. shownNumber_ is left at the old one on purpose of the
    // clean-up: addGoods, NextSheet and closeEvent use it to find picker lines staged under the
    // earlier number.
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] {
        try {
            NumberBox->setText(Getjhid());
        } catch (const std::exception& e) {
            // The number stays as it was.
            qWarning() << "loan sheet: no number of the new date:" << e.what();
        }
    });
    connect(LoanQuery, &QPushButton::clicked, this, [this] { queryLoans(); });
    connect(LoanText, &QLineEdit::returnPressed, this, [this] { queryLoans(); });
    connect(ReturnQuery, &QPushButton::clicked, this, [this] { queryReturns(); });
    connect(ReturnText, &QLineEdit::returnPressed, this, [this] { queryReturns(); });
    connect(ViewButton, &QPushButton::clicked, this, [this] { viewLoan(); });
    connect(LoanGrid, &DataGrid::rowDoubleClicked, this, [this] { viewLoan(); });
    // Starts the first sheet. It stands last because it writes to the boxes made above and draws
    // the first number.
    NextSheet();
}

// Gives up the number still shown, which belongs to a sheet that was not saved.
TF_khjh::~TF_khjh() { DocumentNumbers::release(NumberBox->text()); }

// Reserves a loan number for the date shown, then releases the one in the box. A throw from the
// reservation leaves the old number held. The caller must put the result in NumberBox at once,
// because the box is also the record of which number to release next.
QString TF_khjh::Getjhid()
{
    const SessionState& s = session();
    const QString fresh = DocumentNumbers::reserve(db_, DocumentNumbers::Sequence::Loan, DatePicker->date(), s.UseID, s.UseName);
    DocumentNumbers::release(NumberBox->text());
    return fresh;
}

// Loads a customer into the sheet. An empty id asks for the customer flagged by mr, which is how
// NextSheet fills a new sheet. KhID, set here, is what gets saved and checked; the boxes are for
// display and print.
void TF_khjh::SelectKH(const QString& id)
{
    const ResultSet rs = id.isEmpty()
                             ? db_.select(S("select C_ID, C_Name, C_Linkman, C_Address, C_Tel, C_Personnel_Name, C_Money from CustomerBasic where mr <> 0"))
                             : db_.select(S("select C_ID, C_Name, C_Linkman, C_Address, C_Tel, C_Personnel_Name, C_Money from CustomerBasic where C_ID = :v0"), {id});
    // With no such customer KhID is emptied along with the boxes, and saveClick then refuses to
    // save until one is chosen.
    if (rs.rowCount() == 0) {
        KhID.clear();
        KhAddress.clear();
        for (QLineEdit* e : {CustomerBox, LinkmanBox, AddressBox, TelBox}) e->clear();
        BalanceLabel->setText(S("客户欠款："));
        BalanceBox->setText(Money().format(2));
        return;
    }
    KhID = rs.at(0, 0).toString();
    CustomerBox->setText(rs.at(0, 1).toString());
    LinkmanBox->setText(rs.at(0, 2).toString());
    KhAddress = rs.at(0, 3).toString();
    AddressBox->setText(KhAddress);
    TelBox->setText(rs.at(0, 4).toString());
    // Fields are read by position, so both select lists must keep the same order. A customer
    // without a handler leaves the current one standing. One whose handler is not in the list
    // clears the choice, and saveClick then asks for it.
    const QString handler = rs.at(0, 5).toString();
    if (!handler.isEmpty()) HandlerList->setCurrentIndex(HandlerList->findText(handler));
    const Money bal = rs.at(0, 6).toMoney();
    // The sign of the balance is told by the label and the box shows the amount without it: 80
    // reads as owed 80.00, and -50 as prepaid 50.00. Zero counts as owed.
    BalanceLabel->setText(bal >= Money() ? S("客户欠款：") : S("客户预付："));
    BalanceBox->setText((bal >= Money() ? bal : Money() - bal).format(2));
}

// Opens from the button, from Enter and from a double click in the box. A cancelled picker leaves
// the present customer untouched; an accepted one reloads all fields from the database by the
// chosen id.
void TF_khjh::chooseCustomer()
{
    // The picker opens on every customer (the box holds the chosen one's name).
    TF_SelectKh picker(db_, this);
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted) return;
    SelectKH(picker.chosenValue(S("C_ID")).toString());
    WarehouseList->setFocus();
}

void TF_khjh::addHandler() { addHandlerTo(db_, this, HandlerList); }

// Empties the sheet for the next loan, both at the start and after each save. The old number's
// staged lines are dropped first, while shownNumber_ still names it. The warehouse and the lines'
// settings are not reset, and the customer goes back to the default one.
void TF_khjh::NextSheet()
{
    // Picker lines left staged under the old number go with the sheet.
    try {
        if (!shownNumber_.isEmpty()) SheetLines::dropStaged(db_, shownNumber_);
    } catch (const std::exception&) {
    }
    {
        // A changed date would make the dateChanged handler draw a number, and the call below
        // would draw a second one. With the signal blocked one number is reserved.
        QSignalBlocker b(DatePicker);
        DatePicker->setDate(QDate::currentDate());
    }
    NumberBox->setText(Getjhid());
    shownNumber_ = NumberBox->text();
    SerialBox->clear();
    RemarkBox->clear();
    Lines->setRowCount(0);
    SelectKH(QString());
}

// Drops picker lines staged for a sheet that is being left. After a date change the sheet has had
// two numbers, the one last used by the picker and the one now shown, so both are cleared when
// they differ. A database failure does not keep the window open.
void TF_khjh::closeEvent(QCloseEvent* e)
{
    try {
        if (!shownNumber_.isEmpty()) SheetLines::dropStaged(db_, shownNumber_);
        if (NumberBox->text() != shownNumber_) SheetLines::dropStaged(db_, NumberBox->text());
    } catch (const std::exception&) {
    }
    QWidget::closeEvent(e);
}

bool TF_khjh::eventFilter(QObject* o, QEvent* e)
{
    // A double click in the customer box opens the customer picker too.
    if (o == CustomerBox && e->type() == QEvent::MouseButtonDblClick) {
        chooseCustomer();
        // Returning true ends the event here, so the line edit does not also select the word under
        // the mouse.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// Adds rows from the picker's staged lines or from a scanned serial. A row whose serial is on the
// sheet is skipped, which also catches a serial that occurs twice within the rows. Rows without a
// serial are added each time, even for goods already listed.
void TF_khjh::InsertSpxx(const ResultSet& rows)
{
    WaitCursor wait;
    // The two sources need not carry the same fields. A missing text field gives an empty string,
    // and a missing sl below counts as one piece.
    const auto text = [&rows](int i, const char* f) { return rows.indexOf(S(f)) >= 0 ? rows.at(i, S(f)).toString() : QString(); };
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QString ch = text(i, "ch").trimmed();
        bool onSheet = false;
        for (int r = 0; r < Lines->rowCount() && !ch.isEmpty(); ++r)
            if (cell(Lines, r, 3).compare(ch, Qt::CaseInsensitive) == 0) onSheet = true;
        if (onSheet) continue;
        const Money q = rows.indexOf(S("sl")) >= 0 ? rows.at(i, S("sl")).toMoney() : Money(1);
        const int r = Lines->rowCount();
        // Holds back a change signal for each cell, so the footer is not recomputed for every
        // write to the new row.
        QSignalBlocker b(Lines);
        Lines->insertRow(r);
        setCell(Lines, r, 0, text(i, "P_ID"));
        setCell(Lines, r, 1, text(i, "P_Name"));
        setCell(Lines, r, 2, text(i, "ys"));
        setCell(Lines, r, 3, ch);
        setCell(Lines, r, 4, text(i, "T_P_Unit"));
        // A serial line stands for one piece: its quantity is not typed.
        setCell(Lines, r, kQty, (ch.isEmpty() ? q : Money(1)).format(2), ch.isEmpty());
        setCell(Lines, r, kNote, text(i, "bz"), true);
        // Set after setCell has made the item for column 0, since the data lives on that item.
        Lines->item(r, 0)->setData(kConfigRole, text(i, "pz"));
        Lines->item(r, 0)->setData(kFunctionRole, text(i, "gn"));
        b.unblock();
        // Sent by hand, once per row, in place of the blocked signals. Without it the footer would
        // keep the sum it took while the row was still empty.
        emit Lines->itemChanged(Lines->item(r, kQty));
    }
}

// Lets the user choose goods from the selected warehouse. The picker stages its lines in the
// database under the sheet's number; after OK they are copied to the sheet and the staged ones
// dropped. After a cancel they stay staged, and the next opening under the same number loads them
// again.
void TF_khjh::addGoods()
{
    const QString ware = WarehouseList->currentText();
    if (ware.isEmpty()) {
        messages().info(S("请先选择仓库！"));
        WarehouseList->setFocus();
        return;
    }
    const QString number = NumberBox->text();
    // A date change gave the sheet a new number: what a closed picker left
    // staged under the old one goes.
    try {
        if (!shownNumber_.isEmpty() && shownNumber_ != number) SheetLines::dropStaged(db_, shownNumber_);
    } catch (const std::exception&) {
    }
    // From here on shownNumber_ names the number the picker stages under, which is what later
    // clean-up goes by.
    shownNumber_ = number;
    TF_SelectSPck picker(db_, this);
    QString caption = S("选择商品 当前仓库(") + ware + S(")");
    if (!CustomerBox->text().isEmpty()) caption += S(" 客户：") + CustomerBox->text();
    picker.setWindowTitle(caption);
    picker.DocID = number;
    picker.DwName = CustomerBox->text();
    picker.WName = ware;
    picker.DefaultDzl = Money(1);
    picker.DwID = KhID;
    picker.Tag = 4;
    picker.fields.UseName = session().UseName;
    // Lent goods carry no price: the chosen lines without 单价, 折扣率, 总金额
    // and without the sale history tabs.
    picker.setPriceReadOnly(true, true);
    const auto& cols = picker.DBGridEh3->columns();
    for (int c = 0; c < int(cols.size()); ++c)
        if (cols[size_t(c)].field == S("dj") || cols[size_t(c)].field == S("dzl") || cols[size_t(c)].field == S("zje"))
            picker.DBGridEh3->hideForNow(c);
    for (QWidget* tab : {static_cast<QWidget*>(picker.DBGridEh4), static_cast<QWidget*>(picker.DBGridEh5)}) {
        // The index is looked up because the two history grids are named as pages, not by number;
        // -1 means that the grid is not a page here.
        const int i = picker.PageControl2->indexOf(tab);
        if (i >= 0) picker.PageControl2->setTabVisible(i, false);
    }
    picker.SpeedButton6Click();
    // Called once DocID is set, as that number selects which staged lines belong to this sheet.
    picker.reloadStaged();
    if (picker.exec() != QDialog::Accepted) return;
    try {
        // Copied first and dropped second: if reading the staged lines throws, they are still
        // there for another try.
        InsertSpxx(Pickers::stagedLines(db_, number));
        SheetLines::dropStaged(db_, number);
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

// Adds the goods behind a typed or scanned serial. The warehouse must be chosen first because the
// search is limited to it. On a refusal the box is emptied, and in either case the focus returns
// to it for the next serial.
void TF_khjh::scanSerial()
{
    if (WarehouseList->currentText().isEmpty()) {
        messages().info(S("请先选择仓库！"));
        SerialBox->clear();
        WarehouseList->setFocus();
        return;
    }
    const QString typed = SerialBox->text().trimmed();
    if (typed.isEmpty()) return;
    const ResultSet rs = Lending::serialsToLend(db_, WarehouseList->currentText(), typed);
    bool onSheet = false;
    // Compares the serial as the database has it with those on the sheet, ignoring case.
    // InsertSpxx would skip a duplicate silently; the check here is what lets the user be told.
    for (int r = 0; r < Lines->rowCount() && rs.rowCount() > 0; ++r)
        onSheet = onSheet || cell(Lines, r, 3).compare(rs.at(0, S("ch")).toString().trimmed(), Qt::CaseInsensitive) == 0;
    if (rs.rowCount() == 0 || onSheet) {
        messages().info(onSheet ? SheetLines::serialOnSheetText() : SheetLines::serialRefusal(db_, QString(), typed, QString()));
        SerialBox->clear();
        SerialBox->setFocus();
        return;
    }
    InsertSpxx(rs);
    SerialBox->setFocus();
    // The accepted serial stays visible but selected, so the next one overwrites it.
    SerialBox->selectAll();
}

// Opens the quantity dialog for the current line, or for the first one if none is current. The
// price passed in is zero, as the loan sheet has no price column.
void TF_khjh::editLine()
{
    if (Lines->rowCount() == 0) return;
    const int r = std::max(Lines->currentRow(), 0);
    TF_XG_SL d(db_, this);
    d.setGoods({cell(Lines, r, 0), cell(Lines, r, 1), Lines->item(r, 0)->data(kFunctionRole).toString()});
    SheetLines::LineValues v{Money(), Money::parse(cell(Lines, r, kQty)), Money(1), cell(Lines, r, 3), cell(Lines, r, 2),
                             cell(Lines, r, kNote), Lines->item(r, 0)->data(kConfigRole).toString()};
    // Only the quantity and the remark of a lent line change here.
    d.setLine(v, true, false);
    if (d.exec() != QDialog::Accepted) return;
    const SheetLines::LineValues out = d.values();
    // Texts are changed on the existing items, which keeps their flags. The resulting itemChanged
    // also refreshes the footer.
    if (!SheetLines::isSerialLine(v.ch)) Lines->item(r, kQty)->setText(out.sl.format(2));
    Lines->item(r, kNote)->setText(out.bz);
}

void TF_khjh::deleteLine()
{
    const int r = Lines->currentRow();
    if (r < 0 || Lines->rowCount() == 0) return;
    if (messages().question(S("是否要删除该商品信息?"))) Lines->removeRow(r);
}

// Loads the khjh report and feeds it the sheet as it stands on screen, saved or not. viewLoan
// fills the same report from the database, so a variable added to the form has to be supplied in
// both places.
void TF_khjh::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(S("khjh"));
    ReportRoutines::LoadReport(host.data());
    std::vector<Column> cols;
    // The values in the loop below are matched to these names by position, so the two lists must
    // change together. The quantity is declared as money and passed as a number, the rest as text.
    for (const char* name : {"P_id", "p_name", "ys", "ch", "P_Unit", "sl", "bz", "PZ", "gn"})
        cols.push_back({S(name), QString::fromLatin1(name) == QLatin1String("sl") ? S("MONEY") : S("TEXT")});
    ResultSet rows(cols);
    for (int r = 0; r < Lines->rowCount(); ++r)
        rows.addRow({Value(cell(Lines, r, 0)), Value(cell(Lines, r, 1)), Value(cell(Lines, r, 2)), Value(cell(Lines, r, 3)),
                     Value(cell(Lines, r, 4)), Value(Money::parse(cell(Lines, r, kQty))), Value(cell(Lines, r, kNote)),
                     Value(Lines->item(r, 0)->data(kConfigRole).toString()), Value(Lines->item(r, 0)->data(kFunctionRole).toString())});
    host.bind(S("RMDBDataSet1"), rows);
    host.setVariable(S("客户"), CustomerBox->text());
    host.setVariable(S("联系人"), LinkmanBox->text());
    host.setVariable(S("联系电话"), TelBox->text());
    host.setVariable(S("联系地址"), KhAddress);
    host.setVariable(S("日期"), DatePicker->date().toString(S("yyyy-MM-dd")));
    host.setVariable(S("单号"), NumberBox->text());
    host.setVariable(S("仓库名称"), WarehouseList->currentText());
    host.setVariable(S("经办人"), HandlerList->currentText());
    host.setVariable(S("备注"), RemarkBox->text());
    host.setVariable(S("操作员"), session().UseName);
}

void TF_khjh::printSheet()
{
    if (Lines->rowCount() == 0) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

// Prints a stored loan again. Its lines come from loanView by document number, and the heading
// values from the current row of the list, so that row must carry the customer's contact fields
// even though the grid does not show them.
void TF_khjh::viewLoan()
{
    if (loans_.rowCount() == 0 || LoanGrid->currentRow() < 0) return;
    const auto cur = [this](const char* f) { return LoanGrid->currentValue(S(f)).toString(); };
    try {
        const ResultSet rows = Lending::loanView(db_, cur("id"));
        ReportHost host(window());
        host.LoadFromFile(S("khjh"));
        ReportRoutines::LoadReport(host.data());
        host.bind(S("RMDBDataSet1"), rows);
        host.setVariable(S("客户"), cur("DW_Name"));
        host.setVariable(S("联系人"), cur("C_Linkman"));
        host.setVariable(S("联系电话"), cur("C_Tel"));
        host.setVariable(S("联系地址"), cur("C_Address"));
        host.setVariable(S("日期"), cur("Date_Time"));
        host.setVariable(S("单号"), cur("id"));
        host.setVariable(S("仓库名称"), cur("W_Name"));
        host.setVariable(S("经办人"), cur("Personnel_Name"));
        host.setVariable(S("备注"), cur("InvoiceNO"));
        host.setVariable(S("操作员"), cur("U_Name"));
        host.ShowReport();
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

// The checks before a save, each putting the focus where the entry is missing. SaveDJ does not
// repeat them, so a save has to go through here.
void TF_khjh::saveClick()
{
    if (Lines->rowCount() == 0) {
        messages().info(S("请选择商品信息！"));
        Lines->setFocus();
        return;
    }
    if (KhID.isEmpty()) {
        messages().info(S("请选择客户！"));
        CustomerBox->setFocus();
        return;
    }
    if (WarehouseList->currentText().isEmpty()) {
        messages().info(S("请选择借货仓库！"));
        WarehouseList->setFocus();
        return;
    }
    if (HandlerList->currentText().isEmpty()) {
        messages().info(S("请选择经办人！"));
        HandlerList->setFocus();
        return;
    }
    SaveDJ();
}

// Posts the loan in steps: collect the sheet, let prepareLoan check it, put its questions to the
// user, post, print if wanted, and start the next sheet. Each failure before the post succeeds
// returns with the sheet intact, so the user can correct it and save again.
void TF_khjh::SaveDJ()
{
    const SessionState& s = session();
    Lending::Loan loan;
    loan.id = NumberBox->text();
    loan.date = DatePicker->date();
    loan.customerId = KhID;
    loan.customerName = CustomerBox->text();
    loan.warehouse = WarehouseList->currentText();
    loan.handler = HandlerList->currentText();
    loan.remark = RemarkBox->text();
    loan.operatorName = s.UseName;
    loan.chainId = s.ChainID;
    for (int r = 0; r < Lines->rowCount(); ++r) {
        Lending::LoanLine l;
        l.goods = cell(Lines, r, 0);
        l.colour = cell(Lines, r, 2);
        l.serial = cell(Lines, r, 3);
        l.unit = cell(Lines, r, 4);
        l.quantity = Money::parse(cell(Lines, r, kQty));
        l.note = cell(Lines, r, kNote);
        l.config = Lines->item(r, 0)->data(kConfigRole).toString();
        loan.lines.push_back(l);
    }
    Lending::LoanSettings settings;
    settings.Fkc = s.SysParameter.Fkc;
    settings.CK_TS = s.SysParameter.CK_TS;
    // Ask before the unit of work, never inside it.
    Lending::Preparation prep;
    try {
        prep = Lending::prepareLoan(db_, loan, settings);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    if (!prep.ok()) {
        messages().info(prep.refusal);
        if (prep.refusalLine >= 0) Lines->selectRow(prep.refusalLine);
        return;
    }
    Lending::Answers answers;
    // One answer of no ends the save with nothing posted. The confirmation below is set once every
    // question has been agreed to, or at once when there were none.
    for (const QString& q : prep.questions)
        if (!messages().question(q)) return;
    answers.confirmed = true;
    Lending::PostResult out;
    {
        // The wait cursor is limited to the post itself, so it is gone before a message box
        // appears.
        WaitCursor wait;
        out = Lending::postLoan(db_, loan, settings, answers);
    }
    // Posting can still refuse after a good preparation, so its refusal is handled in the same way
    // as the one above.
    if (!out.refusal.isEmpty()) {
        messages().info(out.refusal);
        if (out.refusalLine >= 0) Lines->selectRow(out.refusalLine);
        return;
    }
    if (!out.error.isEmpty()) {
        messages().saveFailed(out.error);
        return;
    }
    // After the commit: the print never undoes the loan.
    if (PrintAfterSave->isChecked()) {
        try {
            printSheet();
        } catch (const std::exception& e) {
            messages().info(printFailedAfterSave(QString::fromUtf8(e.what())));
        }
    }
    // Must follow the print, which reads the sheet that this call empties.
    NextSheet();
}

// The result is kept in loans_ as well as in the grid. openLent and viewLoan test it to see
// whether there is a loan to act on.
void TF_khjh::queryLoans()
{
    Lending::ListFilter f{LoanFrom->date(), LoanTo->date(), LoanTypeIDs, LoanText->text()};
    WaitCursor wait;
    loans_ = Lending::openLoans(db_, f);
    LoanGrid->setResultSet(loans_);
}

void TF_khjh::queryReturns()
{
    Lending::ListFilter f{ReturnFrom->date(), ReturnTo->date(), ReturnTypeIDs, ReturnText->text()};
    WaitCursor wait;
    ReturnGrid->setResultSet(Lending::loanReturns(db_, f));
}

// Applies the chosen customer type to the query page in front and searches again. The panel can
// still be open after a change to the loan sheet; a choice made there just closes it.
void TF_khjh::applyCustomerType()
{
    QTreeWidgetItem* item = TypeTree->currentItem();
    const int page = PageControl1->currentIndex();
    if (!item || (page != 1 && page != 2)) {
        TypePanel->hide();
        return;
    }
    const QString code = item->data(0, Qt::UserRole).toString();
    const CategoryNode* node = customerTypeTree().find(code);
    const QString list =
        item->text(0) == S("所有客户") || code == QLatin1String(CategoryTreeDb::kRootCode) || !node ? QString() : Goods::categoryList(*node);
    TypePanel->hide();
    if (page == 1) {
        LoanTypeBox->setText(item->text(0));
        LoanTypeIDs = list;
        queryLoans();
        LoanText->setFocus();
    } else {
        ReturnTypeBox->setText(item->text(0));
        ReturnTypeIDs = list;
        queryReturns();
        ReturnText->setFocus();
    }
}

void TF_khjh::Open_khhh(int mode) { openLent(false, mode); }
void TF_khjh::Open_khjzxs(int mode) { openLent(true, mode); }

// Opens the return or sale dialog for the current loan row. The customer and warehouse come from
// that row, the lines from the mode, and the serial panel is offered what this customer has out
// from this warehouse.
void TF_khjh::openLent(bool sale, int mode)
{
    const int row = LoanGrid->currentRow();
    if (loans_.rowCount() == 0 || row < 0) return;
    const auto cur = [this](const char* f) { return LoanGrid->currentValue(S(f)); };
    const QString customer = cur("DW_ID").toString();
    const QString ware = cur("W_Name").toString();
    std::vector<OpenLoanLine> lines, serials;
    // Both queries run before the dialog is built, so a database failure shows its message without
    // a window opening or a document number being reserved.
    try {
        // Every open line of the loan or the customer, not only the listed period.
        lines = openLoanLines(Lending::openLinesFor(db_, mode, cur("Auto_ID").toInt()));
        serials = openLoanLines(Lending::lentSerials(db_, customer, ware));
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        return;
    }
    TF_khhh dlg(db_, sale, this);
    dlg.KhID = customer;
    dlg.NameBox->setText(cur("DW_Name").toString());
    dlg.TelBox->setText(cur("C_Tel").toString());
    dlg.LinkmanBox->setText(cur("C_Linkman").toString());
    dlg.AddressBox->setText(cur("C_Address").toString());
    // A warehouse outside the operator's leaves the dialog without one.
    if (session().UseWareList.contains(ware)) dlg.WarehouseList->addItem(ware);
    // A handler who is not in the list gives index -1, which leaves the box empty; the dialog then
    // asks for one before it saves.
    dlg.HandlerList->setCurrentIndex(dlg.HandlerList->findText(cur("Personnel_Name").toString()));
    dlg.setLines(lines);
    dlg.setSerialChoices(serials);
    // A posted document has changed what is still out, so the list is read again. After a cancel
    // it is left as it was, with the current row kept.
    if (dlg.exec() == QDialog::Accepted) queryLoans();
}

// Ties the name F_khjh to a factory. The screen is built when it is asked for, on the data
// module's connection and with the parent given in the request.
void registerLendingScreens()
{
    screens().registerScreen(S("F_khjh"), [](const OpenRequest& q) -> QWidget* { return new TF_khjh(DM()->ADOConnection1(), q.parent); });
}
