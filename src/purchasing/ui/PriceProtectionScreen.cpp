/*
 * Records price adjustments for serial numbers bought from one supplier and looks up earlier
 * records. A typed serial enters the sheet TF_Ghsjb through addSerial; addGoods opens
 * TF_Ghsjb_spxx, whose choose opens TF_Ghsjb_je for the serials of one goods, and accepted lines
 * are merged from dialog to dialog back into lines_. The dialogs change their own vectors only,
 * and the database is written by TF_Ghsjb::save alone. The line grids are copies of those vectors:
 * an edit goes into the vector by serial and the grid is then filled again. A supplier must be set
 * before lines are added and is locked while there are any.
 */
#include "PriceProtectionScreen.h"

#include "money/Accounts.h"
#include "session/Operators.h"
#include "SupplierScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "purchasing/SupplierAccounts.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

GridColumn col(const char* field, const char* title, int width, const char* format = "", GridColumn::Footer f = GridColumn::Footer::None)
{
    GridColumn g = GridColumn::of(field, title, width, format);
    g.footer = f;
    return g;
}

// Takes the column by value and returns it, so a col call can be wrapped in place inside a column
// list.
GridColumn editable(GridColumn c)
{
    c.readOnly = false;
    return c;
}

// The entry lines' columns (the record, the chooser's 已选中的商品).
std::vector<GridColumn> lineColumns()
{
    // The field names must match those lineRows gives its columns. The two editable ones, dj1 and
    // bz, are the fields editLine accepts; a further editable column needs a branch there as well.
    return {col("spid", "商品编码", 90), col("spmc", "商品名称", 140, "", GridColumn::Footer::Count), col("ys", "颜色", 60), col("ch", "串号", 140),
            col("dj", "原始进价", 90, "0.00"), editable(col("dj1", "调整后进价", 90, "0.00")),
            col("ce", "进价差额", 90, "0.00", GridColumn::Footer::Sum), editable(col("bz", "备注", 160))};
}

// The values passed to addRow follow the order of the names in the list below, so a new column has
// to go in at the same place in both. The difference is worked out anew on each call, which is why
// the callers refill the grid after an edit.
ResultSet lineRows(const std::vector<PriceProtection::Line>& lines)
{
    std::vector<Column> cols;
    for (const char* n : {"spid", "spmc", "ys", "ch", "dj", "dj1", "ce", "bz"}) {
        Column c;
        c.name = QString::fromLatin1(n);
        // Wrapped in a QByteArray so that == compares the characters; between two plain char
        // pointers it would compare addresses.
        const QByteArray b(n);
        c.declType = (b == "dj" || b == "dj1" || b == "ce") ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
        cols.push_back(c);
    }
    ResultSet rs(cols);
    for (const auto& x : lines) rs.addRow({x.goods, x.goodsName, x.colour, x.serial, x.dj, x.dj1, x.difference(), x.remark});
    return rs;
}

// A cell of "调整后进价" or "备注" typed into a line of `lines`.
bool editLine(std::vector<PriceProtection::Line>& lines, const GridEdit& e)
{
    // Both grids that use this have ch as their key field, so e.autoId is compared with the
    // serial. True tells the caller that the vector has changed and the grid must be refilled; an
    // unknown serial or another field gives false and changes nothing.
    for (auto& x : lines)
        if (Value(x.serial) == e.autoId) {
            if (e.field == QLatin1String("dj1")) x.dj1 = e.value.toMoney();
            else if (e.field == QLatin1String("bz")) x.remark = e.text;
            else return false;
            return true;
        }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------

TF_Ghsjb_je::TF_Ghsjb_je(DbConnection& db, const QString& providerId, const Goods& goods, QWidget* parent)
    : QDialog(parent), goods_(goods)
{
    setObjectName(QStringLiteral("F_Ghsjb_je"));
    setWindowTitle(QStringLiteral("价保信息"));
    auto* l = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* g = new QGridLayout(info);
    codeLabel = new QLabel(goods.code, info);
    nameLabel = new QLabel(goods.name, info);
    typeLabel = new QLabel(goods.type, info);
    makerLabel = new QLabel(goods.maker, info);
    g->addWidget(new QLabel(QStringLiteral("商品编码："), info), 0, 0);
    g->addWidget(codeLabel, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("商品名称："), info), 0, 2);
    g->addWidget(nameLabel, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("商品类型："), info), 1, 0);
    g->addWidget(typeLabel, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("生产厂商："), info), 1, 2);
    g->addWidget(makerLabel, 1, 3);
    g->setColumnStretch(3, 1);
    l->addWidget(info);

    auto tick = col("xz", "选中", 40);
    tick.editor = GridColumn::Editor::Check;
    tick.readOnly = false;
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({tick, col("Date_Time", "进货日期", 130, "", GridColumn::Footer::Count), col("ch", "串号", 150),
                           col("dj", "原始进价", 90, "0.00"), editable(col("dj1", "调整后进价", 90, "0.00"))});
    // The commit handler compares e.autoId with the serial, so the key field has to stay ch.
    DBGridEh1->model()->setKeyField(QStringLiteral("ch"));
    // rows_ and ticked_ run in parallel, so the index found by serial serves both. A tick changes
    // ticked_ and a price changes rows_; any other field is rejected.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (Value(rows_[i].serial) == e.autoId) {
                if (e.field == QLatin1String("xz")) ticked_[i] = e.value.toBool();
                else if (e.field == QLatin1String("dj1")) rows_[i].dj1 = e.value.toMoney();
                else return false;
                showRows();
                return true;
            }
        return false;
    });
    l->addWidget(DBGridEh1, 1);

    auto* f = new QGridLayout;
    AdvEdit1 = new MoneyEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Button1 = makeButton(this, "Button1", QStringLiteral("确定"));
    AdvEdit2 = makeEdit(this, "AdvEdit2");
    AdvEdit2->setMaxLength(200);
    f->addWidget(new QLabel(QStringLiteral("调整后进价："), this), 0, 0);
    f->addWidget(AdvEdit1, 0, 1);
    f->addWidget(Button1, 0, 2);
    f->addWidget(new QLabel(QStringLiteral("备注信息："), this), 1, 0);
    f->addWidget(AdvEdit2, 1, 1, 1, 2);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    Button2 = makeButton(this, "Button2", QStringLiteral("保存"));
    Button3 = makeButton(this, "Button3", QStringLiteral("退出(Esc)"));
    b->addStretch();
    b->addWidget(Button2);
    b->addWidget(Button3);
    l->addLayout(b);

    // The button and Enter in the price box both spread the price and leave the dialog open. Enter
    // in the remark box accepts the dialog at once, just as 保存 does.
    connect(Button1, &QPushButton::clicked, this, [this] { setTickedPrice(AdvEdit1->value()); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { setTickedPrice(AdvEdit1->value()); });
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    // Comes after the grid and its columns have been set up, because showRows fills them. Every
    // serial starts ticked, so accepting at once takes them all. The assign also gives ticked_ the
    // length of rows_, which the shared index relies on.
    rows_ = PriceProtection::eligibleSerials(db, providerId, goods.code);
    ticked_.assign(rows_.size(), true);
    showRows();
    resize(620, 460);
}

void TF_Ghsjb_je::showRows()
{
    std::vector<Column> cols;
    for (const char* n : {"xz", "Date_Time", "ch", "dj", "dj1"}) {
        Column c;
        c.name = QString::fromLatin1(n);
        // The type follows from the first letters: dj and dj1 become MONEY, xz becomes INTEGER for
        // its 1 or 0, and Date_Time and ch become TEXT. A new field starting with one of these
        // patterns would get that type too.
        c.declType = n[0] == 'd' && n[1] == 'j' ? QStringLiteral("MONEY") : n[0] == 'x' ? QStringLiteral("INTEGER") : QStringLiteral("TEXT");
        cols.push_back(c);
    }
    ResultSet rs(cols);
    for (size_t i = 0; i < rows_.size(); ++i)
        rs.addRow({Value(ticked_[i] ? 1 : 0), rows_[i].dateTime, rows_[i].serial, rows_[i].dj, rows_[i].dj1});
    // The current row is noted before the refill and set again afterwards, so that a tick or a
    // price edit does not lose the operator's place. With no current row, or one beyond the new
    // end, nothing is set.
    const int current = DBGridEh1->currentRow();
    DBGridEh1->setResultSet(std::move(rs));
    if (current >= 0 && current < DBGridEh1->rowCount()) DBGridEh1->setCurrent(current);
}

// Changes ticked rows only: with three rows ticked yes, no, yes and a price of 900, the first and
// third get 900 and the second keeps its own. Prices typed singly into ticked rows are replaced,
// so single corrections belong after this step.
void TF_Ghsjb_je::setTickedPrice(Money price)
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (ticked_[i]) rows_[i].dj1 = price;
    showRows();
}

// The row is an index into rows_; one outside the list is ignored.
void TF_Ghsjb_je::setTicked(int row, bool on)
{
    if (row < 0 || row >= int(rows_.size())) return;
    ticked_[size_t(row)] = on;
    showRows();
}

// Completes copies of the rows and leaves rows_ as it is. The goods code and name come from
// goods_, and the single remark box is written into every line returned. Unticked rows are left
// out even if their price was edited, and with nothing ticked the result is empty, so choose
// merges nothing.
std::vector<PriceProtection::Line> TF_Ghsjb_je::chosen() const
{
    std::vector<PriceProtection::Line> out;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!ticked_[i]) continue;
        PriceProtection::Line x = rows_[i];
        x.goods = goods_.code;
        x.goodsName = goods_.name;
        x.remark = AdvEdit2->text();
        out.push_back(x);
    }
    return out;
}

// ---------------------------------------------------------------------------

TF_Ghsjb_spxx::TF_Ghsjb_spxx(DbConnection& db, const QString& providerId, const QString& supplierName, QWidget* parent)
    : QDialog(parent), db_(db), providerId_(providerId)
{
    setObjectName(QStringLiteral("F_Ghsjb_spxx"));
    setWindowTitle(QStringLiteral("选择商品") + QStringLiteral("[供货商：") + supplierName + QStringLiteral("]"));
    auto* l = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Edit1 = makeEdit(this, "Edit1");
    Edit1->setMaxLength(50);
    SpeedButton1 = makeButton(this, "SpeedButton1", QStringLiteral("查询"));
    SpeedButton2 = makeButton(this, "SpeedButton2", QStringLiteral("选中"));
    top->addWidget(new QLabel(QStringLiteral("商品编码或名称："), this));
    top->addWidget(Edit1, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    l->addLayout(top);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({col("P_ID", "商品编码", 90), col("P_Name", "商品名称", 150, "", GridColumn::Footer::Count), col("P_Unit", "单位", 40),
                           col("P_PZ", "基本配置", 90), col("P_GN", "主要功能", 90), col("splx", "商品类型", 80),
                           col("P_PurchasePrice1", "计划进价1", 70, "0.00"), col("P_PurchasePrice2", "计划进价2", 70, "0.00"),
                           col("P_PurchasePrice3", "计划进价3", 70, "0.00"), col("zjrq", "最的进货日期", 130)});
    l->addWidget(DBGridEh1, 3);
    auto* box = new QGroupBox(QStringLiteral("已选中的商品"), this);
    auto* bl = new QVBoxLayout(box);
    DBGridEh2 = new DataGrid(box);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns(lineColumns());
    DBGridEh2->model()->setKeyField(QStringLiteral("ch"));
    // Refills the grid after an accepted edit so that the computed difference follows the new
    // price.
    DBGridEh2->setCommitHandler([this](const GridEdit& e) {
        if (!editLine(chosen_, e)) return false;
        showChosen();
        return true;
    });
    bl->addWidget(DBGridEh2);
    l->addWidget(box, 2);
    auto* b = new QHBoxLayout;
    SpeedButton3 = makeButton(this, "SpeedButton3", QStringLiteral("保存"));
    SpeedButton4 = makeButton(this, "SpeedButton4", QStringLiteral("退出"));
    b->addStretch();
    b->addWidget(SpeedButton3);
    b->addWidget(SpeedButton4);
    l->addLayout(b);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Ghsjb_spxx::search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_Ghsjb_spxx::search);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Ghsjb_spxx::choose);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { choose(); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_Ghsjb_spxx::save);
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::reject);
    // The list as the chooser opens; a single goods is chosen once it shows.
    DBGridEh1->setResultSet(PriceProtection::deliveredGoods(db_, providerId_, QString()));
    showChosen();
    resize(940, 600);
}

// A window can receive several show events, so shown_ lets the shortcut for a single goods run
// once. The call is queued because choose runs a modal dialog: called directly, it would hold up
// this handler until that dialog closed.
void TF_Ghsjb_spxx::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (shown_) return;
    shown_ = true;
    if (DBGridEh1->rowCount() == 1) QMetaObject::invokeMethod(this, &TF_Ghsjb_spxx::choose, Qt::QueuedConnection);
}

void TF_Ghsjb_spxx::search()
{
    {
        // The inner braces end the wait cursor before choose can open its modal dialog, which
        // would otherwise be shown under it.
        WaitCursor wait;
        DBGridEh1->setResultSet(PriceProtection::deliveredGoods(db_, providerId_, Edit1->text().trimmed()));
    }
    // A single hit leaves nothing to pick and is opened at once; with no hit or several, the
    // operator stays in the list.
    if (DBGridEh1->rowCount() == 1) {
        DBGridEh1->setCurrent(0);
        choose();
    }
}

void TF_Ghsjb_spxx::choose()
{
    if (DBGridEh1->rowCount() == 0) return;
    // Falls back to the first row when none is current, as may be the case when showEvent has
    // queued this call or the button is pressed before a row is clicked.
    if (DBGridEh1->currentRow() < 0) DBGridEh1->setCurrent(0);
    TF_Ghsjb_je::Goods g;
    g.code = DBGridEh1->currentValue(QStringLiteral("P_ID")).toString();
    g.name = DBGridEh1->currentValue(QStringLiteral("P_Name")).toString();
    g.type = DBGridEh1->currentValue(QStringLiteral("splx")).toString();
    g.maker = DBGridEh1->currentValue(QStringLiteral("P_Address")).toString();
    TF_Ghsjb_je dlg(db_, providerId_, g, this);
    // Cancelling leaves chosen_ untouched. Several goods can be handled one after another, each
    // accepted round being merged into the same list.
    if (dlg.exec() != QDialog::Accepted) return;
    for (const auto& x : dlg.chosen()) PriceProtection::merge(chosen_, x);
    showChosen();
}

void TF_Ghsjb_spxx::showChosen() { DBGridEh2->setResultSet(lineRows(chosen_)); }

// Stores nothing itself: accepting closes the dialog and lets addGoods collect the lines. With an
// empty list the dialog stays open, so an accepted chooser has at least one line.
void TF_Ghsjb_spxx::save()
{
    if (chosen_.empty()) {
        messages().info(QStringLiteral("请选择要保存的商品！"));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_Ghsjb::TF_Ghsjb(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_Ghsjb"));
    setWindowTitle(QStringLiteral("供货商价保"));
    auto* l = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    l->addWidget(tabs);

    auto* entry = new QWidget(tabs);
    auto* el = new QVBoxLayout(entry);
    auto* head = new QGridLayout;
    supplierName = makeEdit(entry, "AdvEditBtn1");
    supplierName->setReadOnly(true);
    linkman = makeEdit(entry, "AdvEdit2");
    linkman->setReadOnly(true);
    phone = makeEdit(entry, "AdvEdit3");
    phone->setReadOnly(true);
    findSupplier = makeButton(entry, "SpeedButton1", QStringLiteral("查找供货商"));
    head->addWidget(new QLabel(QStringLiteral("供货商名称："), entry), 0, 0);
    head->addWidget(supplierName, 0, 1);
    head->addWidget(findSupplier, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("联系人："), entry), 0, 3);
    head->addWidget(linkman, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("联系电话："), entry), 0, 5);
    head->addWidget(phone, 0, 6);
    serialBox = makeEdit(entry, "AdvEdit1");
    serialBox->setMaxLength(50);
    addGoodsButton = makeButton(entry, "SpeedButton2", QStringLiteral("添加商品"));
    deleteLine = makeButton(entry, "SpeedButton3", QStringLiteral("删除商品"));
    head->addWidget(new QLabel(QStringLiteral("串号(F2)："), entry), 1, 0);
    head->addWidget(serialBox, 1, 1);
    auto* lineButtons = new QHBoxLayout;
    lineButtons->addWidget(addGoodsButton);
    lineButtons->addWidget(deleteLine);
    head->addLayout(lineButtons, 1, 2, 1, 2);
    el->addLayout(head);
    DBGridEh1 = new DataGrid(entry);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(lineColumns());
    DBGridEh1->model()->setKeyField(QStringLiteral("ch"));
    // Goes through showLines rather than refilling the grid alone, because a changed dj1 also
    // alters the amount payable.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        if (!editLine(lines_, e)) return false;
        showLines();
        return true;
    });
    el->addWidget(DBGridEh1, 1);
    auto* foot = new QGridLayout;
    payableLabel = new QLabel(QStringLiteral("0.00"), entry);
    paidEdit = new MoneyEdit(entry);
    paidEdit->setObjectName(QStringLiteral("AdvEdit5"));
    cashRadio = new QRadioButton(QStringLiteral("支付现金"), entry);
    prepayRadio = new QRadioButton(QStringLiteral("存入预付款"), entry);
    auto* g = new QButtonGroup(entry);
    g->addButton(cashRadio);
    g->addButton(prepayRadio);
    prepayRadio->setChecked(true);
    AdvComboBox_fkfs = new QComboBox(entry);
    AdvComboBox_fkfs->setObjectName(QStringLiteral("AdvComboBox_fkfs"));
    AdvComboBox_fkfs->addItems(Accounts::names(db, true));
    // Filling an empty QComboBox selects its first item; -1 undoes this so that no account is
    // taken unnoticed. The box is disabled by hand because cashRadio starts unchecked and has sent
    // no toggled signal that could do it.
    AdvComboBox_fkfs->setCurrentIndex(-1);
    AdvComboBox_fkfs->setEnabled(false);
    AdvComboBox_jbr = new QComboBox(entry);
    AdvComboBox_jbr->setObjectName(QStringLiteral("AdvComboBox_jbr"));
    AdvComboBox_jbr->addItems(Operators::activeClerks(db));
    AdvComboBox_jbr->setCurrentIndex(-1);
    remark = makeEdit(entry, "AdvEdit6");
    remark->setMaxLength(200);
    foot->addWidget(new QLabel(QStringLiteral("应付金额："), entry), 0, 0);
    foot->addWidget(payableLabel, 0, 1);
    foot->addWidget(new QLabel(QStringLiteral("实付金额："), entry), 0, 2);
    foot->addWidget(paidEdit, 0, 3);
    foot->addWidget(cashRadio, 0, 4);
    foot->addWidget(prepayRadio, 0, 5);
    foot->addWidget(new QLabel(QStringLiteral("付款方式："), entry), 1, 0);
    foot->addWidget(AdvComboBox_fkfs, 1, 1);
    foot->addWidget(new QLabel(QStringLiteral("经办人："), entry), 1, 2);
    foot->addWidget(AdvComboBox_jbr, 1, 3);
    foot->addWidget(new QLabel(QStringLiteral("备注信息："), entry), 1, 4);
    foot->addWidget(remark, 1, 5);
    el->addLayout(foot);
    auto* buttons = new QHBoxLayout;
    saveButton = makeButton(entry, "SpeedButton4", QStringLiteral("保存"));
    quitButton = makeButton(entry, "SpeedButton5", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(quitButton);
    el->addLayout(buttons);
    tabs->addTab(entry, QStringLiteral("供货商价保"));

    // 价保记录查询
    PurchaseReportFrame::Parts parts;
    parts.textLabel = QStringLiteral("品名/串号：");
    records = new PurchaseReportFrame(db, parts, tabs);
    recordGrid = new DataGrid(records);
    recordGrid->setObjectName(QStringLiteral("DBGridEh2"));
    auto date = col("rq", "日期", 130);
    auto id = col("dw_id", "供货商编号", 90, "", GridColumn::Footer::Text);
    id.footerText = QStringLiteral("记录数：");
    recordGrid->setColumns({date, id, col("dw_name", "供货商名称", 120, "", GridColumn::Footer::Count),
                            col("yfje", "应付金额", 90, "0.00", GridColumn::Footer::Sum), col("sfje", "实付金额", 90, "0.00", GridColumn::Footer::Sum),
                            col("zffs", "付款方式", 90), col("ygmc", "经办人", 70), col("bz", "备注", 160)});
    recordGrid->setTitle(QStringLiteral("供货商价保"));
    records->body()->addWidget(recordGrid, 3);
    recordLines = new DataGrid(records);
    recordLines->setObjectName(QStringLiteral("DBGridEh3"));
    recordLines->setColumns({col("p_id", "商品编码", 90), col("P_Name", "商品名称", 140), col("ys", "颜色", 60), col("ch", "串号", 140),
                             col("dj", "原始进价", 90, "0.00"), col("dj1", "调整后进价", 90, "0.00", GridColumn::Footer::Count),
                             col("ce", "进价差额", 90, "0.00", GridColumn::Footer::Sum), col("spbz", "备注", 160)});
    records->body()->addWidget(recordLines, 2);
    records->setTarget([this] { return recordGrid; }, [] { return QStringLiteral("供货商价保"); });
    // After a new query no record has been picked, so the lower grid is emptied; it would
    // otherwise go on showing the lines of a record that may no longer be listed.
    records->setQuery([this] {
        const auto f = records->filter();
        recordGrid->setResultSet(PriceProtection::records(db_, f.from, f.to, f.supplier, f.text));
        recordLines->setResultSet(ResultSet());
    });
    // Loads the lines of the clicked record by its djid, which is read from the row's data and is
    // not among the displayed columns.
    connect(recordGrid->view(), &QAbstractItemView::clicked, this, [this] {
        if (recordGrid->rowCount() == 0) return;
        recordLines->setResultSet(PriceProtection::recordLines(db_, recordGrid->currentValue(QStringLiteral("djid")).toString()));
    });
    connect(records->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    tabs->addTab(records, QStringLiteral("价保记录查询"));

    // An account can be picked only while 支付现金 is checked; switching to 存入预付款 disables the box but
    // keeps its text.
    connect(cashRadio, &QRadioButton::toggled, AdvComboBox_fkfs, &QWidget::setEnabled);
    connect(serialBox, &QLineEdit::returnPressed, this, &TF_Ghsjb::addSerial);
    connect(saveButton, &QPushButton::clicked, this, &TF_Ghsjb::save);
    connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(deleteLine, &QPushButton::clicked, this, [this] {
        const int r = DBGridEh1->currentRow();
        // The row number serves only to make sure a line is current; what gets erased is decided
        // by the serial read from the grid. showLines then renews the amounts and, once the last
        // line has gone, frees the supplier button.
        if (r < 0 || r >= int(lines_.size())) return;
        if (!messages().question(QStringLiteral("是否要删除该商品信息?"))) return;
        const QString ch = DBGridEh1->currentValue(QStringLiteral("ch")).toString();
        lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const auto& x) { return x.serial == ch; }), lines_.end());
        showLines();
    });
    connect(findSupplier, &QPushButton::clicked, this, &TF_Ghsjb::chooseSupplier);
    connect(addGoodsButton, &QPushButton::clicked, this, &TF_Ghsjb::addGoods);
    // This context limits both keys to the time when the focus is in this screen or one of its
    // children, so F2 and Esc pressed elsewhere do not act on it.
    makeShortcut(this, Qt::Key_F2, [this] { serialBox->setFocus(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    // Remembered per machine, written as they change.
    {
        // Restored before the change signals are connected, so loading does not write the same
        // values back. A stored name that is no longer in the list makes findText return -1 and
        // leaves the box blank. The object names are the keys, so renaming a box loses its
        // remembered value.
        const IniFile ini = IniFile::sysSetup();
        for (QComboBox* box : {AdvComboBox_jbr, AdvComboBox_fkfs})
            box->setCurrentIndex(box->findText(ini.ReadString(QStringLiteral("F_Ghsjb"), box->objectName())));
    }
    for (QComboBox* box : {AdvComboBox_jbr, AdvComboBox_fkfs})
        connect(box, &QComboBox::currentTextChanged, this, [box](const QString& t) {
            IniFile ini = IniFile::sysSetup();
            ini.WriteString(QStringLiteral("F_Ghsjb"), box->objectName(), t);
            ini.save();
        });
    // Stays behind the set-up above, because it fills the boxes, the grid and the amounts created
    // there.
    NextSheet();
    resize(980, 600);
}

void TF_Ghsjb::Open_Ghsxx(const QString& providerId)
{
    // An empty id asks for the default supplier, the row with mr = 1, and any other id for that
    // supplier.
    const ResultSet r = providerId.isEmpty()
                            ? db_.select(QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel from ProvideBasic where mr = 1"))
                            : db_.select(QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel from ProvideBasic"
                                                        " where Provide_id = :v0"),
                                         {providerId});
    // When no row is found, the id and the boxes are cleared together. addSerial tests the id and
    // addGoods the name box, so both then refuse to add lines.
    providerId_ = r.isEmpty() ? QString() : r.at(0, 0).toString();
    supplierName->setText(r.isEmpty() ? QString() : r.at(0, 1).toString());
    linkman->setText(r.isEmpty() ? QString() : r.at(0, 2).toString());
    phone->setText(r.isEmpty() ? QString() : r.at(0, 3).toString());
}

// Brings back the default supplier, not the one just used. The kind of payment, the account and
// the clerk are left as they are for the next sheet. showLines comes last so that it works on the
// emptied list.
void TF_Ghsjb::NextSheet()
{
    Open_Ghsxx(QString());
    lines_.clear();
    remark->clear();
    serialBox->clear();
    showLines();
}

// Has to follow every change of lines_, since the grid, both amounts and the supplier button are
// derived from it here.
void TF_Ghsjb::showLines()
{
    DBGridEh1->setResultSet(lineRows(lines_));
    const Money due = PriceProtection::payable(lines_);
    payableLabel->setText(due.format(2));
    // Proposes payment in full. Any change to the lines puts the total back here and replaces an
    // amount typed earlier, so a different paid amount has to be entered after the last line.
    paidEdit->setValue(due);
    // The lines were looked up for the current supplier; changing it under them would save them
    // against another one.
    findSupplier->setEnabled(lines_.empty());
}

void TF_Ghsjb::addSerial()
{
    const QString ch = serialBox->text().trimmed();
    if (ch.isEmpty()) return;
    if (providerId_.isEmpty()) {
        messages().info(QStringLiteral("请选择供货商！"));
        findSupplier->setFocus();
        return;
    }
    // Editing and deleting find a line by its serial, so two lines with the same one could not be
    // told apart.
    for (const auto& x : lines_)
        if (x.serial == ch) {
            messages().info(QStringLiteral("该串号已经存在，请重新输入！"));
            return;
        }
    const auto l = PriceProtection::eligibleSerial(db_, providerId_, ch);
    // The search covers this supplier's serials, so one belonging to another supplier is refused
    // like an unknown one. The typed text stays in the box for correction; it is cleared after a
    // success, and the focus returns for the next serial.
    if (!l) {
        messages().info(QStringLiteral("要查询的串号不存在，请确认供货商和串号是否正确！"));
        return;
    }
    lines_.push_back(*l);
    showLines();
    serialBox->clear();
    serialBox->setFocus();
}

void TF_Ghsjb::chooseSupplier()
{
    const QString id = TF_SelectGhs::pick(db_, this);
    // An empty id must not be passed on, as Open_Ghsxx would take it as a request for the default
    // supplier.
    if (!id.isEmpty()) Open_Ghsxx(id);
}

void TF_Ghsjb::addGoods()
{
    if (supplierName->text().isEmpty()) {
        messages().info(QStringLiteral("请先选择供货商！"));
        findSupplier->setFocus();
        return;
    }
    // The chooser works on a list of its own and is not given lines_, so lines already on the
    // sheet do not appear in it. They meet the new ones in the merge below, and cancelling leaves
    // the sheet unchanged.
    TF_Ghsjb_spxx chooser(db_, providerId_, supplierName->text(), this);
    if (chooser.exec() != QDialog::Accepted) return;
    for (const auto& x : chooser.lines()) PriceProtection::merge(lines_, x);
    showLines();
}

void TF_Ghsjb::save()
{
    // Gathers the sheet into one record first, so that the check and the save work on the same
    // values.
    PriceProtection::Record r;
    r.providerId = providerId_;
    r.staff = AdvComboBox_jbr->currentText();
    r.cash = cashRadio->isChecked();
    r.settlement = AdvComboBox_fkfs->currentText();
    r.remark = remark->text();
    r.paid = paidEdit->value();
    r.lines = lines_;
    r.useName = session().UseName;
    const auto c = PriceProtection::check(r);
    // The first message ends the attempt with the sheet unchanged. The focus moves only when the
    // refusal concerns the amount.
    if (!c.ok()) {
        messages().info(c.refusal);
        if (c.focus == Posting::Focus::Amount) paidEdit->setFocus();
        return;
    }
    // Asked before the unit of work begins.
    for (const QString& q : c.questions)
        if (!messages().question(q)) {
            paidEdit->setFocus();
            return;
        }
    // The grid is locked and the wait cursor shown just for the save. Both are undone before the
    // result is looked at, so a message appears under the normal cursor and the lines can be
    // edited again.
    DBGridEh1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto s = PriceProtection::save(db_, r, QDateTime::currentDateTime());
    QApplication::restoreOverrideCursor();
    DBGridEh1->setEnabled(true);
    // Shows the refusal if there is one, otherwise the error text. The return skips NextSheet, so
    // the entered lines remain and the save can be tried again.
    if (!s.posted) {
        messages().info(s.refusal.isEmpty() ? s.error : s.refusal);
        return;
    }
    NextSheet();
}

void registerPriceProtectionScreen()
{
    // Each opening builds a new sheet on the data module's connection, with the requester's parent
    // as its Qt owner.
    screens().registerScreen(QStringLiteral("F_Ghsjb"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_Ghsjb(DM()->ADOConnection1(), q.parent); });
}
