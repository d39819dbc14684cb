/*
 * Runs the sales return screen on the shared sheet frame: it collects a customer, lines and
 * amounts, then holds or posts them through the Sales functions. Lines live in the database under
 * the current sheet number, so adding, editing or opening goods writes there first and OpenPJ then
 * reloads the grid. linesLoaded takes the due amount from the line total into amounts_, and
 * showAmounts copies amounts_ to the boxes. sheetValues gathers this state for both holding and
 * posting. NextSheet empties everything and takes a new number for the following document.
 */
#include "ReturnSheet.h"

#include "SalesScreens.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "customers/CustomerPicker.h"
#include "customers/ui/SelectKh.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "goods/ui/OpenTempSheet.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/Popedom.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "sales/SaleReturns.h"
#include "SaleLines.h"
#include "session/DataModule.h"
#include "session/Operators.h"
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

namespace {

// Settings handed to the frame's constructor, before any member of this class exists, hence a free
// function.
SheetKind returnKind()
{
    SheetKind k;
    k.formName = QStringLiteral("F_S_XSTH");
    k.caption = QStringLiteral("销售退货");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.partnerHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询");
    k.closeQuestion = QStringLiteral("有商品正在退货是否确认要退出?");
    // The labels follow the order of AdvEdit1 to AdvEdit4 in showAmounts: due, received, discount,
    // owed. On a return the money flows to the customer, so what amounts_ calls received is
    // labelled here as the amount paid out.
    k.amountLabels = {QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                      QStringLiteral("本单欠款金额：")};
    k.prepayment = false;
    k.repaymentDate = false;
    // Lines come back from customers, not out of the warehouse's stock.
    k.lockWarehouseWithLines = false;
    k.numbers = DocumentNumbers::Sequence::SaleReturn;
    return k;
}

// The one right behind unit price, discount rate and whole-sheet discount on this screen. It is a
// plain function so that it can be passed as a pointer to connectSalePriceButton and asked again
// at each press.
bool returnPriceRight() { return Rights::held(Rights::Sale, 4); }

}  // namespace

TF_S_XSTH::TF_S_XSTH(DbConnection& db, QWidget* parent) : SheetFrame(db, returnKind(), parent)
{
    // The lists must be filled before SelectKH, which selects the customer's salesman in
    // AdvComboBox2.
    fillLists();
    Edit2->clear();
    Edit3->clear();
    Edit6->clear();
    TypeBox->clear();
    SelectKH();
    restoreChoices();
    Edit7->clear();
    // Date, number, then load: OpenPJ shows the lines of the current sheet number, so the number
    // has to be taken first. openSheet and NextSheet keep the same order.
    setSheetDate(QDate::currentDate());
    takeNumber();
    OpenPJ();
    if (!returnPriceRight()) {
        setColumnsReadOnly({QStringLiteral("单价"), QStringLiteral("折扣率")});
        AdvEdit6->setEnabled(false);
    }
    DBGridEh1->restoreLayout(kind().formName);

    // Typing in the box updates amounts_, and showAmounts then refreshes the other boxes. While
    // showing_ is set the change came from showAmounts itself and is ignored, otherwise the two
    // would call each other. The discount box below works the same way.
    connect(AdvEdit2, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setReceived(v);
        showAmounts();
    });
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this](Money v) {
        if (showing_) return;
        amounts_.setDiscount(v);
        showAmounts();
    });

    DetailMenu->addAction(QStringLiteral("客户详细信息"), this, [this] { DetailStrip->show(); });
    DetailMenu->addAction(QStringLiteral("客户账务信息"), this, [this] {
        if (!CheckPopedom(Rights::Sale, 6)) return;
        if (!screens().hasScreen(QStringLiteral("F_SK"))) {
            messages().info(QStringLiteral("该功能尚未提供"));
            return;
        }
        screens().run(QStringLiteral("Sale.AdvShapeButton4"));
    });
    connectSheetAdders(*this, true);

    // The customer is passed as a function, not a value, because SelectKH can change customerId_
    // long after this connection is made.
    connectSalePriceButton(*this, [this] { return customerId_; }, &returnPriceRight);
    // The grid's menu does on this sheet what the sale sheet's does.
    GridMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addAction(QStringLiteral("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(QStringLiteral("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteLine(); });
    // The action is kept in a variable because the aboutToShow handler at the end of the
    // constructor enables or disables it.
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
    // Asked at each opening of the menu, so the entry follows the right held at that moment rather
    // than when the sheet was built.
    connect(GridMenu, &QMenu::aboutToShow, this, [discount] { discount->setEnabled(returnPriceRight()); });
}

// Adding items to an empty QComboBox makes Qt select the first one. Each index is therefore set
// back to -1, so that a warehouse, handler or settlement account is never chosen just by being
// first in its list.
void TF_S_XSTH::fillLists()
{
    AdvComboBox1->clear();
    AdvComboBox1->addItems(session().UseWareList);
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox2->clear();
    AdvComboBox2->addItems(Operators::activeClerks(db()));
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox3->clear();
    AdvComboBox3->addItems(Accounts::names(db()));
    AdvComboBox3->setCurrentIndex(-1);
}

// Loads a customer into the header; without an id the lookup is asked for the default one. If no
// row comes back, all customer fields are blanked, the discount goes to 1 and the price level to
// 0, and customerId_ is left empty for headerReady to judge when saving.
void TF_S_XSTH::SelectKH(const QString& id)
{
    WaitCursor wait;
    const ResultSet rs = CustomerPicker::customerOrDefault(db(), id);
    if (!rs.isEmpty()) {
        customerId_ = rs.at(0, QStringLiteral("C_id")).toString();
        Edit1->setText(rs.at(0, QStringLiteral("C_Name")).toString());
        Edit2->setText(rs.at(0, QStringLiteral("C_Linkman")).toString());
        Edit3->setText(rs.at(0, QStringLiteral("C_Tel")).toString());
        Edit4->setText(rs.at(0, QStringLiteral("C_Address")).toString());
        NoteBox->setText(rs.at(0, QStringLiteral("C_BZ")).toString());
        const QString salesman = rs.at(0, QStringLiteral("C_Personnel_Name")).toString();
        SalesmanBox->setText(salesman);
        priceLevel_ = int(rs.at(0, QStringLiteral("mrsj")).toInt());
        const Value zk = rs.at(0, QStringLiteral("xszk"));
        // A null discount counts as 1, a factor that leaves prices unchanged. This value is later
        // the picker's default discount for new lines.
        customerDiscount_ = zk.isNull() ? Money(1) : zk.toMoney();
        // A customer without a salesman leaves the handler already chosen in place.
        if (!salesman.isEmpty()) selectText(AdvComboBox2, salesman);
        const Money balance = rs.at(0, QStringLiteral("C_Money")).toMoney();
        // The box shows the size of the balance and the label carries its sign: -120 shows as 120
        // under the prepaid label, 50 as 50 under the owing label. setUpReport reads the label
        // text to get the sign back, so the wording must stay the same in both places.
        BalanceLabel->setText(balance < Money() ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款："));
        AdvEdit7->setValue(balance < Money() ? -balance : balance);
    } else {
        customerId_.clear();
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, NoteBox, SalesmanBox}) e->clear();
        customerDiscount_ = Money(1);
        priceLevel_ = 0;
        BalanceLabel->setText(QStringLiteral("客户欠款："));
        AdvEdit7->setValue(Money());
    }
    AdvEdit6->setValue(customerDiscount_);
    showAmounts();
}

// Copies amounts_ to the boxes with showing_ raised, so the valueChanged handlers do not feed the
// values back. Received and discount are the boxes the user types in, and they are written only
// when they differ, which leaves the one being edited alone.
void TF_S_XSTH::showAmounts()
{
    showing_ = true;
    AdvEdit1->setValue(amounts_.due());
    if (AdvEdit2->value() != amounts_.received()) AdvEdit2->setValue(amounts_.received());
    if (AdvEdit3->value() != amounts_.discount()) AdvEdit3->setValue(amounts_.discount());
    AdvEdit4->setValue(amounts_.owed());
    showing_ = false;
}

void TF_S_XSTH::linesLoaded()
{
    // An empty sheet no longer stands for a sale or a held document, so both links are dropped.
    // Code that opens a document therefore sets its link after OpenPJ.
    if (!hasLines()) {
        returnOf_.clear();
        heldId_.clear();
    }
    amounts_.setDue(lineTotal());
    showAmounts();
}

void TF_S_XSTH::pickPartner()
{
    // The picker opens on every customer, as the sale's does (the box holds
    // the chosen customer's name, which would leave only that one).
    TF_SelectKh picker(db(), this);
    picker.SpeedButton6Click();
    if (picker.exec() == QDialog::Accepted) {
        SelectKH(picker.chosenValue(QStringLiteral("C_ID")).toString());
        AdvComboBox1->setFocus();
    }
}

void TF_S_XSTH::addGoods()
{
    // Return mode: no warehouse needed; the serials offered are those sold.
    TF_SelectSPck picker(db(), this);
    QString title = QStringLiteral("选择商品");
    if (!Edit1->text().isEmpty()) title += QStringLiteral(" 客户：") + Edit1->text();
    picker.setWindowTitle(title);
    // The picker stages its choices under this sheet's number; NextSheet and sheetClosing drop
    // staged rows by the same number.
    picker.DocID = sheetId();
    picker.DwName = Edit1->text();
    picker.WName.clear();
    picker.DefaultDzl = customerDiscount_;
    picker.PriceLevel = priceLevel_;
    picker.DwID = customerId_;
    picker.fields.UseName = session().UseName;
    // The column is found by its title, so renaming it in the picker would make it visible here
    // again.
    for (int c = 0; c < int(picker.DBGridEh1->columns().size()); ++c)
        if (picker.DBGridEh1->columns()[size_t(c)].title == QStringLiteral("库存数量")) picker.DBGridEh1->setColumnVisible(c, false);
    if (!returnPriceRight()) picker.setPriceReadOnly(true, true);
    picker.SpeedButton6Click();
    picker.reloadStaged();
    picker.setPartnerHistory(CustomerPicker::boughtGoods(db(), Edit1->text(), 5));
    // Cancelling leaves the grid as it was; only an accepted pick needs the reload.
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    AdvEdit2->setFocus();
}

void TF_S_XSTH::editLine() { editSaleLine(*this, returnPriceRight()); }

// Adds one line for a serial typed or scanned into Edit6. The serial must have been sold before,
// and the record of that sale supplies both the customer check and the data for the new line.
void TF_S_XSTH::serialEntered()
{
    const QString text = Edit6->text().trimmed();
    if (text.isEmpty()) return;
    const Sales::SoldSerial sold = Sales::soldSerial(db(), text);
    if (!sold.found) {
        messages().info(QStringLiteral("串号没有销售过，不能退货，请重新输入！"));
        Edit6->clear();
        Edit6->setFocus();
        return;
    }
    Pickers::SerialRow row;
    row.ch = text;
    row.sold = true;
    row.dwId = sold.customerId;
    row.dwName = sold.customerName;
    // An empty question means there is nothing to confirm. Otherwise the user decides whether to
    // take the serial back for the chosen customer, and a refusal clears the box without adding a
    // line.
    const QString q = Pickers::otherCustomerQuestion(row, customerId_);
    if (!q.isEmpty() && !messages().question(q)) {
        Edit6->clear();
        Edit6->setFocus();
        return;
    }
    try {
        Sales::addReturnedSerial(db(), sheetId(), text, sold, session().UseName);
    } catch (const std::exception& e) {
        // The serial stays in the box after a failure, so it can be corrected or tried again.
        messages().info(QString::fromUtf8(e.what()));
        return;
    }
    Edit6->clear();
    OpenPJ();
    DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

// Opens either a held return, to continue it, or a posted sale, to return its goods. The tab
// chosen in the dialog decides which. Both paths load the lines into the current sheet, then the
// customer, and reload the grid before the link to the source is final.
void TF_S_XSTH::openSheet()
{
    TF_OpenTempSheet d(db(), this);
    d.DocZt = 5;
    d.setPageVisible(TF_OpenTempSheet::Receipts, false);
    d.setPageVisible(TF_OpenTempSheet::Quotations, false);
    d.setPageVisible(TF_OpenTempSheet::PurchaseOrders, false);
    d.setPageVisible(TF_OpenTempSheet::SalesOrders, false);
    d.setPageVisible(TF_OpenTempSheet::Sales, true);
    d.setCustomerCaptions();
    d.SpeedButton6Click();
    if (d.exec() != QDialog::Accepted) return;
    DataGrid* list = d.currentList();
    if (!list || list->currentRow() < 0) return;
    const QString chosen = list->currentValue(QStringLiteral("id")).toString();
    const bool held = d.currentTab() == OpenSheet::Tab::Held;
    if (held) {
        // The header is read before any line is loaded, so a held document that no longer exists
        // leaves the current sheet untouched.
        const ResultSet head = Sales::heldHead(db(), chosen);
        if (head.isEmpty()) return;
        try {
            Sales::openIntoSheet(db(), sheetId(), chosen, true, session().UseName);
        } catch (const std::exception& e) {
            messages().show(QString::fromUtf8(e.what()), QStringLiteral("打开单据失败"), MessageService::Icon::Information);
            return;
        }
        SelectKH(head.at(0, QStringLiteral("Provide_id")).toString());
        heldId_ = chosen;
        selectText(AdvComboBox1, head.at(0, QStringLiteral("W_Name")).toString());
        selectText(AdvComboBox2, head.at(0, QStringLiteral("Personnel_Name")).toString());
        Edit7->setText(head.at(0, QStringLiteral("InvoiceNO")).toString());
        Edit8->setText(head.at(0, QStringLiteral("dj_bz")).toString());
        OpenPJ();
        // Set once more after the reload, because linesLoaded clears heldId_ when the sheet has no
        // lines.
        heldId_ = chosen;
    } else {
        const QString customer =
            db().scalar(QStringLiteral("select C_id from PJ_CK where id = :v0"), {chosen}).toString();
        try {
            setSheetDate(QDate::currentDate());
            // clearLines works on the current number, so it has to run before takeNumber replaces
            // that number.
            SheetLines::clearLines(db(), sheetId());
            takeNumber();
            Sales::takeOverSale(db(), sheetId(), chosen, session().UseName);
        } catch (const std::exception& e) {
            messages().show(QString::fromUtf8(e.what()), QStringLiteral("打开单据失败"), MessageService::Icon::Information);
            return;
        }
        SelectKH(customer);
        Edit8->setText(QStringLiteral("销售单：") + chosen);
        OpenPJ();
        // Kept until after OpenPJ for the same reason as heldId_ above: a load without lines would
        // clear it. From here sheetValues passes it on as the sale being returned.
        returnOf_ = chosen;
    }
    AdvEdit2->setFocus();
}

// A snapshot of the screen for holding or posting. The money comes from amounts_ rather than the
// boxes, so it agrees with what the amount rules computed. heldId and returnOf are empty for a
// return entered by hand.
Sales::SaleSheet TF_S_XSTH::sheetValues() const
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
    s.heldId = heldId_;
    s.returnOf = returnOf_;
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    return s;
}

void TF_S_XSTH::saveSheet()
{
    if (!headerReady(customerId_, QStringLiteral("请选择客户！"))) return;
    // Owed below zero is refused here, before the save dialog, so neither holding nor posting is
    // reached with it.
    if (amounts_.owed() < Money()) {
        messages().info(QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
        AdvEdit2->setFocus();
        return;
    }
    // Edit1 is an input box and its text is saved as the customer name. It is set back to the
    // stored name of customerId_, so that id and name belong together.
    const ResultSet customer = CustomerPicker::customerOrDefault(db(), customerId_);
    if (!customer.isEmpty()) Edit1->setText(customer.at(0, QStringLiteral("C_Name")).toString());
    const int choice = askSaveChoice(amounts_.due(), amounts_.received(), amounts_.discount(), amounts_.owed(), nullptr,
                                     Rights::held(Rights::Sale, 11));
    // 1 holds the sheet and 2 posts it; any other answer returns to the sheet with nothing saved.
    if (choice == 1) SaveTemp();
    else if (choice == 2) SaveCK();
}

bool TF_S_XSTH::SaveTemp()
{
    WaitCursor wait;
    try {
        // The date is the one chosen on the sheet, joined with the present time of day.
        Sales::holdReturn(db(), sheetValues(), QDateTime(DateTimePicker1->date(), QTime::currentTime()));
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only after a successful hold. A failure returns earlier and keeps the lines and
    // header for another try.
    NextSheet();
    return true;
}

bool TF_S_XSTH::SaveCK()
{
    // Both steps capture these locals by reference, so they are valid only while this call runs.
    // prepare fills sheet and post uses that same copy, which means post relies on prepare having
    // run and does not see later changes on the screen.
    Sales::SaleSheet sheet;
    PostingSteps steps;
    steps.prepare = [&] {
        sheet = sheetValues();
        return Sales::prepareReturn(db(), sheet);
    };
    steps.post = [&](const Posting::Answers& a) {
        return Sales::postReturn(db(), sheet, a);
    };
    return runPosting(steps);
}

bool TF_S_XSTH::printPosted()
{
    printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    return true;
}

// Fills the return report from the live sheet: grid lines, boxes and amounts_. It must run before
// NextSheet clears them. The variable names are the link to the report template, so renaming one
// here needs the same change there.
void TF_S_XSTH::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(QStringLiteral("xsthd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(QStringLiteral("RMDBDataSet1"), lines());
    const auto money = [](Money m) { return m.format(2); };
    host.setVariable(QStringLiteral("客户"), Edit1->text());
    host.setVariable(QStringLiteral("联系人"), Edit2->text());
    host.setVariable(QStringLiteral("联系电话"), Edit3->text());
    host.setVariable(QStringLiteral("日期"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    host.setVariable(QStringLiteral("单号"), sheetId());
    host.setVariable(QStringLiteral("收货仓库"), AdvComboBox1->currentText());
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("应付金额"), money(amounts_.due()));
    host.setVariable(QStringLiteral("实付金额"), money(amounts_.received()));
    host.setVariable(QStringLiteral("优惠金额"), money(amounts_.discount()));
    host.setVariable(QStringLiteral("欠款金额"), money(amounts_.owed()));
    Money b = AdvEdit7->value();
    // Restores the sign that SelectKH moved into the label: 120 under the prepaid label becomes
    // -120.
    if (BalanceLabel->text() == QStringLiteral("客户预付：")) b = -b;
    if (!amounts_.owed().isZero()) b += amounts_.owed();
    host.setVariable(QStringLiteral("客户欠款"), b > Money() ? QStringLiteral("客户欠款：") + money(b) : QStringLiteral("客户预付：") + money(-b));
    host.setVariable(QStringLiteral("备注"), Edit8->text());
    host.setVariable(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
}

void TF_S_XSTH::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

// Clears the finished document and starts an empty one. The old number is kept aside because its
// lines and staged rows are deleted by it, before takeNumber changes what sheetId returns.
// SelectKH comes last and puts the default customer back.
void TF_S_XSTH::NextSheet()
{
    setSheetDate(QDate::currentDate());
    const QString old = sheetId();
    SheetLines::clearLines(db(), old);
    SheetLines::dropStaged(db(), old);
    takeNumber();
    Edit7->clear();
    Edit8->clear();
    returnOf_.clear();
    heldId_.clear();
    amounts_.reset();
    OpenPJ();
    SelectKH();
}

// Only rows staged by the picker are dropped here; the sheet's own lines are not touched.
void TF_S_XSTH::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }

void registerReturnScreens()
{
    // The data module is asked for its connection when the screen is opened, not when it is
    // registered, so registration can run early.
    screens().registerScreen(QStringLiteral("F_S_XSTH"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_S_XSTH(DM()->ADOConnection1(), q.parent); });
}
