/*
 * Takes one sale from an empty sheet to a held or posted document. SelectKH loads a customer with
 * its rate, price level and balance, and linesLoaded feeds the total of the lines into amounts_.
 * The amounts are worked out in amounts_ alone: the boxes pass typed values to it and showAmounts
 * copies the results back. saveSheet runs the checks and asks how to save, then SaveTemp holds the
 * sale or SaveCK posts it, both from the snapshot that sheetValues takes. orderId_ and heldId_
 * remember which order or held sale the lines came from and are dropped once the sheet has no
 * lines.
 */
#include "SaleSheet.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "customers/ui/CustomerScreens.h"
#include "customers/ui/SelectKh.h"
#include "db/DocumentNumbers.h"
#include "SaleLines.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "goods/ui/OpenTempSheet.h"
#include "customers/CustomerPicker.h"
#include "money/Accounts.h"
#include "session/Operators.h"
#include "kit/SheetLines.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/GridExport.h"
#include "goods/Pickers.h"
#include "money/ui/MoneyScreens.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Only what differs from the SheetKind defaults is set. The number sequence named here serves
// takeNumber; the sales order sets none and gets its numbers through its own GetDDid.
SheetKind saleKind()
{
    SheetKind k;
    k.formName = QStringLiteral("F_S_XS");
    k.caption = QStringLiteral("商品销售");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.partnerHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询");
    k.closeQuestion = QStringLiteral("有商品正在销售是否确认要退出?");
    k.numbers = DocumentNumbers::Sequence::Sale;
    return k;
}

// Asked anew on each call, so the price button can be given the function itself and check the
// right when it is used. The read-only columns are decided once, in the constructor.
bool salePriceRight() { return Rights::held(Rights::Sale, 2); }

}  // namespace

TF_S_XS::TF_S_XS(DbConnection& db, QWidget* parent) : SheetFrame(db, saleKind(), parent)
{
    // The lists, the default customer, the remembered choices, today's
    // number and its lines.
    fillLists();
    Edit2->clear();
    Edit3->clear();
    Edit6->clear();
    TypeBox->clear();
    // Needs the filled lists, because SelectKH picks the customer's salesman in the clerk box.
    // Without an id it takes the default customer.
    SelectKH();
    restoreChoices();
    Edit7->clear();
    setSheetDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    // The number has to be on the sheet before OpenPJ, which opens the lines kept under it.
    takeNumber();
    OpenPJ();
    if (!salePriceRight()) {
        setColumnsReadOnly({QStringLiteral("单价"), QStringLiteral("折扣率")});
        AdvEdit6->setEnabled(false);
    }
    DBGridEh1->restoreLayout(kind().formName);

    // Amount boxes: the rules of the amounts run on every change.
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this](Money v) {
        // showAmounts writes to this box too. While showing_ is set, such a change is not typed
        // input and must not go back into amounts_ and start another round.
        if (showing_) return;
        amounts_.setReceived(v);
        showAmounts();
    });
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setDiscount(v);
        showAmounts();
    });
    // clicked comes only from the user, not from setChecked, so the tick that showAmounts sets
    // does not return here and no showing_ test is needed.
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        amounts_.setPrepaymentTicked(on);
        showAmounts();
        AdvEdit2->setFocus();
    });

    DetailMenu->addAction(QStringLiteral("客户详细信息"), this, [this] { DetailStrip->show(); });
    DetailMenu->addAction(QStringLiteral("客户账务信息"), this, [this] {
        if (!CheckPopedom(Rights::Sale, 6)) return;
        // Inside this constructor plain db is the parameter, which the lambda does not capture, so
        // the connection is fetched through this->db().
        openCustomerAccounts(this->db(), this, Edit1->text());
    });
    connectSheetAdders(*this, true);

    // The lambda reads customerId_ at the time of use, so the button follows every later change of
    // customer.
    connectSalePriceButton(*this, [this] { return customerId_; }, &salePriceRight);
    GridMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addAction(QStringLiteral("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(QStringLiteral("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteLine(); });
    QAction* discount = GridMenu->addAction(QStringLiteral("本单折扣"), this, [this] {
        if (!hasLines()) return;
        TF_bdzk d(this);
        if (d.exec() == QDialog::Accepted) applySheetDiscount(d.AdvEdit1->value());
    });
    GridMenu->addAction(QStringLiteral("打印单据"), this, [this] { printSheet(); });
    GridMenu->addAction(QStringLiteral("单据设置"), this, [this] { DetailMenu->popup(QCursor::pos()); });
    GridMenu->addAction(QStringLiteral("导出Excel"), this, [this] {
        if (hasLines()) exportGrid(*DBGridEh1, this);
    });
    GridMenu->addSeparator();
    GridMenu->addAction(QStringLiteral("打    开"), this, [this] { openSheet(); });
    GridMenu->addAction(QStringLiteral("保    存"), this, [this] { saveSheet(); });
    // The right is checked each time the menu opens, so the discount entry follows the right as it
    // stands then and not as it stood when the sheet was built.
    connect(GridMenu, &QMenu::aboutToShow, this, [discount] { discount->setEnabled(salePriceRight()); });
}

void TF_S_XS::fillLists()
{
    AdvComboBox1->clear();
    AdvComboBox1->addItems(session().UseWareList);
    // Adding items to an empty box can make the first one current. With -1 the text stays empty
    // until something is chosen, which is what lets addGoods notice a missing warehouse.
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox2->clear();
    AdvComboBox2->addItems(Operators::activeClerks(db()));
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox3->clear();
    AdvComboBox3->addItems(Accounts::names(db()));
    AdvComboBox3->setCurrentIndex(-1);
}

// Loads everything the sheet takes from a customer in one go: the boxes, the terms for new lines
// and the balance, from which the usable prepayment is derived. Both branches set the same state,
// so nothing of the previous customer remains when no row is found.
void TF_S_XS::SelectKH(const QString& id)
{
    WaitCursor wait;
    const ResultSet rs = CustomerPicker::customerOrDefault(db(), id);
    Money prepaid;
    if (!rs.isEmpty()) {
        customerId_ = rs.at(0, QStringLiteral("C_id")).toString();
        Edit1->setText(rs.at(0, QStringLiteral("C_Name")).toString());
        Edit2->setText(rs.at(0, QStringLiteral("C_Linkman")).toString());
        Edit3->setText(rs.at(0, QStringLiteral("C_Tel")).toString());
        Edit4->setText(rs.at(0, QStringLiteral("C_Address")).toString());
        NoteBox->setText(rs.at(0, QStringLiteral("C_BZ")).toString());
        const QString salesman = rs.at(0, QStringLiteral("C_Personnel_Name")).toString();
        SalesmanBox->setText(salesman);
        customerAddress_ = rs.at(0, QStringLiteral("C_Address")).toString();
        priceLevel_ = int(rs.at(0, QStringLiteral("mrsj")).toInt());
        const Value zk = rs.at(0, QStringLiteral("xszk"));
        // A customer without a stored rate pays the full price, factor 1. A stored 0.9 is taken as
        // it is.
        customerDiscount_ = zk.isNull() ? Money(1) : zk.toMoney();
        // A customer without a salesman leaves the clerk that is already chosen.
        if (!salesman.isEmpty()) selectText(AdvComboBox2, salesman);
        const Money balance = rs.at(0, QStringLiteral("C_Money")).toMoney();
        // A negative C_Money is money the customer has paid ahead. -50 shows as 50 under the
        // prepaid label and gives prepaid 50; 30 shows as a debt of 30 and prepaid stays zero. The
        // box never holds the sign, so the label is what tells the two apart.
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
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, NoteBox, SalesmanBox}) e->clear();
        customerAddress_.clear();
        customerDiscount_ = Money(1);
        priceLevel_ = 0;
        BalanceLabel->setText(QStringLiteral("客户欠款："));
        AdvEdit7->setValue(Money());
    }
    AdvEdit6->setValue(customerDiscount_);
    // Has to come before prepaymentEnabled is asked, since the check box and the prepayment box
    // are enabled from the new customer's figure.
    amounts_.setCustomerPrepaid(prepaid);
    CheckBox3->setEnabled(amounts_.prepaymentEnabled());
    AdvEdit5->setEnabled(amounts_.prepaymentEnabled());
    showAmounts();
}

void TF_S_XS::showAmounts()
{
    showing_ = true;
    AdvEdit1->setValue(amounts_.due());
    // The two boxes the user types in are written only when the value differs, so a box being
    // edited is left alone when amounts_ took the value as entered.
    if (AdvEdit2->value() != amounts_.received()) AdvEdit2->setValue(amounts_.received());
    if (AdvEdit3->value() != amounts_.discount()) AdvEdit3->setValue(amounts_.discount());
    AdvEdit4->setValue(amounts_.owed());
    AdvEdit5->setValue(amounts_.prepaymentUsed());
    CheckBox3->setChecked(amounts_.prepaymentTicked());
    showing_ = false;
}

void TF_S_XS::linesLoaded()
{
    // An emptied sheet no longer belongs to an order or a held sale, so a later save must not
    // carry their ids. Code that loads lines therefore sets the ids after OpenPJ.
    if (!hasLines()) {
        orderId_.clear();
        heldId_.clear();
    }
    amounts_.setDue(lineTotal());
    showAmounts();
}

void TF_S_XS::pickPartner()
{
    TF_SelectKh picker(db(), this);
    picker.SpeedButton6Click();
    if (picker.exec() == QDialog::Accepted) {
        // The picker hands over just the id and SelectKH reads the rest, so a picked customer
        // loads the same way as the default one. Closing without OK changes nothing.
        SelectKH(picker.chosenValue(QStringLiteral("C_ID")).toString());
        AdvComboBox1->setFocus();
    }
}

void TF_S_XS::addGoods()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(QStringLiteral("请先选择仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    // The braces fill SalePickerRequest in the order of its fields, so reordering that struct
    // would mix up the values. The focus moves on to the received amount only after OK.
    if (pickSaleGoods(*this, {customerId_, Edit1->text(), customerDiscount_, priceLevel_, salePriceRight()})) AdvEdit2->setFocus();
}

void TF_S_XS::editLine() { editSaleLine(*this, salePriceRight()); }

void TF_S_XS::serialEntered() { scanSerial(customerDiscount_); }

// Brings a held sale or a sales order onto this sheet. The lines are fetched first, then the
// customer and the head fields, and last the ids that link the sheet to its source.
void TF_S_XS::openSheet()
{
    TF_OpenTempSheet d(db(), this);
    d.DocZt = 4;
    d.setPageVisible(TF_OpenTempSheet::Receipts, false);
    d.setPageVisible(TF_OpenTempSheet::Sales, false);
    d.setPageVisible(TF_OpenTempSheet::Quotations, false);
    d.setPageVisible(TF_OpenTempSheet::PurchaseOrders, false);
    d.setPageVisible(TF_OpenTempSheet::SalesOrders, true);
    d.setCustomerCaptions();
    d.SpeedButton6Click();
    if (d.exec() != QDialog::Accepted) return;
    DataGrid* list = d.currentList();
    if (!list || list->currentRow() < 0) return;
    const QString chosen = list->currentValue(QStringLiteral("id")).toString();
    const ResultSet head = Sales::heldHead(db(), chosen);
    // Without a head the method ends before the sheet's lines or boxes are touched.
    if (head.isEmpty()) return;
    const bool held = d.currentTab() == OpenSheet::Tab::Held;
    try {
        Sales::openIntoSheet(db(), sheetId(), chosen, held, session().UseName);
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), QStringLiteral("打开单据失败"), MessageService::Icon::Information);
        return;
    }
    // Comes before the handler is selected, because SelectKH may choose the customer's salesman
    // and the handler of the document has to win.
    SelectKH(head.at(0, QStringLiteral("Provide_id")).toString());
    selectText(AdvComboBox1, head.at(0, QStringLiteral("W_Name")).toString());
    selectText(AdvComboBox2, head.at(0, QStringLiteral("Personnel_Name")).toString());
    Edit8->setText(head.at(0, QStringLiteral("dj_bz")).toString());
    OpenPJ();
    // The ids follow OpenPJ because linesLoaded clears them on a sheet without lines. A held sale
    // brings along the order it was made from; an order becomes the source itself, and its prepaid
    // YFJE is entered as received, so 200 paid ahead goes in as 200.
    if (held) {
        heldId_ = chosen;
        orderId_ = head.at(0, QStringLiteral("XSDD_ID")).toString();
        Edit7->setText(head.at(0, QStringLiteral("InvoiceNO")).toString());
    } else {
        orderId_ = chosen;
        selectText(AdvComboBox3, head.at(0, QStringLiteral("Settlement")).toString());
        amounts_.setReceived(head.at(0, QStringLiteral("YFJE")).toMoney());
        showAmounts();
    }
    AdvEdit2->setFocus();
}

Sales::SaleSheet TF_S_XS::sheetValues() const
{
    Sales::SaleSheet s;
    s.id = sheetId();
    s.date = DateTimePicker1->date();
    s.customerId = customerId_;
    s.customerName = Edit1->text();
    s.warehouse = AdvComboBox1->currentText();
    s.handler = AdvComboBox2->currentText();
    s.settlement = AdvComboBox3->currentText();
    s.invoice = Edit7->text();
    s.remark = Edit8->text();
    s.due = amounts_.due();
    s.received = amounts_.received();
    s.discount = amounts_.discount();
    s.owed = amounts_.owed();
    // The field takes prepaymentPosted, not the prepaymentUsed figure that the box and the print
    // show.
    s.prepaymentUsed = amounts_.prepaymentPosted();
    // The repayment date is passed on even when it is not ticked, so the tick has to be read
    // before the date.
    s.repaymentDateTicked = CheckBox1->isChecked();
    s.repaymentDate = DateTimePicker2->date();
    s.heldId = heldId_;
    s.orderId = orderId_;
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    s.phone = Edit3->text();
    return s;
}

// Checks the header, confirms a negative debt, then lets the user choose: 1 holds the sale, 2
// posts it, and any other answer leaves the sheet as it is.
void TF_S_XS::saveSheet()
{
    if (!headerReady(customerId_, QStringLiteral("请选择客户！"))) return;
    if (amounts_.owed() < Money() && !messages().question(QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?")))
        return;
    const ResultSet customer = CustomerPicker::customerOrDefault(db(), customerId_);
    // The name box can be typed in, so the name is read again to match customerId_. The test for
    // an empty id matters because customerOrDefault would then return the default customer.
    if (!customerId_.isEmpty() && !customer.isEmpty()) Edit1->setText(customer.at(0, QStringLiteral("C_Name")).toString());
    const Money prepayment = amounts_.prepaymentUsed();
    const int choice = askSaveChoice(amounts_.due(), amounts_.received(), amounts_.discount(), amounts_.owed(), &prepayment,
                                     Rights::held(Rights::Sale, 9));
    if (choice == 1) SaveTemp();
    else if (choice == 2) SaveCK();
}

bool TF_S_XS::SaveTemp()
{
    WaitCursor wait;
    try {
        // The held time joins the date on the sheet with the present time of day. NextSheet clears
        // the lines, so it runs only after success; after a failure the sheet stays for another
        // try.
        Sales::holdSale(db(), sheetValues(), QDateTime(DateTimePicker1->date(), QTime::currentTime()));
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    NextSheet();
    return true;
}

// Hands the posting to runPosting as steps that share sheet and settings. prepare fills the
// snapshot and post uses that same one, so boxes changed in between have no effect. The lambdas
// refer to local variables, so they must not be kept beyond this call.
bool TF_S_XS::SaveCK()
{
    const Sales::PostingSettings settings = salePostingSettings();
    Sales::SaleSheet sheet;
    PostingSteps steps;
    steps.prepare = [&] {
        sheet = sheetValues();
        return Sales::prepareSale(db(), sheet, settings);
    };
    steps.post = [&](const Posting::Answers& a) {
        return Sales::postSale(db(), sheet, settings, a);
    };
    // The message waits for the commit, since it could not be called back if the posting failed.
    steps.afterCommit = [&] {
        Sales::MessageSettings ms;
        const auto& sms = session().SmsSetup;
        ms.khxf = sms.khxf;
        ms.khxf_nr = sms.khxf_nr;
        ms.SMS_Name = sms.SMS_Name;
        ms.SMS_Pass = sms.SMS_Pass;
        ms.SMS_TX = session().SysParameter.SMS_TX;
        Sales::sendSaleMessage(db(), sheet, ms);
    };
    return runPosting(steps);
}

bool TF_S_XS::printPosted()
{
    // setUpReport reads the live boxes and lines, so this must run before NextSheet empties them.
    printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    return true;
}

void TF_S_XS::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(QStringLiteral("xsd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(QStringLiteral("RMDBDataSet1"), lines());
    const auto money = [](Money m) { return m.format(2); };
    host.setVariable(QStringLiteral("客户"), Edit1->text());
    host.setVariable(QStringLiteral("联系人"), Edit2->text());
    host.setVariable(QStringLiteral("联系电话"), Edit3->text());
    host.setVariable(QStringLiteral("联系地址"), customerAddress_);
    host.setVariable(QStringLiteral("日期"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    host.setVariable(QStringLiteral("单号"), sheetId());
    host.setVariable(QStringLiteral("出货仓库"), AdvComboBox1->currentText());
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("应收金额"), money(amounts_.due()));
    host.setVariable(QStringLiteral("实收金额"), money(amounts_.received()));
    host.setVariable(QStringLiteral("优惠金额"), money(amounts_.discount()));
    host.setVariable(QStringLiteral("欠款金额"), money(amounts_.owed()));
    const Money k = amounts_.prepaymentUsed();
    // The label is part of the value, so nothing is printed for a sale that uses no prepayment.
    host.setVariable(QStringLiteral("预付款扣除"), k.isZero() ? QString() : QStringLiteral("预付款扣除：") + money(k));
    // Works out the balance after this sale. The box has no sign, so the label restores it. A
    // prepaid 100 becomes -100; with nothing owed and 60 of the prepayment used the result is -40,
    // printed as prepaid 40. A result of exactly zero prints under the prepaid label.
    Money b = AdvEdit7->value();
    if (BalanceLabel->text() == QStringLiteral("客户预付：")) b = -b;
    b += amounts_.owed() + k;
    host.setVariable(QStringLiteral("客户欠款"), b > Money() ? QStringLiteral("客户欠款：") + money(b) : QStringLiteral("客户预付：") + money(-b));
    host.setVariable(QStringLiteral("备注"), Edit8->text());
    host.setVariable(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
}

void TF_S_XS::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

void TF_S_XS::NextSheet()
{
    setSheetDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    CheckBox1->setChecked(false);
    // takeNumber replaces the number, so the old one is kept to remove its lines and staged rows.
    // Done after takeNumber, they would be looked for under the new number.
    const QString old = sheetId();
    SheetLines::clearLines(db(), old);
    SheetLines::dropStaged(db(), old);
    takeNumber();
    Edit7->clear();
    Edit8->clear();
    orderId_.clear();
    heldId_.clear();
    amounts_.reset();
    OpenPJ();
    // Comes after the reset because it sets the default customer's prepayment in amounts_ and ends
    // with showAmounts, which brings the cleared amounts into the boxes.
    SelectKH();
}

// Drops just the staged rows; the lines of the sheet are not touched here.
void TF_S_XS::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }
