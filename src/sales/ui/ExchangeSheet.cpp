/*
 * Runs the exchange sheet, on which a customer gives goods back and takes others in one document.
 * Lines of both sides are stored under the sheet number, and each change is written to the
 * database first, then read back through OpenPJ into two grids and two totals. Those totals, the
 * customer's prepaid money and the typed amounts meet in amounts_, which showAmounts copies to the
 * boxes. Saving checks the choices, takes a snapshot of the sheet and posts it through runPosting.
 * The sheet number has to be taken before lines are loaded, because both sides are looked up by
 * it.
 */
#include "ExchangeSheet.h"

#include "SaleLines.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "customers/CustomerPicker.h"
#include "customers/ui/SelectKh.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "session/DataModule.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The constructor finds two of the amount labels by their text, so a change to the first or second
// entry of amountLabels has to be repeated there and in showAmounts.
SheetKind exchangeKind()
{
    SheetKind k;
    k.formName = QStringLiteral("F_S_HH");
    k.caption = QStringLiteral("销售换货");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.partnerHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询");
    k.closeQuestion = QStringLiteral("有商品正在换货是否确认要退出?");
    k.amountLabels = {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
    k.sheetDiscount = false;
    k.invoice = false;
    k.openButton = false;
    k.customerMenu = false;
    k.warehouseLabel = QStringLiteral("换出仓库：");
    k.serialLabel = QStringLiteral("串号(F3)：");
    k.numbers = DocumentNumbers::Sequence::Exchange;
    return k;
}

// Governs price and discount on both sides: without it their columns are read-only, the boxes in
// the returned line's dialog are disabled and the price chooser does not open. It is asked again
// at each use, not remembered.
bool priceRight() { return Rights::held(Rights::Sale, 14); }

// The constructor picks out the price and discount columns by their titles when the price right is
// missing, so a renamed title must be changed there too. Only dj, sl, dzl and bz can be edited;
// the returned grid's commit handler counts on that.
std::vector<GridColumn> lineColumns()
{
    GridColumn id = GridColumn::of("P_ID", "商品编码", 90);
    id.footer = GridColumn::Footer::Text;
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
    return {id, name, GridColumn::of("YS", "颜色", 60), GridColumn::of("CH", "串号", 130), GridColumn::of("T_P_Unit", "单位", 45),
            dj, sl, dzl, zje, bz};
}

// Each line is rounded to cents before it is added, so the total agrees with the amounts as
// printed line by line. Three lines of 0.333 give 0.99, whereas rounding the sum would give 1.00.
Money total(const ResultSet& rs)
{
    Money t;
    const int c = rs.indexOf(QStringLiteral("zje"));
    for (int r = 0; r < rs.rowCount(); ++r) t += rs.at(r, c).toMoney().rounded(2);
    return t;
}

}  // namespace

TF_S_HH::TF_S_HH(DbConnection& db, QWidget* parent) : SheetFrame(db, exchangeKind(), parent)
{
    setObjectName(QStringLiteral("F_S_HH"));
    // The returned side, above the frame's grid of goods given out.
    auto* back = new QGroupBox(QStringLiteral("选择要退回的商品"), this);
    back->setObjectName(QStringLiteral("ReturnSide"));
    ReturnWarehouse = new QComboBox(back);
    ReturnWarehouse->setObjectName(QStringLiteral("ReturnWarehouse"));
    Edit9 = new QLineEdit(back);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setToolTip(QStringLiteral("可以快速使用条码输入"));
    Edit9->setMaxLength(50);
    ReturnAdd = new QPushButton(QStringLiteral("添加商品"), back);
    ReturnEdit = new QPushButton(QStringLiteral("修改商品"), back);
    ReturnDelete = new QPushButton(QStringLiteral("删除商品"), back);
    BackTotal = new MoneyEdit(back);
    BackTotal->setReadOnly(true);
    DBGridEh2 = new DataGrid(back);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitle(QStringLiteral("退回商品"));
    DBGridEh2->setColumns(lineColumns());
    // Auto_ID is the line's key in the database; editing, choosing a price and deleting all
    // address the line by it, not by its row.
    DBGridEh2->model()->setKeyField(QStringLiteral("Auto_ID"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("退回仓库："), back));
    row->addWidget(ReturnWarehouse, 1);
    row->addWidget(new QLabel(QStringLiteral("串号(F2)："), back));
    row->addWidget(Edit9, 2);
    for (QPushButton* b : {ReturnAdd, ReturnEdit, ReturnDelete}) row->addWidget(b);
    row->addWidget(new QLabel(QStringLiteral("退回总额："), back));
    row->addWidget(BackTotal);
    auto* backLay = new QVBoxLayout(back);
    backLay->addLayout(row);
    backLay->addWidget(DBGridEh2, 1);

    auto* outTitle = new QHBoxLayout;
    outTitle->addWidget(new QLabel(QStringLiteral("选择要换出的商品"), this));
    outTitle->addStretch();
    outTitle->addWidget(new QLabel(QStringLiteral("换出总额："), this));
    OutTotal = new MoneyEdit(this);
    OutTotal->setReadOnly(true);
    outTitle->addWidget(OutTotal);
    // The group takes the grid's place and pushes it down, then the title row goes between them.
    // With the grid at 3, the group ends at 3, the title at 4 and the grid at 5.
    if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) {
        const int at = lay->indexOf(DBGridEh1);
        lay->insertWidget(at, back, 1);
        lay->insertLayout(at + 1, outTitle);
    }
    // The amount due is not shown; paid names its direction.
    for (QLabel* l : findChildren<QLabel*>()) {
        // The labels belong to the frame and are found by the exact text set in exchangeKind. If
        // the paid label is not found, PaidLabel stays unset, which showAmounts checks for.
        if (l->text() == QStringLiteral("应收金额：")) l->hide();
        if (l->text() == QStringLiteral("实收金额：")) PaidLabel = l;
    }
    AdvEdit1->hide();

    // The lists are filled before SelectKH and the restored choices, since those select entries by
    // text and need them to be there.
    fillLists();
    Edit2->clear();
    Edit3->clear();
    Edit6->clear();
    SelectKH();
    restoreChoices();
    // The return warehouse is remembered beside the frame's choices.
    selectText(ReturnWarehouse, IniFile::sysSetup().ReadString(kind().formName, ReturnWarehouse->objectName()));
    // The activated signal comes only from a choice by the user, so restoring the remembered
    // warehouse above does not write the settings file again.
    connect(ReturnWarehouse, &QComboBox::activated, this, [this](int) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteString(kind().formName, ReturnWarehouse->objectName(), ReturnWarehouse->currentText());
        ini.save();
    });
    setSheetDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    // The number is taken once the date is set, and before OpenPJ, because loadLines and
    // linesLoaded ask for the lines of sheetId().
    takeNumber();
    OpenPJ();
    if (!priceRight()) {
        setColumnsReadOnly({QStringLiteral("单价"), QStringLiteral("折扣率")});
        // The columns are changed in a copy, so the read-only flags take effect only when the copy
        // is set on the grid again.
        std::vector<GridColumn> cols = DBGridEh2->columns();
        for (GridColumn& c : cols)
            if (c.title == QStringLiteral("单价") || c.title == QStringLiteral("折扣率")) c.readOnly = true;
        DBGridEh2->setColumns(cols);
        DBGridEh2->setResultSet(returned_);
    }
    DBGridEh1->restoreLayout(kind().formName);
    // The suffix keeps the returned grid's layout apart from that of the other grid, which is
    // stored under the plain form name. sheetClosing saves under the same key.
    DBGridEh2->restoreLayout(kind().formName + QStringLiteral("_T"));

    // The returned grid writes the typed quantity negated.
    DBGridEh2->setCommitHandler([this](const GridEdit& e) {
        const int64_t key = e.autoId.toInt();
        if (e.field.compare(QStringLiteral("bz"), Qt::CaseInsensitive) == 0) {
            SheetLines::setLineText(this->db(), SheetLines::Table::Sheet, key, SheetLines::TextField::Note, e.text);
            OpenPJ();
            return true;
        }
        // Price is the fallback for whatever is not note, quantity or discount, so a further
        // editable column needs a branch of its own or its text would be written as a price.
        SheetLines::Field f = SheetLines::Field::Price;
        QString text = e.text;
        if (e.field.compare(QStringLiteral("sl"), Qt::CaseInsensitive) == 0) {
            f = SheetLines::Field::Quantity;
            Money q;
            // Returned goods are stored with a negative quantity: typing 3 writes -3. Text that
            // does not parse as a number goes on unchanged, leaving editLine to judge it.
            if (Money::tryParse(text, q, true)) text = (-q).toString();
        } else if (e.field.compare(QStringLiteral("dzl"), Qt::CaseInsensitive) == 0) {
            f = SheetLines::Field::Discount;
        }
        const SheetLines::EditResult r = SheetLines::editLine(this->db(), SheetLines::Table::Sheet, key, f, text);
        if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
        // The lines are read again even after a refusal, so that the grid goes back to what is
        // stored. Only a written edit is reported as accepted.
        OpenPJ();
        return r.outcome == SheetLines::EditOutcome::Written;
    });
    DBGridEh2->setReloadHandler([this] { OpenPJ(); });
    // On an empty grid there is no line to edit, so a double click adds goods instead.
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) {
        returned_.rowCount() > 0 ? editReturnedLine() : addReturnedGoods();
    });
    connect(ReturnAdd, &QPushButton::clicked, this, [this] { addReturnedGoods(); });
    connect(ReturnEdit, &QPushButton::clicked, this, [this] { editReturnedLine(); });
    connect(ReturnDelete, &QPushButton::clicked, this, [this] { deleteReturnedLine(); });
    connect(Edit9, &QLineEdit::returnPressed, this, [this] { returnSerialEntered(); });
    auto* backMenu = new QMenu(this);
    backMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh2, CheckPopedom(Rights::Other, 9)); });
    backMenu->addAction(QStringLiteral("添加商品"), this, [this] { addReturnedGoods(); });
    backMenu->addAction(QStringLiteral("修改商品"), this, [this] { editReturnedLine(); });
    backMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteReturnedLine(); });
    backMenu->addAction(QStringLiteral("保    存"), this, [this] { saveSheet(); });
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this,
            [this, backMenu](const QPoint& p) { backMenu->popup(DBGridEh2->view()->viewport()->mapToGlobal(p)); });
    GridMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addAction(QStringLiteral("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(QStringLiteral("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(QStringLiteral("保    存"), this, [this] { saveSheet(); });
    PriceButton->hide();
    // F2 reaches the returned side's serial box, F3 the given-out side's.
    for (QShortcut* sc : findChildren<QShortcut*>()) {
        if (sc->key() == QKeySequence(Qt::Key_F2)) {
            // The frame's own connection has to go first; otherwise the key would also run the
            // frame's action and the focus could end up in the wrong box.
            disconnect(sc, &QShortcut::activated, nullptr, nullptr);
            connect(sc, &QShortcut::activated, this, [this] { Edit9->setFocus(); });
        } else if (sc->key() == QKeySequence(Qt::Key_F3)) {
            disconnect(sc, &QShortcut::activated, nullptr, nullptr);
            connect(sc, &QShortcut::activated, this, [this] { Edit6->setFocus(); });
        }
    }

    // The price button of a "单价" cell on either side.
    auto priceChoice = [this](DataGrid* grid, int row) {
        if (row < 0 || !priceRight()) return;
        grid->setCurrent(row);
        Money price;
        const auto prices = Pickers::priceEntries(this->db(), Pickers::Side::Sale, grid->currentValue(QStringLiteral("P_ID")).toString(),
                                                  QString());
        if (!TF_SelectPrice::choose(this, prices, price)) return;
        SheetLines::setLineValue(this->db(), SheetLines::Table::Sheet, grid->currentValue(QStringLiteral("Auto_ID")).toInt(),
                                 SheetLines::Field::Price, price);
        OpenPJ();
    };
    DBGridEh1->setEllipsisHandler([this, priceChoice](int row, int) { priceChoice(DBGridEh1, row); });
    DBGridEh2->setEllipsisHandler([this, priceChoice](int row, int) { priceChoice(DBGridEh2, row); });

    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this](Money v) {
        // showAmounts sets these boxes too; without this test its own changes would come back here
        // as if they had been typed.
        if (showing_) return;
        amounts_.setReceived(v);
        showAmounts();
    });
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setDiscount(v);
        showAmounts();
    });
    // The clicked signal is not sent by setChecked, so unlike the two boxes above this handler
    // needs no test of showing_.
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        amounts_.setPrepaymentTicked(on);
        showAmounts();
        AdvEdit2->setFocus();
    });
    connectSheetAdders(*this, true);
    resize(980, 700);
}

// Index -1 leaves every list without a choice. An empty text is what saveSheet and addGoods look
// for when they ask the user to choose, so preselecting the first entry would silence those
// questions.
void TF_S_HH::fillLists()
{
    for (QComboBox* w : {AdvComboBox1, ReturnWarehouse}) {
        w->clear();
        w->addItems(session().UseWareList);
        w->setCurrentIndex(-1);
    }
    AdvComboBox2->clear();
    AdvComboBox2->addItems(Operators::activeClerks(db()));
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox3->clear();
    AdvComboBox3->addItems(Accounts::names(db()));
    AdvComboBox3->setCurrentIndex(-1);
}

// Loads the customer, or the default one when no id is given, and passes the prepaid money on to
// amounts_. A negative C_Money is money paid in advance: -50 shows as 50 under the prepaid label
// and gives 50 to use, while 80 shows as a debt of 80 and gives nothing. If no row is found the
// fields and the id are cleared, and saveSheet then refuses the sheet.
void TF_S_HH::SelectKH(const QString& id)
{
    const ResultSet rs = CustomerPicker::customerOrDefault(db(), id);
    Money prepaid;
    if (!rs.isEmpty()) {
        customerId_ = rs.at(0, QStringLiteral("C_id")).toString();
        Edit1->setText(rs.at(0, QStringLiteral("C_Name")).toString());
        Edit2->setText(rs.at(0, QStringLiteral("C_Linkman")).toString());
        Edit3->setText(rs.at(0, QStringLiteral("C_Tel")).toString());
        customerAddress_ = rs.at(0, QStringLiteral("C_Address")).toString();
        const QString salesman = rs.at(0, QStringLiteral("C_Personnel_Name")).toString();
        // A customer without a salesman leaves the handler chosen so far in place.
        if (!salesman.isEmpty()) selectText(AdvComboBox2, salesman);
        const Money balance = rs.at(0, QStringLiteral("C_Money")).toMoney();
        if (balance < Money()) {
            BalanceLabel->setText(QStringLiteral("客户预付："));
            AdvEdit7->setValue(-balance);
            prepaid = -balance;
        } else {
            BalanceLabel->setText(QStringLiteral("客户欠款："));
            AdvEdit7->setValue(balance);
        }
    } else {
        customerId_.clear();
        customerAddress_.clear();
        for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
        BalanceLabel->setText(QStringLiteral("客户欠款："));
        AdvEdit7->setValue(Money());
    }
    amounts_.setCustomerPrepaid(prepaid);
    showAmounts();
}

// The last argument picks the side: false reads the goods given out for the frame's grid, true in
// linesLoaded reads the returned ones.
ResultSet TF_S_HH::loadLines() { return Sales::exchangeLines(db(), sheetId(), false); }

// Refreshes what depends on the stored lines: the returned side, both totals and the amounts
// derived from them. returned_ is filled only here, so code that changes a line has to go through
// OpenPJ before it reads returned_ again.
void TF_S_HH::linesLoaded()
{
    returned_ = Sales::exchangeLines(db(), sheetId(), true);
    DBGridEh2->setResultSet(returned_);
    AdvComboBox1->setEnabled(true);
    const Money back = total(returned_), out = total(lines());
    BackTotal->setValue(back);
    OutTotal->setValue(out);
    amounts_.setTotals(back, out);
    showAmounts();
}

// Copies amounts_ to the boxes, with showing_ set so that the change handlers ignore it. The
// received and discount boxes are written only when they differ, which leaves a box alone while
// the user types in it. The paid label turns into a refund label when amounts_ reports a refund.
void TF_S_HH::showAmounts()
{
    if (!AdvEdit1) return;
    showing_ = true;
    AdvEdit1->setValue(amounts_.due());
    if (AdvEdit2->value() != amounts_.received()) AdvEdit2->setValue(amounts_.received());
    if (AdvEdit3->value() != amounts_.discount()) AdvEdit3->setValue(amounts_.discount());
    AdvEdit4->setValue(amounts_.owed());
    AdvEdit5->setValue(amounts_.prepaymentUsed());
    CheckBox3->setEnabled(amounts_.prepaymentEnabled());
    AdvEdit5->setEnabled(amounts_.prepaymentEnabled());
    CheckBox3->setChecked(amounts_.prepaymentTicked());
    if (PaidLabel) PaidLabel->setText(amounts_.refund() ? QStringLiteral("实退金额：") : QStringLiteral("实收金额："));
    showing_ = false;
}

void TF_S_HH::pickPartner()
{
    TF_SelectKh picker(db(), this);
    picker.SpeedButton6Click();
    if (picker.exec() == QDialog::Accepted) {
        SelectKH(picker.chosenValue(QStringLiteral("C_ID")).toString());
        ReturnWarehouse->setFocus();
    }
}

void TF_S_HH::addGoods()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(QStringLiteral("请先选择仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    if (pickSaleGoods(*this, {customerId_, Edit1->text(), Money(1), 0, priceRight()})) AdvEdit2->setFocus();
}

// The picker is given this sheet's number and customer, and the result is not taken from the
// dialog: after acceptance OpenPJ reads the lines from the database. No return warehouse is needed
// yet; saveSheet asks for it.
void TF_S_HH::addReturnedGoods()
{
    TF_SelectSPck picker(db(), this);
    QString title = picker.windowTitle();
    if (!Edit1->text().isEmpty()) title += QStringLiteral(" 客户：") + Edit1->text();
    picker.setWindowTitle(title);
    picker.DocID = sheetId();
    picker.DwName = Edit1->text();
    picker.WName = QString();
    picker.DwID = customerId_;
    picker.Tag = 10;
    picker.fields.UseName = session().UseName;
    if (!priceRight()) picker.setPriceReadOnly(true, true);
    picker.SpeedButton6Click();
    picker.reloadStaged();
    picker.setPartnerHistory(CustomerPicker::boughtGoods(db(), Edit1->text(), 5));
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    AdvEdit2->setFocus();
}

void TF_S_HH::editLine() { editSaleLine(*this, priceRight()); }

// Edits the current returned line in a dialog and writes the whole line back. The serial number is
// shown but cannot be changed.
void TF_S_HH::editReturnedLine()
{
    if (returned_.rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    TF_XG_SL d(db(), this);
    // Reads the grid's current row at the moment of the call, so the uses after the dialog must
    // stay ahead of OpenPJ, which replaces the rows.
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    d.Label4->setText(v("P_ID").toString());
    d.Label5->setText(v("P_Name").toString());
    d.Label6->setText(v("P_GN").toString());
    d.AdvEdit1->setValue(v("dj").toMoney());
    d.AdvEdit3->setValue(v("sl").toMoney());
    d.AdvEdit2->setValue(v("dzl").toMoney());
    d.Edit2->setText(v("CH").toString());
    d.Edit2->setReadOnly(true);
    d.Edit1->setText(v("bz").toString());
    if (!priceRight()) {
        d.AdvEdit1->setEnabled(false);
        d.AdvEdit2->setEnabled(false);
    }
    if (d.exec() != QDialog::Accepted) return;
    SheetLines::LineValues lv;
    lv.dj = d.AdvEdit1->value();
    // The dialog shows the quantity as the grid does, and the sign is turned for storage: 2 in the
    // box is written as -2.
    lv.sl = -d.AdvEdit3->value();
    lv.dzl = d.AdvEdit2->value();
    // Serial, colour and PZ are not edited here but are copied from the row, because writeBack
    // receives a full set of values and would otherwise be handed blanks.
    lv.ch = v("CH").toString();
    lv.ys = v("YS").toString();
    lv.pz = v("PZ").toString();
    lv.bz = d.Edit1->text();
    const auto r = SheetLines::writeBack(db(), v("Auto_ID").toInt(), lv);
    if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
    OpenPJ();
}

void TF_S_HH::deleteReturnedLine()
{
    if (returned_.rowCount() == 0 || DBGridEh2->currentRow() < 0) return;
    if (!messages().question(QStringLiteral("是否要删除该商品信息?"))) return;
    SheetLines::deleteLine(db(), DBGridEh2->currentValue(QStringLiteral("Auto_ID")).toInt());
    OpenPJ();
}

void TF_S_HH::returnSerialEntered()
{
    const QString serial = Edit9->text().trimmed();
    if (serial.isEmpty()) return;
    // Emptied before the lookup, so the box is ready for the next scan whether or not this serial
    // is accepted.
    Edit9->clear();
    if (!SheetLines::addReturnedSerial(db(), sheetId(), serial, session().UseName)) {
        messages().info(QStringLiteral("串号没有销售过，不能退货，请重新输入！"));
        Edit9->setFocus();
        return;
    }
    OpenPJ();
    // Relies on OpenPJ having refilled returned_ by the time it returns; the last row of the new
    // set becomes current.
    if (returned_.rowCount() > 0) DBGridEh2->setCurrent(returned_.rowCount() - 1);
}

void TF_S_HH::serialEntered() { scanSerial(Money(1)); }

// Collects the widgets and amounts_ into one value for posting. The prepayment comes from
// prepaymentPosted(), not from the prepaymentUsed() figure that the box displays.
Sales::ExchangeSheet TF_S_HH::sheetValues() const
{
    Sales::ExchangeSheet s;
    s.id = sheetId();
    s.date = DateTimePicker1->date();
    s.customerId = customerId_;
    s.customerName = Edit1->text();
    s.returnWarehouse = ReturnWarehouse->currentText();
    s.outWarehouse = AdvComboBox1->currentText();
    s.handler = AdvComboBox2->currentText();
    s.settlement = AdvComboBox3->currentText();
    s.remark = Edit8->text();
    s.due = amounts_.due();
    s.received = amounts_.received();
    s.discount = amounts_.discount();
    s.owed = amounts_.owed();
    s.prepaymentUsed = amounts_.prepaymentPosted();
    s.repaymentDateTicked = CheckBox1->isChecked();
    s.repaymentDate = DateTimePicker2->date();
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    return s;
}

void TF_S_HH::saveSheet()
{
    // Lines on one side are enough, so a sheet with only returned goods or only goods given out
    // passes.
    if (!hasLines() && returned_.rowCount() == 0) {
        messages().info(QStringLiteral("请选择商品信息！"));
        DBGridEh2->setFocus();
        return;
    }
    if (customerId_.isEmpty()) return messages().info(QStringLiteral("请选择客户！"));
    if (ReturnWarehouse->currentText().isEmpty()) return messages().info(QStringLiteral("请选择退回仓库！"));
    if (AdvComboBox2->currentText().isEmpty()) return messages().info(QStringLiteral("请选择经办人！"));
    if (AdvComboBox3->currentText().isEmpty()) return messages().info(QStringLiteral("请选择付款方式！"));
    // A negative debt means the customer has paid more than is due; it is saved as a prepayment
    // only if the user agrees, and a refusal leaves the sheet as it was.
    if (amounts_.owed() < Money() && !messages().question(QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"))) return;
    // The name is read again by id because sheetValues takes it from Edit1, so the sheet is posted
    // with the name now stored for the customer.
    const ResultSet c = CustomerPicker::customerOrDefault(db(), customerId_);
    if (!c.isEmpty()) Edit1->setText(c.at(0, QStringLiteral("C_Name")).toString());
    SaveCK();
}

// The prepare step fills sheet from the widgets and the post step uses that same copy, so prepare
// has to run first. Both steps hold references to these locals and must not be kept beyond this
// call. The settings are read once, so both steps work with the same ones.
bool TF_S_HH::SaveCK()
{
    const Sales::PostingSettings settings = salePostingSettings();
    Sales::ExchangeSheet sheet;
    PostingSteps steps;
    steps.prepare = [&] {
        sheet = sheetValues();
        return Sales::prepareExchange(db(), sheet, settings);
    };
    steps.post = [&](const Posting::Answers& a) {
        return Sales::postExchange(db(), sheet, settings, a);
    };
    return runPosting(steps);
}

// The report is filled from the widgets, returned_ and amounts_, so it has to be set up before
// NextSheet empties them.
bool TF_S_HH::printPosted()
{
    printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    return true;
}

// Staged lines are dropped under the old number before takeNumber replaces it; afterwards
// sheetId() would no longer lead to them. SelectKH comes after the reset, so that the default
// customer's prepaid money is put into the cleared amounts.
void TF_S_HH::NextSheet()
{
    setSheetDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    CheckBox1->setChecked(false);
    SheetLines::dropStaged(db(), sheetId());
    takeNumber();
    Edit6->clear();
    Edit9->clear();
    Edit8->clear();
    amounts_.reset();
    OpenPJ();
    SelectKH();
}

// Fills the report from the sheet as it stands on screen. The data set and variable names are the
// link to the report form, so they have to match the names used in it.
void TF_S_HH::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(QStringLiteral("xshhd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(QStringLiteral("RMDBDataSet1"), returned_);
    host.bind(QStringLiteral("RMDBDataSet2"), lines());
    const auto money = [](Money m) { return m.format(2); };
    const bool refund = amounts_.refund();
    host.setVariable(QStringLiteral("客户"), Edit1->text());
    host.setVariable(QStringLiteral("联系人"), Edit2->text());
    host.setVariable(QStringLiteral("联系电话"), Edit3->text());
    host.setVariable(QStringLiteral("联系地址"), customerAddress_);
    host.setVariable(QStringLiteral("日期"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    host.setVariable(QStringLiteral("单号"), sheetId());
    host.setVariable(QStringLiteral("退回仓库"), ReturnWarehouse->currentText());
    host.setVariable(QStringLiteral("换出仓库"), AdvComboBox1->currentText());
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("退回总额"), money(amounts_.returnedTotal()));
    host.setVariable(QStringLiteral("换出总额"), money(amounts_.givenOutTotal()));
    host.setVariable(QStringLiteral("应收金额"), (refund ? QStringLiteral("应退金额：") : QStringLiteral("应收金额：")) + money(amounts_.due()));
    host.setVariable(QStringLiteral("实收金额"), (refund ? QStringLiteral("实退金额：") : QStringLiteral("实收金额：")) + money(amounts_.received()));
    host.setVariable(QStringLiteral("优惠金额"), money(amounts_.discount()));
    host.setVariable(QStringLiteral("欠款金额"), money(amounts_.owed()));
    const Money k = amounts_.prepaymentPosted();
    // Without a prepayment the variable is empty, label included, so no zero amount is printed.
    host.setVariable(QStringLiteral("预付款扣除"), k.isZero() ? QString() : QStringLiteral("预付款扣除：") + money(k));
    Money b = AdvEdit7->value();
    // The balance box holds no sign, so it is taken from the label SelectKH set; both texts must
    // stay the same. With 100 prepaid, 30 owed and 50 of prepayment used, b goes from -100 to -20
    // and prints as 20.00 prepaid. A balance of exactly zero also prints under the prepaid label.
    if (BalanceLabel->text() == QStringLiteral("客户预付：")) b = -b;
    b += amounts_.owed() + k;
    host.setVariable(QStringLiteral("客户欠款"), b > Money() ? QStringLiteral("客户欠款：") + money(b) : QStringLiteral("客户预付：") + money(-b));
    host.setVariable(QStringLiteral("备注"), Edit8->text());
    host.setVariable(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
}

void TF_S_HH::printSheet()
{
    if (!hasLines() && returned_.rowCount() == 0) return;
    // A failure while loading or showing the report is reported as a message and the sheet stays
    // open with its lines.
    try {
        ReportHost host(window());
        setUpReport(host);
        host.ShowReport();
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
    }
}

// Lines still staged under this number are removed when the sheet closes, so they do not remain in
// the database without a sheet.
void TF_S_HH::sheetClosing()
{
    DBGridEh2->saveLayout(kind().formName + QStringLiteral("_T"));
    SheetLines::dropStaged(db(), sheetId());
}

// Must run before the screen is requested by name. Each request builds a new sheet on the data
// module's connection, with the parent given in the request.
void registerExchangeScreens()
{
    screens().registerScreen(QStringLiteral("F_S_HH"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_S_HH(DM()->ADOConnection1(), q.parent); });
}
