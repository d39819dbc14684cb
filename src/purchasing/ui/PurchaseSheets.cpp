/*
 * Runs the goods receipt and the return to a supplier on one shared frame, with receipt_ choosing
 * the side wherever the two differ. The working lines sit in the database under the current sheet
 * number, so dialogs and edits write there and the grid is reloaded with OpenPJ afterwards.
 * linesLoaded passes the line total to amounts_, which holds the money figures, and showAmounts
 * copies them to the boxes. saveSheet checks the header and the owed amount, then either holds the
 * sheet through SaveTemp or posts it through Save. NextSheet drops the old number's lines and
 * takes a new number.
 */
#include "PurchaseSheets.h"

#include "SupplierScreens.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "db/DocumentNumbers.h"
#include "goods/OpenSheet.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "goods/ui/OpenTempSheet.h"
#include "kit/GridModel.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/Popedom.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "purchasing/Suppliers.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#define S(x) QStringLiteral(x)

using namespace Purchasing;

namespace {

SheetKind receiptKind()
{
    SheetKind k;
    k.formName = S("F_P_Purchase");
    k.caption = S("商品入库单");
    k.partnerLabel = S("供货商名称：");
    k.closeQuestion = S("有商品正在入库是否确认要退出?");
    k.amountLabels = {S("应付金额："), S("实付金额："), S("优惠金额："), S("欠款金额：")};
    k.discountColumn = false;
    k.sheetDiscount = false;
    k.customerMenu = false;
    k.serialEntry = false;
    k.repaymentDate = false;
    k.numbers = DocumentNumbers::Sequence::Purchase;
    return k;
}

// Unlike the receipt, a return switches prepayment off, which fits SelectGhs giving the supplier's
// balance to amounts_ on receipts alone. Serial entry is left at its default here, and
// serialEntered in TF_P_TH handles it.
SheetKind returnKind()
{
    SheetKind k;
    k.formName = S("F_P_TH");
    k.caption = S("商品退货");
    k.partnerLabel = S("供货商名称：");
    k.closeQuestion = S("有商品正在退货是否确认要退出?");
    k.amountLabels = {S("本单应收金额："), S("本单实收金额："), S("本单优惠金额："), S("本单欠款金额：")};
    k.discountColumn = false;
    k.sheetDiscount = false;
    k.prepayment = false;
    k.customerMenu = false;
    k.repaymentDate = false;
    k.numbers = DocumentNumbers::Sequence::PurchaseReturn;
    return k;
}

}  // namespace

PurchaseSheetFrame::PurchaseSheetFrame(DbConnection& db, SheetKind kind, bool receipt, QWidget* parent)
    : SheetFrame(db, std::move(kind), parent), receipt_(receipt)
{
    SpeedButton8->setToolTip(S("查找供货商"));
    // The lists: the operator's warehouses, active employees, accounts.
    AdvComboBox1->addItems(session().UseWareList);
    // The constructor parameter db hides the method of that name, hence this->db() here and in the
    // lambdas below.
    AdvComboBox2->addItems(Operators::activeClerks(this->db()));
    AdvComboBox3->addItems(Accounts::names(this->db()));
    // Qt selects the first entry when an empty combo box is filled. Resetting to -1 leaves each
    // box without a choice until restoreChoices runs, so nobody saves a warehouse they did not
    // pick.
    for (QComboBox* b : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) b->setCurrentIndex(-1);
    restoreChoices();
    Edit2->clear();
    Edit3->clear();
    Edit7->clear();
    Edit6->clear();
    setSheetDate(QDate::currentDate());
    takeNumber();
    SelectGhs();
    OpenPJ();
    if (!priceRight()) setColumnsReadOnly({S("单价")});
    // The kind parameter was moved into the base class above, so the stored one has to be read
    // through this->.
    DBGridEh1->restoreLayout(this->kind().formName);

    // showing_ is true while showAmounts fills the boxes. Without the test, figures written by the
    // program would come back as if the operator had typed them. The discount box below works the
    // same way.
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setPaid(v);
        showAmounts();
    });
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setDiscount(v);
        showAmounts();
    });
    // clicked comes from the operator and not from setChecked, so showAmounts can set the tick
    // without ending up here, and no showing_ test is needed.
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        amounts_.setTicked(on);
        showAmounts();
        AdvEdit2->setFocus();
    });
    connectSheetAdders(*this, false);

    // The price button of a "单价" cell: the planned prices (and the latest
    // purchase price on a receipt) for every line of the same goods.
    DBGridEh1->setEllipsisHandler([this](int row, int) {
        if (row < 0 || !priceRight() || !hasLines()) return;
        DBGridEh1->setCurrent(row);
        const QString goods = DBGridEh1->currentValue(S("P_ID")).toString();
        // The line's key is taken before the reload. Row numbers may differ after OpenPJ, so the
        // current line is found again by Auto_ID, and the selection is left alone if the line has
        // gone.
        const int64_t autoId = DBGridEh1->currentValue(S("Auto_ID")).toInt();
        Money price;
        const auto prices = Pickers::priceEntries(this->db(), receipt_ ? Pickers::Side::Purchase : Pickers::Side::StockOut, goods, QString());
        if (!TF_SelectPrice::choose(this, prices, price)) return;
        setGoodsPrice(this->db(), sheetId(), goods, price);
        OpenPJ();
        const int r = DBGridEh1->model()->findRow(S("Auto_ID"), Value(autoId));
        if (r >= 0) DBGridEh1->setCurrent(r);
    });
    GridMenu->addAction(S("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(S("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(S("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(S("打印单据"), this, [this] { printSheet(); });
    // Opens the same template that setUpReport loads, rkd for receipts and thd for returns, so a
    // layout saved here is used by later prints.
    GridMenu->addAction(S("单据设置"), this, [this] {
        ReportHost host(window());
        host.LoadFromFile(receipt_ ? S("rkd") : S("thd"));
        host.DesignReport();
    });
    GridMenu->addAction(S("导出Excel"), this, [this] {
        if (hasLines()) exportGrid(*DBGridEh1, this);
    });
    GridMenu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addSeparator();
    GridMenu->addAction(S("打    开"), this, [this] { openSheet(); });
    GridMenu->addAction(S("保    存"), this, [this] { saveSheet(); });
}

// One answer for every place where a price can be changed: the price column, its button, the line
// dialog and the goods pickers. Receipts and returns have separate rights, so an operator may hold
// one without the other.
bool PurchaseSheetFrame::priceRight() const { return Rights::held(Rights::Purchase, receipt_ ? 2 : 4); }

// Fills the supplier boxes from the stored record, or empties them together with the balance when
// none is found, so that no details of the previous supplier remain. It ends with showAmounts
// because the change may affect the deduction.
void PurchaseSheetFrame::SelectGhs(const QString& id)
{
    WaitCursor wait;
    const SupplierHead h = loadSupplier(db(), id);
    if (!h.found) {
        ProvideID.clear();
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
        balance_ = Money();
        amounts_.clearSupplier();
    } else {
        ProvideID = h.id;
        Edit1->setText(h.name);
        Edit2->setText(h.linkman);
        Edit3->setText(h.tel);
        Edit4->setText(h.address);
        balance_ = h.balance;
        // On a return the balance is shown and printed but does not enter amounts_, so it cannot
        // give rise to a deduction there.
        if (receipt_) amounts_.setSupplier(h.balance);
    }
    BalanceLabel->setText(balanceCaption(balance_));
    AdvEdit7->setValue(balanceShown(balance_));
    showAmounts();
}

void PurchaseSheetFrame::showAmounts()
{
    showing_ = true;
    AdvEdit1->setValue(amounts_.payable());
    // Paid and discount are rewritten only when they differ from the box. If the operator types 50
    // and amounts_ keeps 50, the box is left alone and typing is not disturbed; if amounts_
    // settles on another figure, the box is corrected.
    if (AdvEdit2->value() != amounts_.paid()) AdvEdit2->setValue(amounts_.paid());
    if (AdvEdit3->value() != amounts_.discount()) AdvEdit3->setValue(amounts_.discount());
    AdvEdit4->setValue(amounts_.owed());
    AdvEdit5->setValue(amounts_.deduction());
    CheckBox3->setChecked(amounts_.deductionTicked());
    CheckBox3->setEnabled(amounts_.deductionEnabled());
    AdvEdit5->setEnabled(amounts_.deductionEnabled());
    showing_ = false;
}

void PurchaseSheetFrame::setPaid(Money paid)
{
    amounts_.setPaid(paid);
    showAmounts();
}

// A sheet without lines no longer stems from any order, held sheet or receipt, so the three links
// are dropped. Otherwise goods entered afterwards would be saved with a reference to a document
// they did not come from.
void PurchaseSheetFrame::linesLoaded()
{
    if (!hasLines()) {
        CgddID.clear();
        TempID.clear();
        ReceiptOf.clear();
    }
    amounts_.setPayable(lineTotal());
    showAmounts();
}

void PurchaseSheetFrame::pickPartner()
{
    const QString id = TF_SelectGhs::pick(db(), this);
    // An empty id means nothing was picked, and the supplier already on the sheet stays.
    if (id.isEmpty()) return;
    SelectGhs(id);
    AdvComboBox1->setFocus();
}

void PurchaseSheetFrame::moveLines(const QString& from, const QString& to, const QDate& newDate)
{
    moveSheet(db(), from, to, newDate);
}

// Edits the current line in a dialog and writes it back by its Auto_ID. The grid stays on the same
// row while the dialog is open, so v still reads the edited line afterwards. A refusal shows its
// message, and the grid is reloaded in either case.
void PurchaseSheetFrame::editLine()
{
    if (!hasLines() || DBGridEh1->currentRow() < 0) return;
    TF_XG_SL d(db(), this);
    const auto v = [this](const char* f) { return DBGridEh1->currentValue(QString::fromLatin1(f)); };
    d.Label4->setText(v("P_ID").toString());
    d.Label5->setText(v("P_Name").toString());
    d.Label6->setText(v("p_gn").toString());
    d.AdvEdit1->setValue(v("dj").toMoney());
    d.AdvEdit3->setValue(v("sl").toMoney());
    // The dialog's dzl box is locked at 1, and lv.dzl is set to 1 as well, so the price and
    // quantity typed are those of the line itself.
    d.AdvEdit2->setValue(Money(1));
    d.AdvEdit2->setEnabled(false);
    d.Edit2->setText(v("CH").toString());
    d.Edit1->setText(v("bz").toString());
    if (!receipt_) d.Edit2->setReadOnly(true);
    if (!priceRight()) d.AdvEdit1->setEnabled(false);
    if (d.exec() != QDialog::Accepted) return;
    SheetLines::LineValues lv;
    lv.dj = d.AdvEdit1->value();
    lv.sl = d.AdvEdit3->value();
    lv.dzl = Money(1);
    // A return keeps the serial from the grid, as its box is read-only. Colour and PZ have no box
    // in this dialog and are carried over, so that writing the line back does not lose them.
    lv.ch = receipt_ ? d.Edit2->text().trimmed() : v("CH").toString();
    lv.ys = v("YS").toString();
    lv.pz = v("PZ").toString();
    lv.bz = d.Edit1->text();
    const auto r = SheetLines::writeBack(db(), v("Auto_ID").toInt(), lv);
    if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
    // Read before OpenPJ, because v looks at the grid's current row and that may be another line
    // after the reload.
    const int64_t autoId = v("Auto_ID").toInt();
    OpenPJ();
    const int row = DBGridEh1->model()->findRow(S("Auto_ID"), Value(autoId));
    if (row >= 0) DBGridEh1->setCurrent(row);
}

// Takes a snapshot of the form for holding or posting. Fields belonging to the other side are left
// blank: a return carries no deduction or order number, and a receipt no source receipt.
PurchaseSheet PurchaseSheetFrame::sheetValues() const
{
    PurchaseSheet s;
    s.id = sheetId();
    s.date = DateTimePicker1->date();
    s.supplierId = ProvideID;
    s.supplierName = Edit1->text();
    s.warehouse = AdvComboBox1->currentText();
    s.handler = AdvComboBox2->currentText();
    s.settlement = AdvComboBox3->currentText();
    s.invoice = Edit7->text();
    s.remark = Edit8->text();
    s.payable = amounts_.payable();
    s.paid = amounts_.paid();
    s.discount = amounts_.discount();
    s.owed = amounts_.owed();
    s.deduction = receipt_ ? amounts_.deductionPosted() : Money();
    s.heldId = TempID;
    s.orderId = receipt_ ? CgddID : QString();
    s.receiptOf = receipt_ ? QString() : ReceiptOf;
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    return s;
}

void PurchaseSheetFrame::saveSheet()
{
    if (!headerReady(ProvideID, S("请选择供货商！"))) return;
    // A negative owed amount means more was settled than the sheet is worth. With -20 owed, a
    // return is stopped and the focus goes to the paid box, while a receipt may continue once the
    // operator agrees to keep the excess as a prepayment.
    if (amounts_.owed() < Money()) {
        if (!receipt_) {
            messages().info(S("欠款金额不能为负数，请调整后再保存！"));
            AdvEdit2->setFocus();
            return;
        }
        if (!messages().question(S("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"))) return;
    }
    // sheetValues takes the supplier name from Edit1, so it is refreshed here in case the supplier
    // was renamed after being chosen.
    const SupplierHead h = loadSupplier(db(), ProvideID);
    if (h.found) Edit1->setText(h.name);
    const Money deduction = amounts_.deduction();
    const int choice = askSaveChoice(amounts_.payable(), amounts_.paid(), amounts_.discount(), amounts_.owed(), &deduction,
                                     Rights::held(Rights::Purchase, receipt_ ? 8 : 10));
    // 0 abandons the save with the sheet untouched, 1 holds it and 2 posts it.
    if (choice == 0) return;
    // The supplier of a return is remembered under the form's own section. This happens before the
    // save itself, so the entry stays even if the save then fails.
    if (!receipt_) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteString(kind().formName, S("GHS"), ProvideID);
        ini.save();
    }
    if (choice == 1) SaveTemp();
    else if (choice == 2) Save();
}

bool PurchaseSheetFrame::SaveTemp()
{
    WaitCursor wait;
    try {
        // 2 and 3 match the DocZt values the two openSheet methods give their dialog. The time
        // stamp joins the sheet's date with the present time: a sheet dated yesterday and held at
        // 14:30 is stamped yesterday 14:30.
        holdSheet(db(), sheetValues(), receipt_ ? 2 : 3, QDateTime(DateTimePicker1->date(), QTime::currentTime()));
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only when holding succeeded. After an error the sheet stays on screen with its lines
    // and can be saved again.
    NextSheet();
    return true;
}

bool PurchaseSheetFrame::Save()
{
    ReceiptSettings rs;
    rs.PurchasePrice_TS = session().SysParameter.PurchasePrice_TS;
    ReturnSettings ts;
    ts.Fkc = session().SysParameter.Fkc;
    ts.CK_TS = session().SysParameter.CK_TS;
    PurchaseSheet sheet;
    PostingSteps steps;
    // prepare fills the shared sheet copy and post uses that same copy, so what is posted is what
    // was checked, even if a box changes in between. prepare must therefore run first. The steps
    // refer to locals of this method and must not be kept after it returns.
    steps.prepare = [&] {
        sheet = sheetValues();
        return receipt_ ? prepareReceipt(db(), sheet, rs) : prepareReturn(db(), sheet, ts);
    };
    steps.post = [&](const Posting::Answers& a) {
        return receipt_ ? postReceipt(db(), sheet, rs, a) : postReturn(db(), sheet, ts, a);
    };
    return runPosting(steps);
}

bool PurchaseSheetFrame::printPosted()
{
    // setUpReport reads the boxes and the sheet number from the form, so this has to run before
    // NextSheet replaces them.
    printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    return true;
}

void PurchaseSheetFrame::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(receipt_ ? S("rkd") : S("thd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(S("RMDBDataSet1"), lines());
    const auto money = [](Money m) { return m.format(2); };
    host.setVariable(S("供货商"), Edit1->text());
    host.setVariable(S("联系人"), Edit2->text());
    host.setVariable(S("联系电话"), Edit3->text());
    host.setVariable(S("日期"), DateTimePicker1->date().toString(S("yyyy-MM-dd")));
    host.setVariable(S("单号"), sheetId());
    host.setVariable(S("经办人"), AdvComboBox2->currentText());
    // Templates look variables up by name, and the two sides use different names for the payable
    // and paid figures. Renaming one here would leave its place in the template unfilled.
    host.setVariable(receipt_ ? S("应付金额") : S("应收金额"), money(amounts_.payable()));
    host.setVariable(receipt_ ? S("实付金额") : S("实收金额"), money(amounts_.paid()));
    host.setVariable(S("优惠金额"), money(amounts_.discount()));
    host.setVariable(S("欠款金额"), money(amounts_.owed()));
    if (receipt_) {
        host.setVariable(S("联系地址"), Edit4->text());
        host.setVariable(S("收货仓库"), AdvComboBox1->currentText());
        const Money k = amounts_.deduction();
        // The label is part of the value, so without a deduction nothing is printed at all, while
        // a deduction of 50 prints the label followed by the amount.
        host.setVariable(S("预付款扣除"), k.isZero() ? QString() : S("预付款扣除：") + money(k));
        host.setVariable(S("供货商欠款"), receiptBalanceText(balance_, amounts_.owed(), k));
    } else {
        host.setVariable(S("出货仓库"), AdvComboBox1->currentText());
        host.setVariable(S("供货商欠款"), returnBalanceText(balance_, amounts_.owed()));
    }
    host.setVariable(S("备注"), Edit8->text());
    host.setVariable(S("结算方式"), AdvComboBox3->currentText());
    host.setVariable(S("操作员"), session().UseName);
}

// Prints the sheet as it stands on screen, saved or not.
void PurchaseSheetFrame::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

void PurchaseSheetFrame::NextSheet()
{
    setSheetDate(QDate::currentDate());
    // The old number is kept because sheetId() names the new sheet once takeNumber has run. Its
    // lines and staged goods are deleted first, or they would remain under a number the form no
    // longer shows.
    const QString old = sheetId();
    SheetLines::clearLines(db(), old);
    SheetLines::dropStaged(db(), old);
    takeNumber();
    Edit7->clear();
    Edit8->clear();
    CgddID.clear();
    TempID.clear();
    ReceiptOf.clear();
    amounts_.setDiscount(Money());
    OpenPJ();
    SelectGhs();
}

// Removes goods still staged in a picker for this number; the sheet's own lines are not touched
// here.
void PurchaseSheetFrame::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }

// ---------------------------------------------------------------------------

TF_P_Purchase::TF_P_Purchase(DbConnection& db, QWidget* parent) : PurchaseSheetFrame(db, receiptKind(), true, parent)
{
    SpeedButton6->setToolTip(S("打开临时保存的单据、采购订单"));
    Edit4->setReadOnly(false);  // the address may be typed on a receipt
    SpeedButton1->setToolTip(S("快捷键F8"));
    SpeedButton2->setToolTip(S("快捷键F9"));
    SpeedButton3->setToolTip(S("快捷键F10"));
    // Colour and serial are typed on the receipt.
    std::vector<GridColumn> cols = DBGridEh1->columns();
    for (GridColumn& c : cols)
        if (c.field == S("YS") || c.field == S("CH")) c.readOnly = false;
    // Replacing the columns comes after the base constructor has already restored the layout and
    // loaded the grid, so both are done again.
    DBGridEh1->setColumns(cols);
    DBGridEh1->restoreLayout(kind().formName);
    OpenPJ();
}

// Stores a typed colour or serial directly on the line with key Auto_ID. The serial has its own
// routine instead of the plain text setter. For other columns the result is false and written
// stays as it was, which leaves the edit to the caller.
bool TF_P_Purchase::commitCell(const GridEdit& e, bool& written)
{
    const int64_t key = e.autoId.toInt();
    if (e.field == S("YS")) {
        SheetLines::setLineText(db(), SheetLines::Table::Sheet, key, SheetLines::TextField::Colour, e.text);
        written = true;
        return true;
    }
    if (e.field == S("CH")) {
        setLineSerial(db(), key, e.text);
        written = true;
        return true;
    }
    return false;
}

// The picker gives no lines back to this method. It works on the database under DocID, and after
// it is accepted the reload brings the new lines into the grid.
void TF_P_Purchase::addGoods()
{
    TF_SelectSP picker(db(), this);
    picker.DocID = sheetId();
    picker.DwID = ProvideID;
    picker.DwName = Edit1->text();
    picker.fields.UseName = session().UseName;
    if (!Edit1->text().isEmpty()) picker.setWindowTitle(picker.windowTitle() + S("(供货商：") + Edit1->text() + S(")"));
    if (!priceRight()) picker.setPriceReadOnly(true, true);
    picker.SpeedButton6Click();
    picker.reloadStaged();
    // The history is looked up by supplier name, not by id; 2 asks for the receipt side, where the
    // return's picker passes 3.
    picker.setPartnerHistory(db().select(S("exec p_S_GHSSP :dw_name,:zt"), {Edit1->text(), 2}));
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    AdvEdit2->setFocus();
}

void TF_P_Purchase::openSheet()
{
    TF_OpenTempSheet d(db(), this);
    d.DocZt = 2;
    d.setPageVisible(TF_OpenTempSheet::Receipts, false);
    d.setPageVisible(TF_OpenTempSheet::Sales, false);
    d.setPageVisible(TF_OpenTempSheet::Quotations, false);
    d.setPageVisible(TF_OpenTempSheet::SalesOrders, false);
    d.setPageVisible(TF_OpenTempSheet::PurchaseOrders, true);
    d.SpeedButton6Click();
    if (d.exec() != QDialog::Accepted) return;
    DataGrid* list = d.currentList();
    if (!list || list->currentRow() < 0) return;
    const QString chosen = list->currentValue(S("id")).toString();
    const ResultSet head = heldHead(db(), chosen);
    // Checked before any lines are brought in, so a document without a head leaves the sheet as it
    // was.
    if (head.isEmpty()) return;
    const bool held = d.currentTab() == OpenSheet::Tab::Held;
    try {
        if (held) openHeld(db(), sheetId(), chosen, session().UseName);
        else openChosen(db(), sheetId(), chosen, session().UseName);
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), S("打开单据失败"), MessageService::Icon::Information);
        return;
    }
    SelectGhs(head.at(0, S("Provide_id")).toString());
    const QString ware = head.at(0, S("W_Name")).toString();
    const QString handler = head.at(0, S("Personnel_Name")).toString();
    // A held sheet may have been saved without a warehouse or handler, and a blank then keeps the
    // present choice. An order's value is applied even when blank.
    if (!ware.isEmpty() || !held) selectText(AdvComboBox1, ware);
    if (!handler.isEmpty() || !held) selectText(AdvComboBox2, handler);
    Edit8->setText(head.at(0, S("dj_bz")).toString());
    if (held) {
        Edit7->setText(head.at(0, S("InvoiceNO")).toString());
        OpenPJ();
        // Set after the reload, since linesLoaded clears the links when it finds no lines.
        // sheetValues passes it on as heldId, or the order's number as orderId in the other
        // branch.
        TempID = chosen;
    } else {
        selectText(AdvComboBox3, head.at(0, S("Settlement")).toString());
        setPaid(head.at(0, S("YFJE")).toMoney());
        OpenPJ();
        CgddID = chosen;
    }
    AdvEdit2->setFocus();
}

// ---------------------------------------------------------------------------

TF_P_TH::TF_P_TH(DbConnection& db, QWidget* parent) : PurchaseSheetFrame(db, returnKind(), false, parent) {}

void TF_P_TH::addGoods()
{
    const QString ware = AdvComboBox1->currentText();
    // Returned goods leave a particular warehouse, and the picker is opened for that one, so it
    // has to be chosen first.
    if (ware.isEmpty()) {
        messages().info(S("请先选择仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    TF_SelectSP1 picker(db(), this);
    QString title = S("选择商品 当前仓库(") + ware + S(")");
    if (!Edit1->text().isEmpty()) title += S("(供货商：") + Edit1->text() + S(")");
    picker.setWindowTitle(title);
    picker.DocID = sheetId();
    picker.DwName = Edit1->text();
    picker.WName = ware;
    picker.DwID = ProvideID;
    picker.Tag = 0;
    picker.fields.UseName = session().UseName;
    if (!priceRight()) picker.setPriceReadOnly(true, true);
    picker.SpeedButton6Click();
    picker.reloadStaged();
    picker.setPartnerHistory(db().select(S("exec p_S_GHSSP :dw_name,:zt"), {Edit1->text(), 3}));
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    AdvEdit2->setFocus();
}

// Adds the goods with the serial in Edit6 to the return. The box is emptied after success and
// after refusal, ready for the next serial, and a refused one is explained by serialRefusal.
void TF_P_TH::serialEntered()
{
    const QString ware = AdvComboBox1->currentText();
    if (ware.isEmpty()) {
        messages().info(S("请先选择仓库！"));
        Edit6->clear();
        AdvComboBox1->setFocus();
        return;
    }
    const QString text = Edit6->text().trimmed();
    if (text.isEmpty()) return;
    if (!addReturnSerial(db(), sheetId(), text, ware, session().UseName)) {
        messages().info(SheetLines::serialRefusal(db(), sheetId(), text, ware));
        Edit6->clear();
        Edit6->setFocus();
        return;
    }
    Edit6->clear();
    OpenPJ();
    // Moves to the last row, where the line just added is expected.
    DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

void TF_P_TH::openSheet()
{
    TF_OpenTempSheet d(db(), this);
    d.DocZt = 3;
    d.setPageVisible(TF_OpenTempSheet::Sales, false);
    d.setPageVisible(TF_OpenTempSheet::Quotations, false);
    d.setPageVisible(TF_OpenTempSheet::SalesOrders, false);
    d.setPageVisible(TF_OpenTempSheet::PurchaseOrders, false);
    d.SpeedButton6Click();
    if (d.exec() != QDialog::Accepted) return;
    DataGrid* list = d.currentList();
    if (!list || list->currentRow() < 0) return;
    const QString chosen = list->currentValue(S("id")).toString();
    const bool held = d.currentTab() == OpenSheet::Tab::Held;
    const QString supplier = list->currentValue(S("Provide_id")).toString();
    try {
        if (held) {
            openHeld(db(), sheetId(), chosen, session().UseName);
        } else {
            // A return from a posted receipt gets a fresh number of today.
            SheetLines::clearLines(db(), sheetId());
            // The old lines are cleared before this point because takeNumber changes what
            // sheetId() returns. The date is set to today first, so that the new number belongs to
            // today.
            setSheetDate(QDate::currentDate());
            takeNumber();
            openChosen(db(), sheetId(), chosen, session().UseName, chosen + S(";"));
        }
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), S("打开单据失败"), MessageService::Icon::Information);
        return;
    }
    // The supplier comes from the chosen list row, because the head is read below for held sheets
    // only.
    SelectGhs(supplier);
    if (held) {
        const ResultSet head = heldHead(db(), chosen);
        if (!head.isEmpty()) {
            const QString ware = head.at(0, S("W_Name")).toString();
            const QString handler = head.at(0, S("Personnel_Name")).toString();
            if (!ware.isEmpty()) selectText(AdvComboBox1, ware);
            if (!handler.isEmpty()) selectText(AdvComboBox2, handler);
            Edit7->setText(head.at(0, S("InvoiceNO")).toString());
            Edit8->setText(head.at(0, S("dj_bz")).toString());
        }
    } else {
        // The receipt number goes into the remark for people to read, while ReceiptOf below
        // carries it into the saved sheet.
        Edit8->setText(S("采购单：") + chosen);
    }
    OpenPJ();
    if (held) TempID = chosen;
    else ReceiptOf = chosen;
    AdvEdit2->setFocus();
}
