/*
 * Enters sales orders on one page and lists, changes, deletes and delivers them on another. The
 * working lines of a sheet are kept in the database under its number, so most steps here depend on
 * order: set the number, clear what lies under it, copy lines in, then call OpenPJ. Changing an
 * order copies its lines back to the entry page under the same number, while delivering copies
 * them under the number of a new sale sheet. The list is searched again after a deletion or
 * delivery, and the lines below it follow the current row.
 */
#include "SalesOrderScreen.h"

#include "SaleLines.h"

#include "SaleSheet.h"

#include "core/Messages.h"
#include "customers/ui/SelectKh.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "customers/CustomerPicker.h"
#include "kit/SheetLines.h"
#include "money/Accounts.h"
#include "session/Operators.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "money/ui/MoneyScreens.h"
#include "sales/SalesOrder.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Turns the common sheet into an order form: no discounts, prepayment, invoice or open button, two
// amount labels of its own and the second date used for delivery. No number sequence is named,
// since the entry page gets its numbers from GetDDid.
SheetKind orderKind()
{
    SheetKind k;
    k.formName = QStringLiteral("F_S_DD");
    k.caption = QStringLiteral("销售订单");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.partnerHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询");
    k.closeQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    k.amountLabels = QStringList{QStringLiteral("订货金额："), QStringLiteral("预付订金：")};
    k.secondDateLabel = QStringLiteral("交货日期：");
    k.discountColumn = false;
    k.sheetDiscount = false;
    k.prepayment = false;
    k.invoice = false;
    k.openButton = false;
    k.customerMenu = false;
    return k;
}

// One function shared by all order windows, created empty on first use. It is returned by
// reference so that setDeliveryHook can assign to it and deliverOrder can test it.
std::function<void(TF_S_XS&)>& deliveryHook()
{
    static std::function<void(TF_S_XS&)> h;
    return h;
}

bool priceRight() { return Rights::held(Rights::Sale, 2); }

}  // namespace

// The order of the steps counts: the lists are filled before SelectKH, which may select a clerk,
// the date is set before GetDDid, which reads it, and the number is set before OpenPJ opens the
// lines under it.
TF_S_DD_Entry::TF_S_DD_Entry(DbConnection& db, TF_S_DD* owner) : SheetFrame(db, orderKind(), owner), owner_(owner)
{
    setObjectName(QStringLiteral("OrderEntry"));
    SpeedButton8->setToolTip(QStringLiteral("查找供货商"));
    AdvComboBox1->addItems(session().UseWareList);
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox2->addItems(Operators::activeClerks(db));
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox3->addItems(Accounts::names(db));
    AdvComboBox3->setCurrentIndex(-1);
    SelectKH();
    restoreChoices();
    DateTimePicker2->setDate(QDate::currentDate());
    setSheetDate(QDate::currentDate());
    setSheetId(GetDDid());
    // Order prices follow the sale price right too.
    if (!priceRight()) setColumnsReadOnly({QStringLiteral("单价")});
    OpenPJ();
    DBGridEh1->restoreLayout(kind().formName);
    connectSheetAdders(*this, true);
    GridMenu->addAction(QStringLiteral("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(QStringLiteral("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(QStringLiteral("打印单据"), this, [this] { printSheet(); });
    GridMenu->addAction(QStringLiteral("保    存"), this, [this] { saveSheet(); });
}

TF_S_DD_Entry::~TF_S_DD_Entry() = default;

bool TF_S_DD_Entry::eventFilter(QObject* o, QEvent* e)
{
    // The customer box opens the picker only on a double click.
    if (o == Edit1 && e->type() == QEvent::KeyPress) return false;
    return SheetFrame::eventFilter(o, e);
}

// The entry is just a tab page, so closing is passed to the window that owns it, whose closeEvent
// then asks this page through mayClose.
void TF_S_DD_Entry::requestClose() { owner_->close(); }

// Loads the customer's contact data, price level and balance. Unlike the sale sheet it reads no
// discount rate and no usable prepayment, since orders work at factor 1. An unknown customer
// resets all of these and ends early, leaving the chosen clerk alone.
void TF_S_DD_Entry::SelectKH(const QString& id)
{
    const ResultSet rs = CustomerPicker::customerOrDefault(db(), id);
    if (rs.isEmpty()) {
        customerId_.clear();
        customerAddress_.clear();
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
        priceLevel_ = 0;
        BalanceLabel->setText(QStringLiteral("客户欠款："));
        AdvEdit7->setValue(Money());
        return;
    }
    customerId_ = rs.at(0, QStringLiteral("C_id")).toString();
    Edit1->setText(rs.at(0, QStringLiteral("C_Name")).toString());
    Edit2->setText(rs.at(0, QStringLiteral("C_Linkman")).toString());
    Edit3->setText(rs.at(0, QStringLiteral("C_Tel")).toString());
    customerAddress_ = rs.at(0, QStringLiteral("C_Address")).toString();
    Edit4->setText(customerAddress_);
    priceLevel_ = int(rs.at(0, QStringLiteral("mrsj")).toInt());
    const QString salesman = rs.at(0, QStringLiteral("C_Personnel_Name")).toString();
    if (!salesman.isEmpty()) selectText(AdvComboBox2, salesman);
    const Money balance = rs.at(0, QStringLiteral("C_Money")).toMoney();
    // The sign of the balance goes into the label and the box shows the plain amount: -50 reads as
    // prepaid 50, while 50 and 0 read as debt.
    BalanceLabel->setText(balance < Money() ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款："));
    AdvEdit7->setValue(balance < Money() ? -balance : balance);
}

// Only works out a number for the date in DateTimePicker1 and the current user; the caller puts it
// on the sheet. The date has to be right before the call.
QString TF_S_DD_Entry::GetDDid() { return SalesOrders::nextNumber(db(), DateTimePicker1->date(), session().UseID); }

void TF_S_DD_Entry::linesLoaded() { AdvEdit1->setValue(lineTotal().rounded(2)); }

void TF_S_DD_Entry::pickPartner()
{
    TF_SelectKh picker(db(), this);
    picker.SpeedButton6Click();
    if (picker.exec() == QDialog::Accepted) {
        // Only the id is taken from the picker; SelectKH reads the customer by it. After a cancel
        // the present customer stays.
        SelectKH(picker.chosenValue(QStringLiteral("C_ID")).toString());
        AdvComboBox1->setFocus();
    }
}

// The number depends on the date, so a new date means a new number, and lines already entered have
// to move with it. The new number goes on the sheet only after the move has worked; on an error
// the method returns false and the sheet still shows the old number, under which it looks for its
// lines.
bool TF_S_DD_Entry::dateChanged(const QDate&, const QDate& newDate)
{
    const QString old = sheetId();
    QString fresh;
    try {
        fresh = SalesOrders::nextNumber(db(), newDate, session().UseID);
        // An empty sheet has nothing to move and just takes the new number.
        if (hasLines())
            SheetLines::renumber(db(), old, fresh);
    } catch (const std::exception& e) {
        qWarning() << "sales order: moving the lines to a new date failed:" << e.what();
        return false;
    }
    setSheetId(fresh);
    // Opens the lines again, now under the new number.
    OpenPJ();
    return true;
}

void TF_S_DD_Entry::addGoods()
{
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(QStringLiteral("请先选择仓库！"));
        Edit6->clear();
        AdvComboBox1->setFocus();
        return;
    }
    // The factor is 1 here, as orders have no discount column. The customer's price level still
    // applies to the picked goods.
    pickSaleGoods(*this, {customerId_, Edit1->text(), Money(1), priceLevel_, priceRight()});
}

void TF_S_DD_Entry::editLine() { editSaleLine(*this, priceRight()); }

// A scanned serial gets factor 1 as well, in line with addGoods.
void TF_S_DD_Entry::serialEntered() { scanSerial(Money(1)); }

// Checks the right and then the required fields one by one. The first one missing gives its
// message and the focus, and nothing is saved; SaveCK runs only when all are present.
void TF_S_DD_Entry::saveSheet()
{
    if (!CheckPopedom(Rights::Sale, 15)) return;
    const auto stop = [](const char* text, QWidget* focus) {
        messages().info(QString::fromUtf8(text));
        focus->setFocus();
    };
    if (!hasLines()) return stop("请选择商品信息！", DBGridEh1);
    if (customerId_.isEmpty()) return stop("请选择客户！", Edit1);
    if (AdvComboBox1->currentText().isEmpty()) return stop("请选择仓库！", AdvComboBox1);
    if (AdvComboBox2->currentText().isEmpty()) return stop("请选择经办人！", AdvComboBox2);
    // A payment method is needed only when money was paid ahead: a deposit of 0 passes without
    // one, a deposit of 100 does not.
    if (AdvComboBox3->currentText().isEmpty() && !AdvEdit2->value().isZero()) return stop("请选择付款方式！", AdvComboBox3);
    SaveCK();
}

// Saves the order and starts the next one. Each way out with false comes before NextSheet, so the
// number, lines and boxes stay for a correction.
bool TF_S_DD_Entry::SaveCK()
{
    WaitCursor wait;
    // An order brought back by changeOrder keeps its number, so saving it again leads to this
    // question. Answering no leaves the stored order as it is.
    if (SalesOrders::exists(db(), sheetId()) && !messages().question(QStringLiteral("该订货单已经存在，请确认要覆盖掉该订货单吗?")))
        return false;
    // The call returns the text to show; an empty text means that no serial is duplicated.
    const QString dup = SalesOrders::duplicateSerials(db(), sheetId());
    if (!dup.isEmpty()) {
        messages().info(dup);
        return false;
    }
    // The head is gathered from the boxes. It holds no lines, only the number under which they are
    // kept.
    SalesOrders::Order o;
    o.id = sheetId();
    o.date = DateTimePicker1->date();
    o.deliveryDate = DateTimePicker2->date();
    o.customerId = customerId_;
    o.customerName = Edit1->text();
    o.warehouse = AdvComboBox1->currentText();
    o.handler = AdvComboBox2->currentText();
    o.settlement = AdvComboBox3->currentText();
    o.remark = Edit8->text();
    o.deposit = AdvEdit2->value();
    o.chainId = session().ChainID;
    try {
        SalesOrders::save(db(), o);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Printing comes after the save and before NextSheet, because the report reads the boxes and
    // lines still on the page.
    if (CheckBox2->isChecked()) printAfterSave(window(), [this](ReportHost& host) { setUpReport(host, false); });
    NextSheet();
    return true;
}

// Fills the order report from the entry page as it stands. Without withAddress the address
// variable is not set at all: the print after a save omits it, and printSheet passes it.
void TF_S_DD_Entry::setUpReport(ReportHost& host, bool withAddress) const
{
    host.LoadFromFile(QStringLiteral("xsdd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(QStringLiteral("RMDBDataSet1"), lines());
    host.setVariable(QStringLiteral("客户"), Edit1->text());
    host.setVariable(QStringLiteral("联系人"), Edit2->text());
    host.setVariable(QStringLiteral("联系电话"), Edit3->text());
    if (withAddress) host.setVariable(QStringLiteral("联系地址"), Edit4->text());
    host.setVariable(QStringLiteral("日期"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    host.setVariable(QStringLiteral("单号"), sheetId());
    host.setVariable(QStringLiteral("出货仓库"), AdvComboBox1->currentText());
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("订货金额"), AdvEdit1->value().format(2));
    host.setVariable(QStringLiteral("预付订金"), AdvEdit2->value().format(2));
    host.setVariable(QStringLiteral("备注"), Edit8->text());
    host.setVariable(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
    // The label already ends with its colon, so label and box together make the whole text, such
    // as a prepaid label followed by its amount. An order adds nothing to the balance here,
    // whereas the sale's report adds the newly owed amount.
    host.setVariable(QStringLiteral("客户欠款"), BalanceLabel->text() + AdvEdit7->text());
}

void TF_S_DD_Entry::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    // Prints what is on the page, whether it has been saved or not.
    setUpReport(host, true);
    host.ShowReport();
}

void TF_S_DD_Entry::NextSheet()
{
    // The date is set first because GetDDid below makes the number from it.
    setSheetDate(QDate::currentDate());
    // Both calls go by the present number, so they have to run before setSheetId replaces it;
    // otherwise the old rows would stay behind.
    SheetLines::clearLines(db(), sheetId());
    SheetLines::dropStaged(db(), sheetId());
    setSheetId(GetDDid());
    AdvEdit2->setValue(Money());
    Edit8->clear();
    Edit6->clear();
    OpenPJ();
    // Goes back to the default customer, so the next order does not start with the last one's
    // customer, price level and balance.
    SelectKH();
}

// On closing only the staged rows under the present number are removed.
void TF_S_DD_Entry::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }

// Builds the two pages and connects the query page. The entry page sets itself up in its own
// constructor and already has a number and its lines before the query page exists.
TF_S_DD::TF_S_DD(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_S_DD"));
    setWindowTitle(QStringLiteral("销售订单"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Entry = new TF_S_DD_Entry(db, this);
    // Has to stay the first tab, as changeOrder switches to index 0 to show the entry page.
    PageControl1->addTab(Entry, QStringLiteral("销售订单"));

    auto* query = new QWidget(this);
    Edit1 = makeEdit(query, "Edit1");
    Edit1->setMaxLength(100);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), query);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), query);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(115);
    }
    CheckBox1 = makeCheck(query, "CheckBox1", QStringLiteral("显示已销售过订单"));
    SpeedButton1 = makeButton(query, "SpeedButton1", QStringLiteral("查询"));
    MoreButton = makeButton(query, "MoreButton", QStringLiteral("▼"));
    MoreButton->setToolTip(QStringLiteral("更多查询"));
    MoreButton->setFixedWidth(28);
    SpeedButton2 = makeButton(query, "SpeedButton2", QStringLiteral("查看单据"));
    SpeedButton3 = makeButton(query, "SpeedButton3", QStringLiteral("修改"));
    SpeedButton4 = makeButton(query, "SpeedButton4", QStringLiteral("删除"));
    SpeedButton5 = makeButton(query, "SpeedButton5", QStringLiteral("订单出库"));
    SpeedButton6 = makeButton(query, "SpeedButton6", QStringLiteral("导出"));
    SpeedButton7 = makeButton(query, "SpeedButton7", QStringLiteral("打印"));
    SpeedButton8 = makeButton(query, "SpeedButton8", QStringLiteral("退出"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8}) bar->addWidget(b);
    bar->addStretch();
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("客户名称或电话："), query));
    filter->addWidget(Edit1);
    filter->addWidget(new QLabel(QStringLiteral("日期："), query));
    filter->addWidget(DateTimePicker1);
    filter->addWidget(new QLabel(QStringLiteral("至"), query));
    filter->addWidget(DateTimePicker2);
    filter->addWidget(CheckBox1);
    filter->addWidget(SpeedButton1);
    filter->addWidget(MoreButton);
    filter->addStretch();

    DBGridEh2 = new DataGrid(query);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitle(QStringLiteral("订单查询"));
    GridColumn id = GridColumn::of("id", "单据号", 150);
    // The caption for the record count stands in this footer and the count itself in the footer of
    // the next column, so the two columns belong side by side.
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn date = GridColumn::of("Date_Time", "日期", 90);
    date.footer = GridColumn::Footer::Count;
    GridColumn zsl = GridColumn::of("zsl", "商品总数", 70, "0.00");
    zsl.footer = GridColumn::Footer::Sum;
    GridColumn zje = GridColumn::of("zje", "订货总额", 90, "0.00");
    zje.footer = GridColumn::Footer::Sum;
    GridColumn yfje = GridColumn::of("yfje", "预付金额", 80, "0.00");
    yfje.footer = GridColumn::Footer::Sum;
    // Shown as a check mark; a value of 1 means sold, and changeOrder refuses such an order.
    GridColumn sold = GridColumn::of("SaveZT", "销售状态", 60);
    sold.editor = GridColumn::Editor::Check;
    DBGridEh2->setColumns({id, date, GridColumn::of("C_Name", "客户名称", 140), GridColumn::of("W_Name", "出货仓库", 80),
                           GridColumn::of("Personnel_Name", "经办人", 70), zsl, zje, yfje, sold, GridColumn::of("dj_bz", "备注", 140),
                           GridColumn::of("JhRQ", "交货日期", 90)});
    // Columns count from 0, so 10 is the delivery date, the last one. A column added or removed
    // before it shifts the index.
    DBGridEh2->setColumnVisible(10, false);
    LinesCaption = new QLabel(QStringLiteral("该单据的订货明细  单据号："), query);
    DBGridEh3 = new DataGrid(query);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    GridColumn lid = GridColumn::of("P_ID", "商品编码", 90);
    lid.footer = GridColumn::Footer::Count;
    GridColumn lsl = GridColumn::of("sl", "订货数量", 70, "0.00");
    lsl.footer = GridColumn::Footer::Sum;
    GridColumn lje = GridColumn::of("zje", "总金额", 90, "0.00");
    lje.footer = GridColumn::Footer::Sum;
    DBGridEh3->setColumns({lid, GridColumn::of("P_Name", "商品名称", 160), GridColumn::of("T_P_Unit", "单位", 45), GridColumn::of("CH", "串号", 130),
                           GridColumn::of("YS", "颜色", 60), GridColumn::of("dj", "单价", 80, "0.00"), lsl, lje});
    auto* ql = new QVBoxLayout(query);
    ql->addLayout(bar);
    ql->addLayout(filter);
    ql->addWidget(DBGridEh2, 3);
    ql->addWidget(LinesCaption);
    ql->addWidget(DBGridEh3, 2);
    PageControl1->addTab(query, QStringLiteral("订单查询"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(PageControl1);
    resize(980, 620);
    DBGridEh2->keepLayout(QStringLiteral("F_S_DD"));
    DBGridEh3->keepLayout(QStringLiteral("F_S_DD"));

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_S_DD::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_S_DD::search);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_S_DD::viewOrder);
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { viewOrder(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_S_DD::changeOrder);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_S_DD::deleteOrder);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_S_DD::deliverOrder);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { exportGrid(*DBGridEh2, this); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = QStringLiteral("订单查询");
        GridPrinter::printWithDialog(*DBGridEh2, o, this);
    });
    connect(SpeedButton8, &QPushButton::clicked, this, &QWidget::close);
    // Each move to another row loads that order's lines into the lower grid.
    connect(DBGridEh2, &DataGrid::currentRowChanged, this, [this](int) { currentOrderChanged(); });
    auto* periods = new QMenu(this);
    // The lambda keeps a copy of the pointer p. It points to a string literal, which lasts as long
    // as the program, so it is still valid when the menu is used. A chosen period sets both dates
    // and searches at once.
    for (const char* p : {"今天", "昨天", "本周", "本月", "本年", "所有"})
        periods->addAction(QString::fromUtf8(p), this,
                           [this, p] { applyPeriod(QString::fromUtf8(p), DateTimePicker1, DateTimePicker2, [this] { search(); }); });
    connect(MoreButton, &QPushButton::clicked, this, [this, periods] { periods->popup(MoreButton->mapToGlobal(QPoint(0, MoreButton->height()))); });
    // The shortcut works only while the focus is inside the query page, so Escape on the entry
    // page does not come here. close still passes through closeEvent.
    makeShortcut(query, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
}

// The hook applies to every order window, not just one. Setting an empty function brings back the
// normal sale window.
void TF_S_DD::setDeliveryHook(std::function<void(TF_S_XS&)> hook) { deliveryHook() = std::move(hook); }

// Fills the list from the date range, the customer text and the check box for orders already sold,
// then brings the lines grid into step with it.
void TF_S_DD::search()
{
    if (!CheckPopedom(Rights::Sale, 18)) return;
    WaitCursor wait;
    DBGridEh2->setResultSet(SalesOrders::list(db_, DateTimePicker1->date(), DateTimePicker2->date(), Edit1->text(), CheckBox1->isChecked()));
    // A filled list without a current row gets its first one, so the buttons that need a row have
    // something to work on.
    if (DBGridEh2->rowCount() > 0 && DBGridEh2->currentRow() < 0) DBGridEh2->setCurrent(0);
    // Called directly as well, because a new result can leave the row number unchanged or the list
    // empty, and the lower grid would then keep the lines of an earlier search.
    currentOrderChanged();
}

// Shows the lines of the current order. Without a current row the id is empty, and an empty result
// clears the grid instead of asking the database.
void TF_S_DD::currentOrderChanged()
{
    const QString id = DBGridEh2->currentRow() >= 0 ? DBGridEh2->currentValue(QStringLiteral("id")).toString() : QString();
    LinesCaption->setText(QStringLiteral("该单据的订货明细  单据号：") + id);
    DBGridEh3->setResultSet(id.isEmpty() ? ResultSet() : SalesOrders::lines(db_, id));
}

// Previews the stored order from the selected row and its saved lines, independent of what the
// entry page holds. It uses the same report as the entry page, so a variable added there has to be
// filled here too.
void TF_S_DD::viewOrder()
{
    if (DBGridEh2->currentRow() < 0) return;
    try {
        // Reads by field name, which also reaches fields that have no column in the grid, such as
        // the contact and the phone number.
        const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
        ReportHost host(window());
        host.LoadFromFile(QStringLiteral("xsdd"));
        ReportRoutines::LoadReport(host.data());
        host.bind(QStringLiteral("RMDBDataSet1"), SalesOrders::lines(db_, v("id").toString()));
        host.setVariable(QStringLiteral("客户"), v("C_Name").toString());
        host.setVariable(QStringLiteral("联系人"), v("C_Linkman").toString());
        host.setVariable(QStringLiteral("联系电话"), v("C_Tel").toString());
        host.setVariable(QStringLiteral("联系地址"), v("C_Address").toString());
        host.setVariable(QStringLiteral("日期"), v("Date_Time").toString());
        host.setVariable(QStringLiteral("单号"), v("id").toString());
        host.setVariable(QStringLiteral("出货仓库"), v("W_Name").toString());
        host.setVariable(QStringLiteral("经办人"), v("Personnel_Name").toString());
        host.setVariable(QStringLiteral("订货金额"), v("zje").toMoney().format(2));
        host.setVariable(QStringLiteral("预付订金"), v("yfje").toMoney().format(2));
        host.setVariable(QStringLiteral("备注"), v("dj_bz").toString());
        host.setVariable(QStringLiteral("结算方式"), v("Settlement").toString());
        host.setVariable(QStringLiteral("操作员"), v("U_Name").toString());
        // The sign picks the label and is then removed: -50 prints as prepaid 50, 50 as a debt of
        // 50.
        const Money b = v("C_Money").toMoney();
        host.setVariable(QStringLiteral("客户欠款"), b < Money() ? QStringLiteral("客户预付：") + (-b).format(2) : QStringLiteral("客户欠款：") + b.format(2));
        host.ShowReport();
    } catch (const std::exception& e) {
        // A failure goes to the log only; the user sees no message and the list stays usable.
        qWarning() << "sales order: the preview failed:" << e.what();
    }
}

// Puts a stored order back on the entry page under its own number, so that saving replaces it. The
// head comes from the selected row, the lines from the database, and the entry page's former lines
// are given up only after a yes.
void TF_S_DD::changeOrder()
{
    if (!CheckPopedom(Rights::Sale, 16)) return;
    if (DBGridEh2->currentRow() < 0) return;
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    if (v("SaveZT").toInt() == 1) {
        messages().info(QStringLiteral("该订单已经销售，不能再修改了！"));
        return;
    }
    // Lines on the entry page would be left behind: ask first.
    if (Entry->hasLines()) {
        if (!messages().question(QStringLiteral("有商品正在订单中是否确认要退出?"))) return;
        // These lines are cleared under the number the page has now. Once setSheetId has run
        // below, the page no longer knows that number.
        SheetLines::clearLines(db_, Entry->sheetId());
    }
    const QString id = v("id").toString();
    Entry->SelectKH(v("Provide_id").toString());
    // Only the first ten characters are parsed, so a time after the date does no harm. An empty or
    // unreadable value leaves the date on the page as it is.
    const QDate d = QDate::fromString(v("Date_Time").toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) Entry->setSheetDate(d);
    const QDate delivery = QDate::fromString(v("JhRQ").toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (delivery.isValid()) Entry->DateTimePicker2->setDate(delivery);
    // Comes after the date, because dateChanged gives the sheet a fresh number and the order has
    // to keep its own.
    Entry->setSheetId(id);
    SheetFrame::selectText(Entry->AdvComboBox1, v("W_Name").toString());
    Entry->AdvEdit2->setValue(v("yfje").toMoney());
    // Follows SelectKH, which may have chosen the customer's salesman; the handler stored with the
    // order replaces that choice.
    SheetFrame::selectText(Entry->AdvComboBox2, v("Personnel_Name").toString());
    SheetFrame::selectText(Entry->AdvComboBox3, v("Settlement").toString());
    Entry->Edit8->setText(v("dj_bz").toString());
    // Removes working lines left under this number before the copy. Otherwise an order with three
    // lines that is opened for change twice would show six.
    SheetLines::clearLines(db_, id);
    SalesOrders::copyLines(db_, id, id, session().UseName);
    // Reads the copied lines into the grid, so it has to come after copyLines.
    Entry->OpenPJ();
    PageControl1->setCurrentIndex(0);
}

void TF_S_DD::deleteOrder()
{
    if (!CheckPopedom(Rights::Sale, 16)) return;
    if (DBGridEh2->currentRow() < 0) return;
    if (!messages().question(QStringLiteral("是否要删除该订单信息?"))) return;
    // Runs only after the confirmation. The search that follows takes the order out of the list
    // and refreshes the lines below.
    SalesOrders::remove(db_, DBGridEh2->currentValue(QStringLiteral("id")).toString());
    search();
}

// Turns the selected order into a sale: a new sale sheet gets the order's head and a copy of its
// lines, and the user completes it there. The order is handed over by its id, and this method
// itself does not mark it as sold.
void TF_S_DD::deliverOrder()
{
    if (!CheckPopedom(Rights::Sale, 1)) return;
    if (DBGridEh2->currentRow() < 0) return;
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    const QString id = v("id").toString();
    // Asks the database and not the row in the list, which may date from before another sale of
    // the same order.
    if (SalesOrders::isDone(db_, id)) {
        messages().info(QStringLiteral("该订单已经销售，不能再出库！"));
        return;
    }
    {
        // The sheet lives only in this block and is gone before the list is searched again. With a
        // parent it would be shown inside this window, so the window flag makes it a window of its
        // own; flag and modality are set before show.
        TF_S_XS sale(db_, this);
        sale.setWindowFlag(Qt::Window);
        sale.setWindowModality(Qt::ApplicationModal);
        sale.SelectKH(v("Provide_id").toString());
        sale.setOrderTakenOver(id);
        SheetFrame::selectText(sale.AdvComboBox1, v("W_Name").toString());
        // The amount goes in through the box, whose change handler passes it on to the sale's
        // amounts. The money paid ahead thus counts as received.
        sale.AdvEdit2->setValue(v("yfje").toMoney());
        SheetFrame::selectText(sale.AdvComboBox2, v("Personnel_Name").toString());
        SheetFrame::selectText(sale.AdvComboBox3, v("Settlement").toString());
        sale.Edit8->setText(v("dj_bz").toString());
        // The lines are copied under the sale's own number, not the order's, so the sale can
        // change them without touching the order.
        SalesOrders::copyLines(db_, id, sale.sheetId(), session().UseName);
        sale.OpenPJ();
        // Set again after OpenPJ because the sale sheet drops its order id when it loads without
        // lines.
        sale.setOrderTakenOver(id);
        if (deliveryHook()) {
            // The hook takes the place of the window and gets the sheet fully prepared. The sheet
            // is a local object, so the hook must be done with it when it returns.
            deliveryHook()(sale);
        } else {
            // The loop below keeps this method waiting until the sale window is no longer visible,
            // while events are still handled. Without it the sheet would be destroyed as soon as
            // it was shown.
            sale.show();
            while (sale.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (sale.isVisible()) sale.close();
    }
    // Searches again so that the list shows the order's state after the sale.
    search();
}

// The close button, Escape on the query page and the entry page's requestClose all end up here, so
// the entry page is asked in one place. If it refuses, the event is ignored and the window stays
// open.
void TF_S_DD::closeEvent(QCloseEvent* e)
{
    if (Entry->mayClose()) e->accept();
    else e->ignore();
}
