/*
 * Provides the part of a sheet that quotations and repair orders share: the customer header, a
 * grid of parts, a grid of labour and the totals. A change to a line is written to the database at
 * once under its Auto_ID, whether it comes from a grid cell, an edit panel or a picker, and
 * LoadRepairLines then reads both grids again and calls recompute. The sheet around it must supply
 * the sheet number before the lines are loaded, since the number selects them. It follows the
 * frame through the signals for parts, total and customer.
 */
#include "RepairLines.h"

#include "RepairPickers.h"
#include "RepairWidgets.h"

#include "core/Messages.h"
#include "customers/ui/SelectKh.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RepairWidgets;

namespace {

// Empty until a hook is set; run tests for that and otherwise shows the dialog itself.
std::function<int(QDialog&)>& dialogHook()
{
    static std::function<int(QDialog&)> h;
    return h;
}

// A row of the grid with an Auto_ID made current again after a reload.
void keepCurrent(DataGrid* grid, const Value& autoId)
{
    // currentValue reads the current row, so each row is made current in order to compare its key.
    // If the key is gone, the last row stays current: after deleting one of four lines, row 2 of
    // the remaining 0 to 2. An empty grid is left alone.
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->setCurrent(r);
        if (grid->currentValue(S("Auto_ID")).toInt() == autoId.toInt()) return;
    }
}

}  // namespace

void RepairLinesFrame::setDialogHook(std::function<int(QDialog&)> hook) { dialogHook() = std::move(hook); }

// The pickers of this frame are shown through here, so one hook can answer them. The result is
// compared with QDialog::Accepted, which a hook must return to have the choice applied.
int RepairLinesFrame::run(QDialog& d) { return dialogHook() ? dialogHook()(d) : d.exec(); }

RepairLinesFrame::RepairLinesFrame(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(S("RepairLines"));
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setToolTip(S("可以输入客户编号、名称、名称简拼、车牌号码查询"));
    Edit1->setMaxLength(200);
    SpeedButton8 = makeButton(this, "SpeedButton8", S("..."));
    SpeedButton8->setToolTip(S("查找客户"));
    SpeedButton8->setFixedWidth(28);
    Edit2 = makeEdit(this, "Edit2");
    Edit2->setMaxLength(100);
    Edit3 = makeEdit(this, "Edit3");
    Edit3->setMaxLength(100);
    BalanceLabel = caption(this, "客户欠款：");
    AdvEdit7 = amount(this, "AdvEdit7", true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(S("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setToolTip(S("双击查找车牌号码"));
    ComboBox1->setMinimumWidth(120);
    ComboBox1->lineEdit()->setMaxLength(50);
    Edit4 = makeEdit(this, "Edit4");
    Edit4->setMaxLength(100);

    // The sheets add boxes of their own to this grid through header(), so the cells used here must
    // not move: row 1 is taken up to column 3, and the quotation sheet continues from column 4.
    header_ = new QGridLayout;
    header_->addWidget(caption(this, "客户名称："), 0, 0);
    {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(Edit1, 1);
        box->addWidget(SpeedButton8);
        header_->addLayout(box, 0, 1);
    }
    header_->addWidget(caption(this, "联系人："), 0, 2);
    header_->addWidget(Edit2, 0, 3);
    header_->addWidget(caption(this, "联系电话："), 0, 4);
    header_->addWidget(Edit3, 0, 5);
    header_->addWidget(BalanceLabel, 0, 6);
    header_->addWidget(AdvEdit7, 0, 7);
    header_->addWidget(caption(this, "车牌号码："), 1, 0);
    header_->addWidget(ComboBox1, 1, 1);
    header_->addWidget(caption(this, "品牌车型："), 1, 2);
    header_->addWidget(Edit4, 1, 3);
    // The boxes in these columns share the spare width, while the captions keep their size.
    for (int c : {1, 3, 5}) header_->setColumnStretch(c, 1);

    // Parts.
    GroupBox1 = new QGroupBox(S("使用配件"), this);
    GroupBox1->setObjectName(S("GroupBox1"));
    DBGridEh1 = new DataGrid(GroupBox1);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setTitle(S("使用配件"));
    // The price can be typed into the cell or picked with the ellipsis button, which leads to
    // choosePrice(false) and writes the price directly.
    GridColumn dj = col("dj", "单价", 80, "0.00", GridColumn::Footer::None, true);
    dj.editor = GridColumn::Editor::Ellipsis;
    DBGridEh1->setColumns({col("P_ID", "配件编码", 100, "", GridColumn::Footer::Text), col("P_Name", "配件名称", 180, "", GridColumn::Footer::Count),
                           col("P_Unit", "单位", 50), dj, col("sl", "数量", 60, "0", GridColumn::Footer::Sum, true),
                           col("zje", "总金额", 90, "0.00", GridColumn::Footer::Sum), col("bz", "备注", 150, "", GridColumn::Footer::None, true)});
    // Auto_ID identifies a line in the database; commitPart receives it with the edited cell and
    // writes by it.
    DBGridEh1->model()->setKeyField(S("Auto_ID"));
    DBGridEh1->setCommitHandler([this](const GridEdit& e) { return commitPart(e); });
    // A changed cell affects the amounts and the totals as well, so the whole frame is read again
    // and not just the row.
    DBGridEh1->setReloadHandler([this] { LoadRepairLines(); });
    DBGridEh1->setEllipsisHandler([this](int, int) { choosePrice(false); });
    SpeedButton1 = makeButton(GroupBox1, "SpeedButton1", S("添加配件"));
    SpeedButton2 = makeButton(GroupBox1, "SpeedButton2", S("修改配件"));
    SpeedButton3 = makeButton(GroupBox1, "SpeedButton3", S("删除配件"));
    SpeedButton1->setToolTip(S("快捷键F8"));
    SpeedButton2->setToolTip(S("快捷键F9"));
    SpeedButton3->setToolTip(S("快捷键F10"));
    Panel1 = new QFrame(GroupBox1);
    Panel1->setObjectName(S("Panel1"));
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    AdvEdit8 = amount(Panel1, "AdvEdit8", false);
    AdvEdit9 = amount(Panel1, "AdvEdit9", false, 0);
    AdvEdit10 = amount(Panel1, "AdvEdit10", true);
    PriceButton = makeButton(Panel1, "PriceButton", S("选择其它价格"));
    auto* partOk = makeButton(Panel1, "Button1", S("确定"));
    auto* partCancel = makeButton(Panel1, "Button2", S("取消"));
    {
        auto* h = new QHBoxLayout(Panel1);
        h->addWidget(new QLabel(S("售价："), Panel1));
        h->addWidget(AdvEdit8);
        h->addWidget(PriceButton);
        h->addWidget(new QLabel(S("数量："), Panel1));
        h->addWidget(AdvEdit9);
        h->addWidget(new QLabel(S("总金额："), Panel1));
        h->addWidget(AdvEdit10);
        h->addWidget(partOk);
        h->addWidget(partCancel);
    }
    Panel1->hide();
    {
        auto* v = new QVBoxLayout(GroupBox1);
        auto* bar = new QHBoxLayout;
        for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) bar->addWidget(b);
        bar->addStretch();
        v->addLayout(bar);
        v->addWidget(Panel1);
        v->addWidget(DBGridEh1, 1);
    }

    // Labour.
    GroupBox2 = new QGroupBox(S("维修项目"), this);
    GroupBox2->setObjectName(S("GroupBox2"));
    DBGridEh2 = new DataGrid(GroupBox2);
    DBGridEh2->setObjectName(S("DBGridEh2"));
    DBGridEh2->setTitle(S("维修项目"));
    // A typed name is stored by commitLabour, while the ellipsis button opens the list of staff
    // through pickTechnician.
    GridColumn tech = col("Personnel_Name", "主修人", 90, "", GridColumn::Footer::None, true);
    tech.editor = GridColumn::Editor::Ellipsis;
    DBGridEh2->setColumns({col("P_ID", "维修项目代码", 100, "", GridColumn::Footer::Text),
                           col("R_Name", "维修项目名称", 180, "", GridColumn::Footer::Count),
                           col("sl", "标准工时", 70, "0.00", GridColumn::Footer::Sum, true), col("ze", "工时费", 90, "0.00", GridColumn::Footer::Sum, true),
                           tech, col("bz", "备注", 150, "", GridColumn::Footer::None, true)});
    DBGridEh2->model()->setKeyField(S("Auto_ID"));
    DBGridEh2->setCommitHandler([this](const GridEdit& e) { return commitLabour(e); });
    DBGridEh2->setReloadHandler([this] { LoadRepairLines(); });
    DBGridEh2->setEllipsisHandler([this](int, int) { pickTechnician(); });
    SpeedButton9 = makeButton(GroupBox2, "SpeedButton9", S("添加维修"));
    SpeedButton10 = makeButton(GroupBox2, "SpeedButton10", S("修改维修"));
    SpeedButton11 = makeButton(GroupBox2, "SpeedButton11", S("删除维修"));
    SpeedButton9->setToolTip(S("快捷键F8"));
    SpeedButton10->setToolTip(S("快捷键F9"));
    SpeedButton11->setToolTip(S("快捷键F10"));
    Panel2 = new QFrame(GroupBox2);
    Panel2->setObjectName(S("Panel2"));
    static_cast<QFrame*>(Panel2)->setFrameShape(QFrame::StyledPanel);
    AdvEdit11 = amount(Panel2, "AdvEdit11", false);
    AdvEdit12 = amount(Panel2, "AdvEdit12", false);
    auto* labourOk = makeButton(Panel2, "Button3", S("确定"));
    auto* labourCancel = makeButton(Panel2, "Button4", S("取消"));
    {
        auto* h = new QHBoxLayout(Panel2);
        h->addWidget(new QLabel(S("标准工时："), Panel2));
        h->addWidget(AdvEdit11);
        h->addWidget(new QLabel(S("工时费："), Panel2));
        h->addWidget(AdvEdit12);
        h->addWidget(labourOk);
        h->addWidget(labourCancel);
        h->addStretch();
    }
    Panel2->hide();
    {
        auto* v = new QVBoxLayout(GroupBox2);
        auto* bar = new QHBoxLayout;
        for (QPushButton* b : {SpeedButton9, SpeedButton10, SpeedButton11}) bar->addWidget(b);
        bar->addStretch();
        v->addLayout(bar);
        v->addWidget(Panel2);
        v->addWidget(DBGridEh2, 1);
    }

    // Totals.
    AdvEdit1 = amount(this, "AdvEdit1", true);
    AdvEdit2 = amount(this, "AdvEdit2", true);
    AdvEdit3 = amount(this, "AdvEdit3", false);
    AdvEdit4 = amount(this, "AdvEdit4", true);
    totals_ = new QGridLayout;
    // The counter runs on through both cells of a pair, which puts captions in columns 0, 2, 4 and
    // 6 and boxes in 1, 3, 5 and 7. The quotation sheet finds the captions it rewords by these
    // positions.
    int c = 0;
    for (auto [text, box] : std::initializer_list<std::pair<const char*, MoneyEdit*>>{
             {"配件费用：", AdvEdit1}, {"工时费用：", AdvEdit2}, {"其它费用：", AdvEdit3}, {"合计费用：", AdvEdit4}}) {
        totals_->addWidget(caption(this, text), 0, c++);
        totals_->addWidget(box, 0, c++);
    }

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(header_);
    v->addWidget(GroupBox1, 1);
    v->addWidget(GroupBox2, 1);
    v->addLayout(totals_);

    // Menus of the two lists.
    const auto menu = [this](DataGrid* grid, const std::vector<std::pair<QString, std::function<void()>>>& items) {
        // The menu belongs to the grid and is deleted with it.
        auto* m = new QMenu(grid);
        for (const auto& [text, f] : items) m->addAction(text, this, f);
        // For a scroll area the requested position is relative to the viewport, not the view, so
        // it is mapped from there; otherwise headers would shift the menu.
        grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid->view(), &QWidget::customContextMenuRequested, this,
                [grid, m](const QPoint& p) { m->popup(grid->view()->viewport()->mapToGlobal(p)); });
    };
    menu(DBGridEh1, {{S("添加配件"), [this] { addParts(); }}, {S("修改配件"), [this] { editPart(); }}, {S("删除配件"), [this] { deletePart(); }}});
    menu(DBGridEh2, {{S("添加维修"), [this] { addLabour(); }}, {S("修改维修"), [this] { editLabour(); }}, {S("删除维修"), [this] { deleteLabour(); }}});

    connect(SpeedButton8, &QPushButton::clicked, this, [this] { pickCustomer(Edit1->text()); });
    connect(SpeedButton1, &QPushButton::clicked, this, &RepairLinesFrame::addParts);
    connect(SpeedButton2, &QPushButton::clicked, this, &RepairLinesFrame::editPart);
    connect(SpeedButton3, &QPushButton::clicked, this, &RepairLinesFrame::deletePart);
    connect(SpeedButton9, &QPushButton::clicked, this, &RepairLinesFrame::addLabour);
    connect(SpeedButton10, &QPushButton::clicked, this, &RepairLinesFrame::editLabour);
    connect(SpeedButton11, &QPushButton::clicked, this, &RepairLinesFrame::deleteLabour);
    // A double click on an empty list starts adding, since there is no line to edit.
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { DBGridEh1->rowCount() > 0 ? editPart() : addParts(); });
    connect(DBGridEh2, &DataGrid::rowDoubleClicked, this, [this](int) { DBGridEh2->rowCount() > 0 ? editLabour() : addLabour(); });
    connect(partOk, &QPushButton::clicked, this, &RepairLinesFrame::confirmPart);
    // Hiding is all that cancelling takes, because the panel writes nothing before confirmPart.
    connect(partCancel, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(PriceButton, &QPushButton::clicked, this, [this] { choosePrice(true); });
    connect(labourOk, &QPushButton::clicked, this, &RepairLinesFrame::confirmLabour);
    connect(labourCancel, &QPushButton::clicked, Panel2, &QWidget::hide);
    // Keeps the panel's total in step while typing: a price of 12.50 and a quantity of 3 show
    // 37.50. The product is for display; confirmPart sends the price and the quantity.
    const auto partTotal = [this] { AdvEdit10->setValue(AdvEdit8->value() * AdvEdit9->value()); };
    connect(AdvEdit8, &MoneyEdit::valueChanged, this, partTotal);
    connect(AdvEdit9, &MoneyEdit::valueChanged, this, partTotal);
    // New hours refill the fee from the current line's dj: with 60.00 and 1.5 hours the box shows
    // 90.00. A fee that was typed before the hours changed is replaced, so a special fee has to be
    // entered last.
    connect(AdvEdit11, &MoneyEdit::valueChanged, this, [this](Money hours) {
        AdvEdit12->setValue(DBGridEh2->currentValue(S("dj")).toMoney() * hours);
    });
    // The other fees are not a stored line, so a change only needs new totals and no reload.
    connect(AdvEdit3, &MoneyEdit::valueChanged, this, [this] { recompute(); });
    // These boxes pass their keys, double clicks and focus changes to eventFilter, whose branches
    // depend on the box being listed here.
    for (QObject* o : {static_cast<QObject*>(Edit1), static_cast<QObject*>(ComboBox1->lineEdit()), static_cast<QObject*>(AdvEdit8),
                       static_cast<QObject*>(AdvEdit9), static_cast<QObject*>(AdvEdit11), static_cast<QObject*>(AdvEdit12),
                       static_cast<QObject*>(Edit2), static_cast<QObject*>(Edit3)})
        o->installEventFilter(this);
}

// Closes the ways to a price together: the panel's box, its price button and the grid column. The
// flag itself is read by choosePrice, confirmPart and addParts, so a locked price is not sent even
// if a box still holds one.
void RepairLinesFrame::setPriceLocked(bool locked)
{
    priceLocked_ = locked;
    AdvEdit8->setEnabled(!locked);
    PriceButton->setEnabled(!locked);
    // This is a copy of the columns, so the change takes effect only when the list is set again.
    std::vector<GridColumn> cols = DBGridEh1->columns();
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("dj")) c.readOnly = locked;
    DBGridEh1->setColumns(cols);
}

// Locks the fee but leaves the hours open. Changed hours still refill the disabled fee box, yet
// confirmLabour does not send its value while the lock is on.
void RepairLinesFrame::setFeeLocked(bool locked)
{
    feeLocked_ = locked;
    AdvEdit12->setEnabled(!locked);
    std::vector<GridColumn> cols = DBGridEh2->columns();
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("ze")) c.readOnly = locked;
    DBGridEh2->setColumns(cols);
}

// Adds the check column that quotations need and other sheets go without. It goes before the last
// column, so the note stays at the end: the seven columns become eight, with the new one at index
// 6. Each call inserts another, so it is meant for a single call while the sheet is being built.
void RepairLinesFrame::showReplaceColumn()
{
    std::vector<GridColumn> columns = DBGridEh1->columns();
    GridColumn replace = col("Replace_ZT", "确认更换", 60, "", GridColumn::Footer::None, true);
    replace.editor = GridColumn::Editor::Check;
    columns.insert(columns.end() - 1, replace);
    DBGridEh1->setColumns(columns);
}

void RepairLinesFrame::keepLayouts(const QString& section)
{
    DBGridEh1->keepLayout(section);
    DBGridEh2->keepLayout(section);
}

void RepairLinesFrame::LoadRepairLines()
{
    // The keys must be read before the new results replace the rows. Row numbers would not do,
    // since lines may have been added or removed in between.
    const Value part = DBGridEh1->currentValue(S("Auto_ID"));
    const Value labour = DBGridEh2->currentValue(S("Auto_ID"));
    DBGridEh1->setResultSet(Repairs::partLines(db_, sheetId_));
    DBGridEh2->setResultSet(Repairs::labourLines(db_, sheetId_));
    // Without an earlier key the first row is selected, because the edit and delete actions work
    // on the current line.
    if (!part.isNull()) keepCurrent(DBGridEh1, part);
    else if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrent(0);
    if (!labour.isNull()) keepCurrent(DBGridEh2, labour);
    else if (DBGridEh2->rowCount() > 0) DBGridEh2->setCurrent(0);
    // Sent on each load, even if nothing changed, in contrast to totalChanged, which recompute
    // sends only for a new total.
    emit partsChanged(hasParts());
    recompute();
}

// Returns what the boxes show, without asking the database, so the sums are those of the last
// recompute.
Repairs::Totals RepairLinesFrame::totals() const
{
    Repairs::Totals t;
    t.parts = AdvEdit1->value();
    t.labour = AdvEdit2->value();
    t.other = AdvEdit3->value();
    return t;
}

bool RepairLinesFrame::hasParts() const { return DBGridEh1->rowCount() > 0; }
bool RepairLinesFrame::hasLines() const { return DBGridEh1->rowCount() > 0 || DBGridEh2->rowCount() > 0; }

// The sums of parts and labour come from the stored lines, the other fees from the box. That box
// is only read here, so its valueChanged signal cannot call this method in a circle.
void RepairLinesFrame::recompute()
{
    const Repairs::Totals t = Repairs::totals(db_, sheetId_, AdvEdit3->value());
    AdvEdit1->setValue(t.parts);
    AdvEdit2->setValue(t.labour);
    AdvEdit4->setValue(t.total());
    // Listeners hear of real changes only: if the last total was 170.00, a reload giving 170.00
    // stays silent, while 180.00 is announced. The new value is stored first, so a listener that
    // causes another recompute does not get the same total twice.
    if (t.total() != lastTotal_) {
        lastTotal_ = t.total();
        emit totalChanged(t.total());
    }
}

// Searches before the picker opens, so it starts with the matches for the text. The text may be a
// customer's name or, after a double click in the plate box, a plate. Cancelling leaves the sheet
// as it was.
void RepairLinesFrame::pickCustomer(const QString& text)
{
    TF_SelectKh picker(db_, this);
    picker.Mode = 2;
    picker.addCarColumn();
    picker.AdvEdit1->setText(text.trimmed());
    picker.SpeedButton6Click();
    if (run(picker) != QDialog::Accepted) return;
    showCustomer(Repairs::customer(db_, picker.chosenValue(S("C_ID")).toString()));
    ComboBox1->setFocus();
}

// Puts a customer record into the header. A record that was not found changes nothing and sends no
// signal. Callers that already have a plate pass withVehicles as false, since the lookup would
// empty the plate box.
void RepairLinesFrame::showCustomer(const Repairs::Customer& c, bool withVehicles)
{
    if (!c.found) return;
    CustomerID = c.id;
    Edit1->setText(c.name);
    Edit2->setText(c.contact);
    Edit3->setText(c.phone);
    BalanceLabel->setText(c.balanceCaption());
    AdvEdit7->setValue(c.balanceShown());
    if (withVehicles) {
        const QStringList plates = Repairs::plates(db_, c.id);
        ComboBox1->clear();
        ComboBox1->addItems(plates);
        // Adding the plates has made the first one current; it is taken back so that a customer
        // with several vehicles does not get an arbitrary one.
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString());
        // A single plate leaves no choice, so it is selected together with its car type. With two
        // plates the box stays blank until the user picks one.
        if (plates.size() == 1) {
            ComboBox1->setCurrentIndex(0);
            Edit4->setText(Repairs::vehicle(db_, plates.first()).carType);
        }
    }
    // Sent after the boxes are filled, so a listener can read the new customer from them.
    emit customerShown();
}

// The id is cleared along with the texts, because the quotation sheet saves it through its
// reference to CustomerID.
void RepairLinesFrame::clearCustomer()
{
    CustomerID.clear();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    BalanceLabel->setText(S("客户欠款："));
    AdvEdit7->setValue(Money());
}

// Completes the header from a plate. An unknown plate changes nothing, so a new vehicle can be
// typed in freely. For a known one the car type is taken over, and if it belongs to another
// customer the sheet switches to that customer, keeping the plate that was just entered.
void RepairLinesFrame::plateLeft()
{
    const Repairs::Vehicle v = Repairs::vehicle(db_, ComboBox1->currentText());
    if (!v.found) return;
    Edit4->setText(v.carType);
    if (v.customerId != CustomerID) showCustomer(Repairs::customer(db_, v.customerId), false);
}

void RepairLinesFrame::addParts()
{
    const QString ware = warehouse ? warehouse() : QString();
    if (ware.isEmpty()) {
        messages().info(S("请选择出货仓库！"));
        return;
    }
    TF_SelectSPck picker(db_, this);
    // The picker works under this sheet's number. Nothing is copied out of it afterwards;
    // reloading by the same number brings in the added parts.
    picker.DocID = sheetId_;
    picker.DwName = Edit1->text();
    picker.DwID = CustomerID;
    picker.WName = ware;
    picker.setWindowTitle(S("选择配件 当前仓库(") + ware + S(")"));
    picker.setPriceReadOnly(priceLocked_);
    // Offers at most the latest 200 movements, newest first, as this customer's history. They are
    // matched by the name in the box and not by the customer id, hence the trimming.
    picker.setPartnerHistory(db_.select(S("select s.P_ID, b.P_Name, s.Date_Time, s.Dj as dj, s.Sl as sl, mmul(s.Dj, s.Sl) as zje, s.bz"
                                          " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                                          " where s.DW_Name = :v0 and s.Zt in (4,5) order by s.Date_Time desc LIMIT 200"),
                                        {Edit1->text().trimmed()}));
    picker.SpeedButton6Click();
    if (run(picker) != QDialog::Accepted) return;
    LoadRepairLines();
    AdvEdit3->setFocus();
}

// Opens the panel with the current line's values and closes the labour panel, so only one of them
// is open at a time. The focus goes to the price, or to the quantity if the price box is disabled.
void RepairLinesFrame::editPart()
{
    if (DBGridEh1->rowCount() == 0) return;
    Panel2->hide();
    AdvEdit8->setValue(DBGridEh1->currentValue(S("dj")).toMoney());
    AdvEdit9->setValue(DBGridEh1->currentValue(S("sl")).toMoney());
    AdvEdit10->setValue(AdvEdit8->value() * AdvEdit9->value());
    Panel1->show();
    (AdvEdit8->isEnabled() ? AdvEdit8 : AdvEdit9)->setFocus();
}

void RepairLinesFrame::confirmPart()
{
    if (DBGridEh1->rowCount() == 0) return;
    const int64_t key = DBGridEh1->currentValue(S("Auto_ID")).toInt();
    // A locked price is skipped and counts as accepted. The quantity is sent only if the price was
    // not refused, so the user gets one message at a time.
    QString refusal = priceLocked_ ? QString() : Repairs::setPartPrice(db_, key, AdvEdit8->value());
    if (refusal.isEmpty()) refusal = Repairs::setPartQuantity(db_, key, AdvEdit9->value());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        // The panel stays open with the entered values so that they can be corrected.
        return;
    }
    LoadRepairLines();
    Panel1->hide();
}

void RepairLinesFrame::deletePart()
{
    if (DBGridEh1->rowCount() == 0) return;
    if (!messages().question(S("是否要删除该配件信息?"))) return;
    // The line is deleted from the database at once, without waiting for the sheet to be saved.
    // Its key is then missing after the reload, and the last remaining part becomes current.
    Repairs::deleteLine(db_, DBGridEh1->currentValue(S("Auto_ID")).toInt());
    LoadRepairLines();
}

void RepairLinesFrame::choosePrice(bool intoPanel)
{
    // The lock is tested here too, since the grid's ellipsis button leads here as well as the
    // panel's button.
    if (DBGridEh1->rowCount() == 0 || priceLocked_) return;
    const QString goods = DBGridEh1->currentValue(S("P_ID")).toString();
    // Of the sale prices only the retail price and those whose name begins with the wholesale
    // caption are offered. The chosen row is looked up in this filtered list, so the chooser must
    // be given the same list.
    std::vector<Pickers::PriceEntry> prices;
    for (const Pickers::PriceEntry& p : Pickers::priceEntries(db_, Pickers::Side::Sale, goods, QString()))
        if (p.name.startsWith(S("批发价格")) || p.name == S("零售价格")) prices.push_back(p);
    TF_SelectPrice chooser(this);
    chooser.setPrices(prices);
    if (run(chooser) != QDialog::Accepted) return;
    const int row = chooser.chosenRow();
    // Rows are counted from 1: with three prices, rows 1 to 3 stand for indexes 0 to 2, and 0 or 4
    // is ignored.
    if (row < 1 || row > int(prices.size())) return;
    const Money price = prices[size_t(row - 1)].price;
    // From the panel the price only fills the box and waits for confirmPart; from the grid it is
    // written to the line directly.
    if (intoPanel) {
        AdvEdit8->setValue(price);
        return;
    }
    Repairs::setPartPrice(db_, DBGridEh1->currentValue(S("Auto_ID")).toInt(), price);
    LoadRepairLines();
}

void RepairLinesFrame::addLabour()
{
    TF_SelectItems picker(db_, this);
    // The picker stages its lines under this sheet's number, which must be set before reloadStaged
    // reads them. Once it is accepted, a reload is enough to show them.
    picker.DocID = sheetId_;
    picker.reloadStaged();
    picker.setFeeLocked(feeLocked_);
    picker.setCustomerHistory(Edit1->text());
    picker.SpeedButton6Click();
    if (run(picker) != QDialog::Accepted) return;
    LoadRepairLines();
}

void RepairLinesFrame::editLabour()
{
    if (DBGridEh2->rowCount() == 0) return;
    Panel1->hide();
    // The hours box would otherwise answer this value by working out a fee of its own. With 60.00
    // an hour, 2 hours and an agreed fee of 100.00, that would put 120.00 into the fee box before
    // the stored fee is loaded.
    AdvEdit11->blockSignals(true);
    AdvEdit11->setValue(DBGridEh2->currentValue(S("sl")).toMoney());
    AdvEdit11->blockSignals(false);
    AdvEdit12->setValue(DBGridEh2->currentValue(S("ze")).toMoney());
    Panel2->show();
    AdvEdit11->setFocus();
}

void RepairLinesFrame::confirmLabour()
{
    if (DBGridEh2->rowCount() == 0) return;
    const int64_t key = DBGridEh2->currentValue(S("Auto_ID")).toInt();
    // The fee is sent only after the hours were accepted, and not at all while it is locked. A
    // refusal leaves the panel open.
    QString refusal = Repairs::setLabourHours(db_, key, AdvEdit11->value());
    if (refusal.isEmpty() && !feeLocked_) refusal = Repairs::setLabourFee(db_, key, AdvEdit12->value());
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return;
    }
    LoadRepairLines();
    Panel2->hide();
}

void RepairLinesFrame::deleteLabour()
{
    if (DBGridEh2->rowCount() == 0) return;
    if (!messages().question(S("是否要删除该维修项目?"))) return;
    // Parts and labour are deleted by the same call, so the key alone decides which line goes; it
    // must come from the labour grid here.
    Repairs::deleteLine(db_, DBGridEh2->currentValue(S("Auto_ID")).toInt());
    LoadRepairLines();
}

void RepairLinesFrame::pickTechnician()
{
    if (DBGridEh2->rowCount() == 0) return;
    TF_SelectYG picker(db_, this);
    picker.SpeedButton6Click();
    if (run(picker) != QDialog::Accepted) return;
    // The technician is stored by name, not by id, and without any further confirmation.
    Repairs::setTechnician(db_, DBGridEh2->currentValue(S("Auto_ID")).toInt(), picker.chosenName());
    LoadRepairLines();
}

// Writes one edited cell of the parts grid and returns false, after showing the reason, if the
// value is refused. Price and quantity can be refused; the check mark and the note are simply
// stored.
bool RepairLinesFrame::commitPart(const GridEdit& e)
{
    const int64_t key = e.autoId.toInt();
    QString refusal;
    if (e.field == QLatin1String("dj")) refusal = Repairs::setPartPrice(db_, key, e.value.toMoney());
    else if (e.field == QLatin1String("sl")) refusal = Repairs::setPartQuantity(db_, key, e.value.toMoney());
    else if (e.field == QLatin1String("Replace_ZT")) Repairs::setReplace(db_, key, e.value.toBool());
    else Repairs::setLineNote(db_, key, e.text);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return false;
    }
    return true;
}

// Does the same for labour, where hours and fee can be refused. Here too the last branch takes the
// text of an unnamed field as the note.
bool RepairLinesFrame::commitLabour(const GridEdit& e)
{
    const int64_t key = e.autoId.toInt();
    QString refusal;
    if (e.field == QLatin1String("sl")) refusal = Repairs::setLabourHours(db_, key, e.value.toMoney());
    else if (e.field == QLatin1String("ze")) refusal = Repairs::setLabourFee(db_, key, e.value.toMoney());
    else if (e.field == QLatin1String("Personnel_Name")) Repairs::setTechnician(db_, key, e.text);
    else Repairs::setLineNote(db_, key, e.text);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        return false;
    }
    return true;
}

// Lets the user work through the header and the panels with the keyboard. Returning true ends the
// handling of an event, so a key that has moved the focus or confirmed a panel does not also reach
// the box or the dialog behind it.
bool RepairLinesFrame::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Space opens the customer search just as Enter does, so it cannot be typed into the name.
        if (o == Edit1 && (enter || k->key() == Qt::Key_Space)) {
            pickCustomer(Edit1->text());
            return true;
        }
        if (enter) {
            if (o == Edit2) { Edit3->setFocus(); return true; }
            if (o == Edit3) { ComboBox1->setFocus(); return true; }
            // The lookup runs first, so the car type is already filled in when its box gets the
            // focus. Moving the focus then triggers the lookup again through FocusOut; by that
            // time the vehicle's customer is normally shown and is not loaded twice.
            if (o == ComboBox1->lineEdit()) { plateLeft(); Edit4->setFocus(); return true; }
            if (o == AdvEdit8) { AdvEdit9->setFocus(); return true; }
            if (o == AdvEdit9) { confirmPart(); return true; }
            if (o == AdvEdit11) {
                // A disabled fee box cannot take the focus, so Enter after the hours confirms the
                // panel directly.
                if (AdvEdit12->isEnabled()) AdvEdit12->setFocus();
                else confirmLabour();
                return true;
            }
            if (o == AdvEdit12) { confirmLabour(); return true; }
        }
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edit1) {
            pickCustomer(Edit1->text());
            return true;
        }
        if (o == ComboBox1->lineEdit()) {
            pickCustomer(ComboBox1->currentText());
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == ComboBox1->lineEdit()) {
        // Covers leaving the plate box by mouse or Tab. A blank plate is not looked up, and the
        // event goes on so that the box can finish its own handling.
        if (!ComboBox1->currentText().trimmed().isEmpty()) plateLeft();
    }
    return QWidget::eventFilter(o, e);
}
