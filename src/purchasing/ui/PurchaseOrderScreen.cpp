/*
 * Lets an operator write a purchase order and later find, print, change, delete or receive it.
 * TF_p_DD_Entry is the sheet page: its lines are kept in the database under the sheet number, so
 * line edits are written there and OpenPJ brings the grid up to date. TF_p_DD puts that page in a
 * tab beside the order list and fills it when an order is to be changed. Saving goes from
 * saveSheet to SaveDD and storeOrder, then NextSheet empties the page for a new number. Receiving
 * copies the order's lines to a TF_P_Purchase sheet and waits for it to close.
 */
#include "PurchaseOrderScreen.h"

#include "PurchaseSheets.h"
#include "SupplierScreens.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/GridModel.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/Popedom.h"
#include "money/Accounts.h"
#include "money/ui/MoneyScreens.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/Suppliers.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDebug>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#define S(x) QStringLiteral(x)

using namespace Purchasing;

namespace {

// Settings that turn the shared sheet frame into an order form. The two amount labels belong to
// AdvEdit1, which linesLoaded fills from the lines, and AdvEdit2, which is stored as the deposit.
// formName is also the key for the entry grid's layout and for the supplier written to the setup
// file, so changing it cuts the link to values already stored.
SheetKind orderKind()
{
    SheetKind k;
    k.formName = S("F_p_DD");
    k.caption = S("采购订单");
    k.partnerLabel = S("供货商名称：");
    k.closeQuestion = S("有商品正在订单中是否确认要退出?");
    k.amountLabels = QStringList{S("订货金额："), S("预付订金：")};
    k.secondDateLabel = S("交货日期：");
    k.discountColumn = false;
    k.sheetDiscount = false;
    k.prepayment = false;
    k.invoice = false;
    k.openButton = false;
    k.customerMenu = false;
    k.serialEntry = false;
    return k;
}

// Holds the one hook shared by all order screens of the process. The function-local static is
// built on first use and starts empty, which receiveOrder takes as "show the sheet to the
// operator".
std::function<void(TF_P_Purchase&)>& receiptHook()
{
    static std::function<void(TF_P_Purchase&)> h;
    return h;
}

}  // namespace

TF_p_DD_Entry::TF_p_DD_Entry(DbConnection& db, TF_p_DD* owner) : SheetFrame(db, orderKind(), owner), owner_(owner)
{
    setObjectName(S("OrderEntry"));
    SpeedButton8->setToolTip(S("查找供货商"));
    AdvComboBox1->addItems(session().UseWareList);
    AdvComboBox2->addItems(Operators::activeClerks(db));
    AdvComboBox3->addItems(Accounts::names(db));
    // QComboBox selects the first item once a list is filled. Index -1 undoes that, so a box that
    // gets no choice afterwards stays blank and does not name a warehouse or clerk nobody picked.
    for (QComboBox* b : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) b->setCurrentIndex(-1);
    restoreChoices();
    Edit2->clear();
    Edit3->clear();
    SelectGhs();
    DateTimePicker2->setDate(QDate::currentDate());
    // The date goes in before the number because GetDDid asks for a number by the sheet's date.
    setSheetDate(QDate::currentDate());
    setSheetId(GetDDid());
    // Opens the colour column for typing in the grid. commitCell is the counterpart that stores
    // the text, so the two must name the same field.
    std::vector<GridColumn> cols = DBGridEh1->columns();
    for (GridColumn& c : cols)
        if (c.field == S("YS")) c.readOnly = false;
    DBGridEh1->setColumns(cols);
    OpenPJ();
    DBGridEh1->restoreLayout(kind().formName);
    connectSheetAdders(*this, false);
    // The price choice sets the current line only.
    DBGridEh1->setEllipsisHandler([this](int row, int) {
        if (row < 0 || !hasLines()) return;
        DBGridEh1->setCurrent(row);
        // setCurrent has to come first, since currentValue reads the current row. The Auto_ID is
        // kept because OpenPJ reloads the grid, after which the old row number need not point to
        // the same line; findRow gets it back.
        const int64_t autoId = DBGridEh1->currentValue(S("Auto_ID")).toInt();
        // Inside this lambda the constructor's parameter db hides the method of that name, hence
        // this->db().
        Money price;
        if (!TF_SelectPrice::choose(this, Pickers::priceEntries(this->db(), Pickers::Side::Purchase,
                                                               DBGridEh1->currentValue(S("P_ID")).toString(), QString()),
                                    price))
            return;
        SheetLines::setLineValue(this->db(), SheetLines::Table::Sheet, autoId, SheetLines::Field::Price, price);
        OpenPJ();
        const int r = DBGridEh1->model()->findRow(S("Auto_ID"), Value(autoId));
        if (r >= 0) DBGridEh1->setCurrent(r);
    });
    GridMenu->addAction(S("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(S("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(S("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(S("打印单据"), this, [this] { printSheet(); });
    GridMenu->addAction(S("导出Excel"), this, [this] {
        if (hasLines()) exportGrid(*DBGridEh1, this);
    });
    GridMenu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addAction(S("保    存"), this, [this] { saveSheet(); });
}

bool TF_p_DD_Entry::eventFilter(QObject* o, QEvent* e)
{
    // The supplier box can be typed into; only a double click opens the picker.
    if (o == Edit1 && e->type() == QEvent::KeyPress) return false;
    return SheetFrame::eventFilter(o, e);
}

// Only the colour is handled here; false for any other field leaves the edit to the caller.
// Setting written reports that the text has been stored by Auto_ID, independent of the row's
// position in the grid.
bool TF_p_DD_Entry::commitCell(const GridEdit& e, bool& written)
{
    if (e.field != S("YS")) return false;
    SheetLines::setLineText(db(), SheetLines::Table::Sheet, e.autoId.toInt(), SheetLines::TextField::Colour, e.text);
    written = true;
    return true;
}

// The sheet is a tab page, so closing it alone would leave the window standing. The request goes
// to the owner, whose closeEvent comes back to ask mayClose().
void TF_p_DD_Entry::requestClose() { owner_->close(); }

// Replaces the whole supplier heading together with ProvideID, so the id that gets saved and the
// name on screen stay in step. The constructor and NextSheet call it with an empty id and take
// whatever loadSupplier returns for that.
void TF_p_DD_Entry::SelectGhs(const QString& id)
{
    const SupplierHead h = loadSupplier(db(), id);
    ProvideID = h.id;
    Edit1->setText(h.name);
    Edit2->setText(h.linkman);
    Edit3->setText(h.tel);
    Edit4->setText(h.address);
    BalanceLabel->setText(balanceCaption(h.balance));
    AdvEdit7->setValue(balanceShown(h.balance));
}

// The number depends on the sheet date and the operator's id, so it has to be fetched anew when
// the date changes; dateChanged does so.
QString TF_p_DD_Entry::GetDDid() { return nextOrderNumber(db(), DateTimePicker1->date(), session().UseID); }

// Recomputes the order amount from the lines after a load, so AdvEdit1 is a result and not an
// input. A total of 12.344 shows as 12.34.
void TF_p_DD_Entry::linesLoaded() { AdvEdit1->setValue(lineTotal().rounded(2)); }

void TF_p_DD_Entry::pickPartner()
{
    // An empty id means that no supplier was picked; the present one then stays.
    const QString id = TF_SelectGhs::pick(db(), this);
    if (id.isEmpty()) return;
    SelectGhs(id);
    AdvComboBox1->setFocus();
}

// Moves the sheet to a number that fits the new date. The lines are renumbered in the database
// first and the sheet takes the new number only afterwards, so an exception leaves the sheet on
// its old number. Returning false reports the failure to the caller.
bool TF_p_DD_Entry::dateChanged(const QDate&, const QDate& newDate)
{
    const QString old = sheetId();
    QString fresh;
    try {
        fresh = nextOrderNumber(db(), newDate, session().UseID);
        // An empty sheet has no lines to move and just takes the new number.
        if (hasLines()) SheetLines::renumber(db(), old, fresh);
    } catch (const std::exception& e) {
        qWarning() << "purchase order: moving the lines to a new date failed:" << e.what();
        return false;
    }
    setSheetId(fresh);
    OpenPJ();
    return true;
}

// Opens the goods picker tied to this sheet's number and supplier. The picker works with staged
// goods under that number, which is why NextSheet and sheetClosing drop the staged rows again.
void TF_p_DD_Entry::addGoods()
{
    TF_SelectSP picker(db(), this);
    picker.DocID = sheetId();
    picker.DwID = ProvideID;
    picker.DwName = Edit1->text();
    picker.fields.UseName = session().UseName;
    if (!Edit1->text().isEmpty()) picker.setWindowTitle(picker.windowTitle() + S("(供货商：") + Edit1->text() + S(")"));
    picker.SpeedButton6Click();
    picker.reloadStaged();
    picker.setPartnerHistory(db().select(S("exec p_S_GHSSP :dw_name,:zt"), {Edit1->text(), 2}));
    // A cancelled picker leaves the grid as it is; only an accepted one leads to a reload and on
    // to the deposit box.
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    AdvEdit2->setFocus();
}

// Edits the current line in a dialog and writes the result back by Auto_ID. The grid is reloaded
// whatever the outcome, so after a refusal it shows what the database holds.
void TF_p_DD_Entry::editLine()
{
    if (!hasLines() || DBGridEh1->currentRow() < 0) return;
    TF_XG_SL d(db(), this);
    const auto v = [this](const char* f) { return DBGridEh1->currentValue(QString::fromLatin1(f)); };
    d.Label4->setText(v("P_ID").toString());
    d.Label5->setText(v("P_Name").toString());
    d.Label6->setText(v("p_gn").toString());
    d.AdvEdit1->setValue(v("dj").toMoney());
    d.AdvEdit3->setValue(v("sl").toMoney());
    // The box is fixed at 1 and locked, so the operator can change the price and the quantity but
    // not this value.
    d.AdvEdit2->setValue(Money(1));
    d.AdvEdit2->setEnabled(false);
    d.Edit2->setText(v("CH").toString());
    d.Edit1->setText(v("bz").toString());
    if (d.exec() != QDialog::Accepted) return;
    SheetLines::LineValues lv;
    lv.dj = d.AdvEdit1->value();
    lv.sl = d.AdvEdit3->value();
    lv.ch = d.Edit2->text().trimmed();
    // Colour and PZ are not given to the dialog. They are copied from the row because writeBack
    // receives the line's values as one set, and leaving them out would hand it blanks.
    lv.ys = v("YS").toString();
    lv.pz = v("PZ").toString();
    lv.bz = d.Edit1->text();
    // Read before OpenPJ, while the edited line is still the current row.
    const int64_t autoId = v("Auto_ID").toInt();
    const auto r = SheetLines::writeBack(db(), autoId, lv);
    if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
    OpenPJ();
    const int row = DBGridEh1->model()->findRow(S("Auto_ID"), Value(autoId));
    if (row >= 0) DBGridEh1->setCurrent(row);
}

// Checks the right and the required fields, remembers the supplier and passes on to SaveDD. SaveDD
// makes neither of these two checks itself, so the operator's save has to come through here.
void TF_p_DD_Entry::saveSheet()
{
    if (!CheckPopedom(Rights::Purchase, 12)) return;
    OrderSheet o;
    o.id = sheetId();
    o.date = DateTimePicker1->date();
    o.deliveryDate = DateTimePicker2->date();
    o.supplierId = ProvideID;
    o.supplierName = Edit1->text();
    o.warehouse = AdvComboBox1->currentText();
    o.handler = AdvComboBox2->currentText();
    o.settlement = AdvComboBox3->currentText();
    o.remark = Edit8->text();
    o.deposit = AdvEdit2->value();
    o.chainId = session().ChainID;
    // An empty text means that the order may be saved. Otherwise the text is shown as it is and
    // also decides where the focus goes.
    const QString refusal = orderFieldRefusal(db(), o);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // The box is chosen by words found in the refusal, and the first match wins: a text naming
        // both 商品 and 供货商 goes to the grid. Rewording the refusals in orderFieldRefusal therefore
        // moves the focus, and any text without these words ends at AdvComboBox3.
        if (refusal.contains(S("商品"))) DBGridEh1->setFocus();
        else if (refusal.contains(S("供货商"))) Edit1->setFocus();
        else if (refusal.contains(S("仓库"))) AdvComboBox1->setFocus();
        else if (refusal.contains(S("经办人"))) AdvComboBox2->setFocus();
        else AdvComboBox3->setFocus();
        return;
    }
    // Written before SaveDD runs, so the supplier is remembered even if the operator then declines
    // to overwrite or the store fails.
    IniFile ini = IniFile::sysSetup();
    ini.WriteString(kind().formName, S("GHS"), ProvideID);
    ini.save();
    SaveDD();
}

// Stores the sheet as an order. False means that nothing was stored and the sheet still holds its
// entries, so the operator can correct them and save again; true means that the sheet has already
// moved on to a new number.
bool TF_p_DD_Entry::SaveDD()
{
    WaitCursor wait;
    // An order opened through changeOrder keeps its own number, so saving it normally raises this
    // question. For a new sheet it appears when the number is already taken by a stored order.
    if (orderStored(db(), sheetId()) && !messages().question(S("该订货单已经存在，请确认要覆盖掉该订货单吗?"))) return false;
    // Stays -1 unless orderDuplicateSerials names a line; only then is there a row to jump to.
    int line = -1;
    const QString dup = orderDuplicateSerials(db(), sheetId(), &line);
    if (!dup.isEmpty()) {
        messages().info(dup);
        if (line >= 0) DBGridEh1->setCurrent(line);
        return false;
    }
    // Read from the controls again, since SaveDD can also be called without saveSheet.
    OrderSheet o;
    o.id = sheetId();
    o.date = DateTimePicker1->date();
    o.deliveryDate = DateTimePicker2->date();
    o.supplierId = ProvideID;
    o.supplierName = Edit1->text();
    o.warehouse = AdvComboBox1->currentText();
    o.handler = AdvComboBox2->currentText();
    o.settlement = AdvComboBox3->currentText();
    o.remark = Edit8->text();
    o.deposit = AdvEdit2->value();
    o.chainId = session().ChainID;
    try {
        storeOrder(db(), o);
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Printing must come before NextSheet, because setUpReport reads the controls and lines that
    // NextSheet clears.
    if (CheckBox2->isChecked()) printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    NextSheet();
    return true;
}

// Fills the order report from the controls and the loaded lines, so it prints the sheet as it
// stands on screen, saved or not. viewOrder fills the same template from the order list; a
// variable added to one needs its counterpart in the other.
void TF_p_DD_Entry::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(S("cgdd"));
    ReportRoutines::LoadReport(host.data());
    host.bind(S("RMDBDataSet1"), lines());
    host.setVariable(S("供货商"), Edit1->text());
    host.setVariable(S("联系人"), Edit2->text());
    host.setVariable(S("联系电话"), Edit3->text());
    host.setVariable(S("联系地址"), Edit4->text());
    host.setVariable(S("日期"), DateTimePicker1->date().toString(S("yyyy-MM-dd")));
    host.setVariable(S("单号"), sheetId());
    host.setVariable(S("收货仓库"), AdvComboBox1->currentText());
    host.setVariable(S("经办人"), AdvComboBox2->currentText());
    host.setVariable(S("订货金额"), AdvEdit1->value().format(2));
    host.setVariable(S("预付订金"), AdvEdit2->value().format(2));
    // The label carries the wording for the balance and AdvEdit7 the amount, so both parts are
    // joined here. viewOrder gets the finished text from balanceText.
    host.setVariable(S("供货商欠款"), BalanceLabel->text() + AdvEdit7->text());
    host.setVariable(S("备注"), Edit8->text());
    host.setVariable(S("结算方式"), AdvComboBox3->currentText());
    host.setVariable(S("操作员"), session().UseName);
}

void TF_p_DD_Entry::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

// Prepares the page for the next order. The warehouse, clerk and settlement boxes are not touched,
// so they carry over, while the deposit, the remark and the supplier are reset.
void TF_p_DD_Entry::NextSheet()
{
    setSheetDate(QDate::currentDate());
    // Lines and staged goods are removed while sheetId() still gives the old number; after
    // setSheetId they could no longer be found through it.
    SheetLines::clearLines(db(), sheetId());
    SheetLines::dropStaged(db(), sheetId());
    setSheetId(GetDDid());
    AdvEdit2->setValue(Money());
    Edit8->clear();
    OpenPJ();
    SelectGhs();
}

// Removes only the staged goods of the picker; the sheet's own lines are not touched here.
void TF_p_DD_Entry::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }

// ---------------------------------------------------------------------------

TF_p_DD::TF_p_DD(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("F_p_DD"));
    setWindowTitle(S("采购订单"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    // Made with this window as owner, so that the page can pass its close request on.
    Entry = new TF_p_DD_Entry(db, this);
    PageControl1->addTab(Entry, S("采购订单"));

    auto* query = new QWidget(this);
    Edit1 = makeEdit(query, "Edit1");
    Edit1->setMaxLength(100);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), query);
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), query);
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(115);
    }
    CheckBox1 = makeCheck(query, "CheckBox1", S("显示已入库订单"));
    SpeedButton1 = makeButton(query, "SpeedButton1", S("查询"));
    MoreButton = makeButton(query, "MoreButton", S("▼"));
    MoreButton->setToolTip(S("更多查询"));
    MoreButton->setFixedWidth(28);
    SpeedButton2 = makeButton(query, "SpeedButton2", S("查看单据"));
    SpeedButton3 = makeButton(query, "SpeedButton3", S("修改"));
    SpeedButton4 = makeButton(query, "SpeedButton4", S("删除"));
    SpeedButton5 = makeButton(query, "SpeedButton5", S("订单入库"));
    SpeedButton6 = makeButton(query, "SpeedButton6", S("导出"));
    SpeedButton7 = makeButton(query, "SpeedButton7", S("打印"));
    SpeedButton8 = makeButton(query, "SpeedButton8", S("退出"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8})
        bar->addWidget(b);
    bar->addStretch();
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(S("供货商名称或电话："), query));
    filter->addWidget(Edit1);
    filter->addWidget(new QLabel(S("日期："), query));
    filter->addWidget(DateTimePicker1);
    filter->addWidget(new QLabel(S("至"), query));
    filter->addWidget(DateTimePicker2);
    filter->addWidget(CheckBox1);
    filter->addWidget(SpeedButton1);
    filter->addWidget(MoreButton);
    filter->addStretch();

    DBGridEh2 = new DataGrid(query);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setTitle(S("订单查询"));
    // The footers of the first two columns belong together: the label under the number and the
    // count under the date read as one, such as "记录数：" followed by 12.
    GridColumn id = GridColumn::of("id", "单据号", 150);
    id.footer = GridColumn::Footer::Text;
    id.footerText = S("记录数：");
    GridColumn date = GridColumn::of("Date_Time", "日期", 90);
    date.footer = GridColumn::Footer::Count;
    GridColumn zsl = GridColumn::of("zsl", "商品总数", 70, "0.00");
    zsl.footer = GridColumn::Footer::Sum;
    GridColumn zje = GridColumn::of("zje", "订货总额", 90, "0.00");
    zje.footer = GridColumn::Footer::Sum;
    GridColumn yfje = GridColumn::of("YFJE", "预付金额", 80, "0.00");
    yfje.footer = GridColumn::Footer::Sum;
    GridColumn done = GridColumn::of("Savezt", "入库状态", 60);
    done.editor = GridColumn::Editor::Check;
    DBGridEh2->setColumns({id, date, GridColumn::of("Provide_Name", "供货商名称", 140), GridColumn::of("W_Name", "收货仓库", 80),
                           GridColumn::of("Personnel_Name", "经办人", 70), zsl, zje, yfje, done, GridColumn::of("dj_bz", "备注", 140),
                           GridColumn::of("JhRQ", "交货日期", 90)});
    // Column 10 is the delivery date, counted from 0. The index has to follow if a column is added
    // or moved before it.
    DBGridEh2->setColumnVisible(10, false);
    LinesCaption = new QLabel(S("该单据的订货明细  单据号："), query);
    DBGridEh3 = new DataGrid(query);
    DBGridEh3->setObjectName(S("DBGridEh3"));
    GridColumn lid = GridColumn::of("P_ID", "商品编码", 90);
    lid.footer = GridColumn::Footer::Count;
    GridColumn lsl = GridColumn::of("sl", "订货数量", 70, "0.00");
    lsl.footer = GridColumn::Footer::Sum;
    GridColumn lje = GridColumn::of("zje", "总金额", 90, "0.00");
    lje.footer = GridColumn::Footer::Sum;
    DBGridEh3->setColumns({lid, GridColumn::of("P_Name", "商品名称", 160), GridColumn::of("T_P_Unit", "单位", 45),
                           GridColumn::of("CH", "串号", 130), GridColumn::of("YS", "颜色", 60), GridColumn::of("dj", "单价", 80, "0.00"),
                           lsl, lje});
    auto* ql = new QVBoxLayout(query);
    ql->addLayout(bar);
    ql->addLayout(filter);
    ql->addWidget(DBGridEh2, 3);
    ql->addWidget(LinesCaption);
    ql->addWidget(DBGridEh3, 2);
    PageControl1->addTab(query, S("订单查询"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(PageControl1);
    resize(980, 620);
    DBGridEh2->keepLayout(S("F_p_DD"));
    DBGridEh3->keepLayout(S("F_p_DD"));

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_p_DD::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_p_DD::search);
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_p_DD::search);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_p_DD::viewOrder);
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { viewOrder(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_p_DD::changeOrder);
    connect(SpeedButton4, &QPushButton::clicked, this, &TF_p_DD::deleteOrder);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_p_DD::receiveOrder);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { exportGrid(*DBGridEh2, this); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] {
        GridPrintOptions o;
        o.title = S("订单查询");
        GridPrinter::preview(*DBGridEh2, o, this);
    });
    connect(SpeedButton8, &QPushButton::clicked, this, &QWidget::close);
    // Moving through the orders reloads the lower grid, one query for each row change.
    connect(DBGridEh2, &DataGrid::currentRowChanged, this, [this](int) { currentOrderChanged(); });
    auto* periods = new QMenu(this);
    // The lambda keeps only the pointer p, which stays valid because string literals live as long
    // as the program. Each period sets both dates and then runs search(), so the right is asked
    // here too.
    for (const char* p : {"今天", "昨天", "本周", "本月", "本年", "所有"})
        periods->addAction(QString::fromUtf8(p), this,
                           [this, p] { applyPeriod(QString::fromUtf8(p), DateTimePicker1, DateTimePicker2, [this] { search(); }); });
    connect(MoreButton, &QPushButton::clicked, this,
            [this, periods] { periods->popup(MoreButton->mapToGlobal(QPoint(0, MoreButton->height()))); });
    // Bound to the query page and its children, so this shortcut does not act while the focus is
    // on the entry page. close() still passes through closeEvent and its question.
    makeShortcut(query, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
}

// The hook stays in force for later receipts until another is set; an empty function brings back
// the normal window.
void TF_p_DD::setReceiptHook(std::function<void(TF_P_Purchase&)> hook) { receiptHook() = std::move(hook); }

// Entry point for the operator: it asks for the query right and then calls runSearch. Code that
// only refreshes the list after a change calls runSearch directly, so that a delete or receipt
// does not depend on this right.
void TF_p_DD::search()
{
    if (!CheckPopedom(Rights::Purchase, 15)) return;
    runSearch();
}

void TF_p_DD::runSearch()
{
    WaitCursor wait;
    DBGridEh2->setResultSet(orderList(db_, DateTimePicker1->date().toString(S("yyyy-MM-dd")),
                                      DateTimePicker2->date().toString(S("yyyy-MM-dd")), Edit1->text(), CheckBox1->isChecked()));
    // A row is chosen only if the grid has none of its own, so a current row set by the grid is
    // kept.
    if (DBGridEh2->rowCount() > 0 && DBGridEh2->currentRow() < 0) DBGridEh2->setCurrent(0);
    // Called outright because the grid need not signal a row change, for instance when the result
    // is empty; the lower grid would then keep the lines of an order no longer listed.
    currentOrderChanged();
}

// Brings caption and lower grid in line with the current order. Without a current row the id is
// empty, and an empty result clears the lines without a query.
void TF_p_DD::currentOrderChanged()
{
    const QString id = DBGridEh2->currentRow() >= 0 ? DBGridEh2->currentValue(S("id")).toString() : QString();
    LinesCaption->setText(S("该单据的订货明细  单据号：") + id);
    DBGridEh3->setResultSet(id.isEmpty() ? ResultSet() : orderLines(db_, id));
}

// Shows the order through the report filled from the list row, with only the lines read anew. A
// change made elsewhere since the last search therefore shows in the lines but not in the heading.
void TF_p_DD::viewOrder()
{
    if (DBGridEh2->currentRow() < 0) return;
    try {
        const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
        ReportHost host(window());
        host.LoadFromFile(S("cgdd"));
        ReportRoutines::LoadReport(host.data());
        host.bind(S("RMDBDataSet1"), orderLines(db_, v("id").toString()));
        host.setVariable(S("供货商"), v("Provide_Name").toString());
        host.setVariable(S("联系人"), v("Provide_Linkman").toString());
        host.setVariable(S("联系电话"), v("Provide_Tel").toString());
        host.setVariable(S("联系地址"), v("Provide_Address").toString());
        host.setVariable(S("日期"), v("Date_Time").toString());
        host.setVariable(S("单号"), v("id").toString());
        host.setVariable(S("收货仓库"), v("W_Name").toString());
        host.setVariable(S("经办人"), v("Personnel_Name").toString());
        host.setVariable(S("订货金额"), v("zje").toMoney().format(2));
        host.setVariable(S("预付订金"), v("YFJE").toMoney().format(2));
        host.setVariable(S("供货商欠款"), balanceText(v("Provide_Money").toMoney()));
        host.setVariable(S("备注"), v("dj_bz").toString());
        host.setVariable(S("结算方式"), v("Settlement").toString());
        host.setVariable(S("操作员"), v("U_Name").toString());
        host.ShowReport();
    } catch (const std::exception& e) {
        qWarning() << "purchase order: the preview failed:" << e.what();
    }
}

// Loads a stored order into the entry page under its own number, so that SaveDD overwrites it and
// does not create a second one. The stored order itself is not written here; that happens when the
// operator saves.
void TF_p_DD::changeOrder()
{
    if (!CheckPopedom(Rights::Purchase, 13)) return;
    if (DBGridEh2->currentRow() < 0) return;
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    const QString id = v("id").toString();
    // An order that may no longer be changed is turned away before anything on the entry page is
    // touched.
    const QString refusal = editRefusal(db_, id);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    Entry->SelectGhs(v("Provide_id").toString());
    // Only the first ten characters are parsed, the length of yyyy-MM-dd, so a time after the date
    // does no harm. If they form no date, the sheet keeps the one it has.
    const QDate d = QDate::fromString(v("Date_Time").toString().left(10), S("yyyy-MM-dd"));
    if (d.isValid()) Entry->setSheetDate(d);
    Entry->setSheetId(id);
    SheetFrame::selectText(Entry->AdvComboBox1, v("W_Name").toString());
    SheetFrame::selectText(Entry->AdvComboBox2, v("Personnel_Name").toString());
    SheetFrame::selectText(Entry->AdvComboBox3, v("Settlement").toString());
    Entry->AdvEdit2->setValue(v("YFJE").toMoney());
    Entry->Edit8->setText(v("dj_bz").toString());
    // Lines already under the order's number would be doubled.
    SheetLines::clearLines(db_, id);
    // Source and target number are the same: the order's lines are copied to the sheet lines under
    // the order's id. OpenPJ must follow the copy, or the grid would not show them.
    copyOrderToSheet(db_, id, id, session().UseName);
    Entry->OpenPJ();
    PageControl1->setCurrentIndex(0);
}

void TF_p_DD::deleteOrder()
{
    if (!CheckPopedom(Rights::Purchase, 13)) return;
    if (DBGridEh2->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该订单信息?"))) return;
    // The qualifier is needed, as the unqualified name would find this method and not the function
    // that deletes the order.
    Purchasing::deleteOrder(db_, DBGridEh2->currentValue(S("id")).toString());
    runSearch();
}

// Opens a purchase receipt prefilled from the current order and returns when it is closed. The
// list is then read again, since a posted receipt can change which orders it shows.
void TF_p_DD::receiveOrder()
{
    // Both rights are needed: 14 and 1 of the purchase group. If the first is refused, the second
    // is not asked.
    if (!CheckPopedom(Rights::Purchase, 14) || !CheckPopedom(Rights::Purchase, 1)) return;
    if (DBGridEh2->currentRow() < 0) return;
    const auto v = [this](const char* f) { return DBGridEh2->currentValue(QString::fromLatin1(f)); };
    const QString id = v("id").toString();
    {
        // The sheet lives on the stack of this block and is destroyed at its end, before runSearch
        // reads the list again.
        TF_P_Purchase sheet(db_, this);
        sheet.setWindowFlag(Qt::Window);
        sheet.setWindowModality(Qt::ApplicationModal);
        sheet.resize(sheet.width(), sheet.height() + 20);
        sheet.ProvideID = v("Provide_id").toString();
        sheet.SelectGhs(sheet.ProvideID);
        // Ties the receipt to the order it comes from.
        sheet.CgddID = id;
        SheetFrame::selectText(sheet.AdvComboBox1, v("W_Name").toString());
        SheetFrame::selectText(sheet.AdvComboBox2, v("Personnel_Name").toString());
        SheetFrame::selectText(sheet.AdvComboBox3, v("Settlement").toString());
        // The deposit from the order goes in as the amount paid.
        sheet.setPaid(v("YFJE").toMoney());
        sheet.Edit8->setText(v("dj_bz").toString());
        // The target is the receipt's own number, not the order's, so the order's lines stay as
        // they are. OpenPJ then shows the copies.
        copyOrderToSheet(db_, id, sheet.sheetId(), session().UseName);
        sheet.OpenPJ();
        sheet.CgddID = id;
        // With a hook set, the sheet is handed over and never shown from here. Otherwise the loop
        // keeps handling events until the window is hidden, which makes this method wait as a
        // modal dialog would; WaitForMoreEvents lets it sleep between events.
        if (receiptHook()) {
            receiptHook()(sheet);
        } else {
            sheet.show();
            while (sheet.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // Covers a hook that returns with the sheet still open.
        if (sheet.isVisible()) sheet.close();
    }
    runSearch();
}

// The entry page decides whether the whole window may close, also when the operator is on the
// query page. Ignoring the event keeps the window open.
void TF_p_DD::closeEvent(QCloseEvent* e)
{
    if (Entry->mayClose()) e->accept();
    else e->ignore();
}
