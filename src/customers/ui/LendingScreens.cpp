#include "LendingScreens.h"
#include "SelectKh.h"
#include "app/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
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

void setCell(QTableWidget* t, int row, int col, const QString& text, bool editable = false)
{
    auto* it = new QTableWidgetItem(text);
    if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    t->setItem(row, col, it);
}

QString cell(const QTableWidget* t, int row, int col) { return t->item(row, col) ? t->item(row, col)->text() : QString(); }

void fillHandlers(DbConnection& db, QComboBox* box)
{
    box->clear();
    const ResultSet rs = db.select(S("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0 order by Personnel_id"));
    for (int i = 0; i < rs.rowCount(); ++i) box->addItem(rs.at(i, 0).toString());
}

}  // namespace

// ---------------------------------------------------------------- TF_khhh

// Columns of both dialogs: 商品编码 商品名称 颜色 串号 单位 [单价] 数量 [总金额] 备注.
TF_khhh::TF_khhh(DbConnection& db, bool sale, QWidget* parent) : QDialog(parent), db_(db), sale_(sale)
{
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
    g->addWidget(HandlerList, 2, 1);
    g->addWidget(new QLabel(S("日期："), this), 2, 2);
    g->addWidget(DatePicker, 2, 3);
    g->addWidget(new QLabel(sale ? S("销售仓库：") : S("还入仓库："), this), 2, 4);
    g->addWidget(WarehouseList, 2, 5);
    if (sale) {
        g->addWidget(new QLabel(S("付款方式："), this), 3, 0);
        g->addWidget(SettlementList, 3, 1);
        const ResultSet rs = db_.select(S("select Settlement from Settlement"));
        for (int i = 0; i < rs.rowCount(); ++i) SettlementList->addItem(rs.at(i, 0).toString());
    } else {
        SettlementList->hide();
    }
    v->addLayout(g);
    Lines = sale ? linesGrid(this, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("单价"), S("数量"), S("总金额"), S("备注")})
                 : linesGrid(this, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("数量"), S("备注")});
    v->addWidget(Lines, 1);
    auto* hb = new QHBoxLayout;
    DeleteButton = new QPushButton(S("删除商品"), this);
    hb->addWidget(DeleteButton);
    hb->addWidget(new QLabel(S("备注："), this));
    RemarkBox = new QLineEdit(this);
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

    fillHandlers(db_, HandlerList);
    connect(DeleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveDJ(); });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] { SaveDJ(); });
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { renumber(); });
    connect(Lines, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!sale_ || (it->column() != 5 && it->column() != 6)) return;
        const int r = it->row();
        const Money z = Money::parse(cell(Lines, r, 5)) * Money::parse(cell(Lines, r, 6));
        QSignalBlocker b(Lines);
        setCell(Lines, r, 7, z.format(2));
        b.unblock();
        ReceivableLabel->setText(receivable().format(2));
        ReceivedBox->setValue(receivable());
    });
    renumber();
}

TF_khhh::~TF_khhh()
{
    if (!reserved_.isEmpty()) Lending::releaseSaleNumber(reserved_);
}

void TF_khhh::renumber()
{
    const SessionState& s = session();
    if (sale_) {
        if (!reserved_.isEmpty()) Lending::releaseSaleNumber(reserved_);
        reserved_ = Lending::reserveSaleNumber(db_, DatePicker->date(), s.UseID, s.UseName);
        NumberBox->setText(reserved_);
    } else {
        NumberBox->setText(Lending::nextReturnNumber(db_, DatePicker->date(), s.UseID, s.UseName));
    }
}

void TF_khhh::setLines(const std::vector<OpenLoanLine>& lines)
{
    lines_ = lines;
    QSignalBlocker b(Lines);
    Lines->setRowCount(int(lines.size()));
    const int q = sale_ ? 6 : 5;
    for (int r = 0; r < int(lines.size()); ++r) {
        const OpenLoanLine& l = lines[size_t(r)];
        setCell(Lines, r, 0, l.goods);
        setCell(Lines, r, 1, l.name);
        setCell(Lines, r, 2, l.colour);
        setCell(Lines, r, 3, l.serial);
        setCell(Lines, r, 4, l.unit);
        // A serial line stands for one piece: its quantity is not typed.
        setCell(Lines, r, q, l.quantity.format(2), l.serial.isEmpty());
        setCell(Lines, r, q + 1 + (sale_ ? 1 : 0), l.note, true);
        if (sale_) {
            setCell(Lines, r, 5, l.price.format(2), true);
            setCell(Lines, r, 7, (l.price * l.quantity).format(2));
        }
    }
    b.unblock();
    recalc();
    if (sale_) ReceivedBox->setValue(receivable());
}

Money TF_khhh::receivable() const
{
    Money t;
    if (!sale_) return t;
    for (int r = 0; r < Lines->rowCount(); ++r) t += Money::parse(cell(Lines, r, 7));
    return t;
}

void TF_khhh::recalc()
{
    if (!sale_) return;
    ReceivableLabel->setText(receivable().format(2));
    DebtLabel->setText((receivable() - ReceivedBox->value() - DiscountBox->value()).format(2));
}

void TF_khhh::deleteLine()
{
    const int r = Lines->currentRow();
    if (r < 0 || Lines->rowCount() == 0) return;
    if (!messages().question(S("是否要删除该商品信息?"))) return;
    Lines->removeRow(r);
    lines_.erase(lines_.begin() + r);
    recalc();
}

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
    const Lending::PostResult out = sale_ ? Lending::postSale(db_, d) : Lending::postReturn(db_, d);
    if (!out.refusal.isEmpty()) {
        messages().info(out.refusal);
        if (out.refusalLine >= 0) Lines->selectRow(out.refusalLine);
        return;
    }
    if (!out.error.isEmpty()) {
        messages().saveFailed(out.error);
        return;
    }
    if (sale_) reserved_.clear();  // posted: the service gave it back
    accept();
}

// ---------------------------------------------------------------- TF_khjh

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
    FindCustomer = new QPushButton(S("..."), sheet);
    FindCustomer->setToolTip(S("查找客户"));
    FindCustomer->setFixedWidth(28);
    TelBox = readOnlyBox(sheet);
    LinkmanBox = readOnlyBox(sheet);
    BalanceBox = readOnlyBox(sheet);
    AddressBox = readOnlyBox(sheet);
    NumberBox = readOnlyBox(sheet);
    BalanceLabel = new QLabel(S("客户欠款："), sheet);
    WarehouseList = new QComboBox(sheet);
    HandlerList = new QComboBox(sheet);
    DatePicker = new QDateEdit(QDate::currentDate(), sheet);
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(S("yyyy-MM-dd"));
    auto* cust = new QHBoxLayout;
    cust->setSpacing(0);
    cust->addWidget(CustomerBox);
    cust->addWidget(FindCustomer);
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
    g->addWidget(HandlerList, 2, 3);
    g->addWidget(new QLabel(S("日期："), sheet), 2, 4);
    g->addWidget(DatePicker, 2, 5);
    sv->addLayout(g);
    Lines = linesGrid(sheet, {S("商品编码"), S("商品名称"), S("颜色"), S("串号"), S("单位"), S("数量"), S("备注")});
    Lines->setColumnWidth(1, 200);
    Lines->setColumnWidth(3, 160);
    sv->addWidget(Lines, 1);
    auto* sb = new QHBoxLayout;
    sb->addWidget(new QLabel(S("串号(F2)："), sheet));
    SerialBox = new QLineEdit(sheet);
    sb->addWidget(SerialBox);
    DeleteButton = new QPushButton(S("删除商品"), sheet);
    sb->addWidget(DeleteButton);
    sb->addWidget(new QLabel(S("备注："), sheet));
    RemarkBox = new QLineEdit(sheet);
    sb->addWidget(RemarkBox, 1);
    sv->addLayout(sb);
    auto* bb = new QHBoxLayout;
    PrintAfterSave = new QCheckBox(S("保存后打印单据"), sheet);
    bb->addWidget(PrintAfterSave);
    bb->addStretch();
    SaveButton = new QPushButton(S("保存(F5)"), sheet);
    ExitButton = new QPushButton(S("退出(Esc)"), sheet);
    bb->addWidget(SaveButton);
    bb->addWidget(ExitButton);
    sv->addLayout(bb);
    PageControl1->addTab(sheet, S("客户借货"));

    // ---- 借货查询 / 还货查询
    auto queryPage = [this](const QString& caption, QDateEdit*& from, QDateEdit*& to, QLineEdit*& text, QPushButton*& query,
                            DataGrid*& grid) {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        from = new QDateEdit(QDate::currentDate(), page);
        to = new QDateEdit(QDate::currentDate(), page);
        for (QDateEdit* d : {from, to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(S("yyyy-MM-dd"));
        }
        text = new QLineEdit(page);
        query = new QPushButton(S("查询"), page);
        h->addWidget(new QLabel(S("日期："), page));
        h->addWidget(from);
        h->addWidget(new QLabel(S("至"), page));
        h->addWidget(to);
        h->addWidget(new QLabel(S("客户名称或电话："), page));
        h->addWidget(text);
        h->addWidget(query);
        h->addStretch();
        v->addLayout(h);
        grid = new DataGrid(page);
        v->addWidget(grid, 1);
        PageControl1->addTab(page, caption);
        return v;
    };
    QVBoxLayout* lv = queryPage(S("借货查询"), LoanFrom, LoanTo, LoanText, LoanQuery, LoanGrid);
    auto* lb = new QHBoxLayout;
    ModeList = new QComboBox(this);
    ModeList->addItems({S("选中的商品"), S("该单据的商品"), S("该客户的商品")});
    ReturnButton = new QPushButton(S("客户还货"), this);
    SaleButton = new QPushButton(S("借转销售"), this);
    lb->addWidget(ModeList);
    lb->addWidget(ReturnButton);
    lb->addWidget(SaleButton);
    lb->addWidget(new QLabel(S("借货查询中只显示已经借出的商品，已经还货\r\n或销售的商品请在还货查询或销售查询中查找。"), this));
    lb->addStretch();
    lv->addLayout(lb);
    queryPage(S("还货查询"), ReturnFrom, ReturnTo, ReturnText, ReturnQuery, ReturnGrid);

    using C = GridColumn;
    std::vector<C> loanCols = {C::of("id", "单据号", 150), C::of("Date_Time", "日期", 140), C::of("DW_Name", "客户名称", 110),
                               C::of("W_Name", "仓库名称", 80), C::of("P_ID", "商品编码", 80), C::of("P_Name", "商品名称", 150),
                               C::of("P_Unit", "单位", 45), C::of("sl", "借出数量", 70, "0.00"), C::of("zje", "总金额", 80, "0.00"),
                               C::of("Personnel_Name", "经办人", 70), C::of("CH", "串号", 130), C::of("YS", "颜色", 50),
                               C::of("Pz", "配置", 80), C::of("bz", "备注", 80)};
    loanCols[1].footer = C::Footer::Count;
    loanCols[7].footer = C::Footer::Sum;
    loanCols[8].footer = C::Footer::Sum;
    // The amounts only with the right to see them.
    if (!Rights::held(Rights::Sale, 35)) loanCols.erase(loanCols.begin() + 8);
    LoanGrid->setColumns(loanCols);
    std::vector<C> retCols = {C::of("id", "单据号", 150), C::of("Date_Time", "日期", 140), C::of("DW_Name", "客户名称", 110),
                              C::of("W_Name", "仓库名称", 80), C::of("P_ID", "商品编码", 80), C::of("P_Name", "商品名称", 150),
                              C::of("P_Unit", "单位", 45), C::of("sl", "还入数量", 70, "0.00"), C::of("Personnel_Name", "经办人", 70),
                              C::of("CH", "串号", 130), C::of("YS", "颜色", 50), C::of("Pz", "配置", 80), C::of("bz", "备注", 80)};
    retCols[1].footer = C::Footer::Count;
    retCols[7].footer = C::Footer::Sum;
    ReturnGrid->setColumns(retCols);

    const SessionState& s = session();
    WarehouseList->addItems(s.UseWareList);
    fillHandlers(db_, HandlerList);

    connect(FindCustomer, &QPushButton::clicked, this, [this] { chooseCustomer(); });
    connect(CustomerBox, &QLineEdit::returnPressed, this, [this] { chooseCustomer(); });
    connect(SerialBox, &QLineEdit::returnPressed, this, [this] { scanSerial(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { close(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), sheet), &QShortcut::activated, this, [this] { saveClick(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F2), sheet), &QShortcut::activated, this, [this] { SerialBox->setFocus(); });
    connect(DatePicker, &QDateEdit::dateChanged, this, [this] { NumberBox->setText(Getjhid()); });
    connect(LoanQuery, &QPushButton::clicked, this, [this] { queryLoans(); });
    connect(LoanText, &QLineEdit::returnPressed, this, [this] { queryLoans(); });
    connect(ReturnQuery, &QPushButton::clicked, this, [this] { queryReturns(); });
    connect(ReturnText, &QLineEdit::returnPressed, this, [this] { queryReturns(); });
    connect(ReturnButton, &QPushButton::clicked, this, [this] { Open_khhh(ModeList->currentIndex()); });
    connect(SaleButton, &QPushButton::clicked, this, [this] { Open_khjzxs(ModeList->currentIndex()); });
    NextSheet();
}

QString TF_khjh::Getjhid()
{
    const SessionState& s = session();
    return Lending::nextLoanNumber(db_, DatePicker->date(), s.UseID, s.UseName);
}

void TF_khjh::SelectKH(const QString& id)
{
    const ResultSet rs = id.isEmpty()
                             ? db_.select(S("select C_ID, C_Name, C_Linkman, C_Address, C_Tel, C_Personnel_Name, C_Money from CustomerBasic where mr <> 0"))
                             : db_.select(S("select C_ID, C_Name, C_Linkman, C_Address, C_Tel, C_Personnel_Name, C_Money from CustomerBasic where C_ID = :v0"), {id});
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
    const QString handler = rs.at(0, 5).toString();
    if (!handler.isEmpty()) HandlerList->setCurrentIndex(HandlerList->findText(handler));
    const Money bal = rs.at(0, 6).toMoney();
    BalanceLabel->setText(bal >= Money() ? S("客户欠款：") : S("客户预付："));
    BalanceBox->setText((bal >= Money() ? bal : Money() - bal).format(2));
}

void TF_khjh::chooseCustomer()
{
    TF_SelectKh picker(db_, this);
    picker.AdvEdit1->setText(CustomerBox->text());
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted) return;
    SelectKH(picker.chosenValue(S("C_ID")).toString());
    WarehouseList->setFocus();
}

void TF_khjh::NextSheet()
{
    DatePicker->setDate(QDate::currentDate());
    NumberBox->setText(Getjhid());
    SerialBox->clear();
    RemarkBox->clear();
    Lines->setRowCount(0);
    SelectKH(QString());
}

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
    const ResultSet rs = db_.select(
        S("select s.P_ID, b.P_Name, b.P_Unit, s.bz, s.ch, s.ys, s.pz from StockChange s join PartBasic b on b.P_ID = s.P_ID"
          " where s.ch like :v0 and s.T_SL > 0 and s.Zt in (1,2,5,8,10,12,16) and s.W_Name = :v1 order by s.Auto_ID"),
        {QString(S("%") + typed + S("%")), WarehouseList->currentText()});
    if (rs.rowCount() == 0) {
        messages().info(S("串号不存在，请重新输入！"));
        SerialBox->clear();
        SerialBox->setFocus();
        return;
    }
    for (int i = 0; i < rs.rowCount(); ++i) {
        const QString ch = rs.at(i, 4).toString();
        bool onSheet = false;
        for (int r = 0; r < Lines->rowCount() && !ch.isEmpty(); ++r)
            if (cell(Lines, r, 3) == ch) onSheet = true;
        if (onSheet) continue;
        const int r = Lines->rowCount();
        Lines->insertRow(r);
        setCell(Lines, r, 0, rs.at(i, 0).toString());
        setCell(Lines, r, 1, rs.at(i, 1).toString());
        setCell(Lines, r, 2, rs.at(i, 5).toString());
        setCell(Lines, r, 3, ch);
        setCell(Lines, r, 4, rs.at(i, 2).toString());
        setCell(Lines, r, 5, Money(1).format(2), ch.isEmpty());
        setCell(Lines, r, 6, rs.at(i, 3).toString(), true);
        Lines->item(r, 0)->setData(Qt::UserRole, rs.at(i, 6).toString());  // configuration
    }
    SerialBox->setFocus();
    SerialBox->selectAll();
}

void TF_khjh::deleteLine()
{
    const int r = Lines->currentRow();
    if (r < 0 || Lines->rowCount() == 0) return;
    if (messages().question(S("是否要删除该商品信息?"))) Lines->removeRow(r);
}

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
        l.quantity = Money::parse(cell(Lines, r, 5));
        l.note = cell(Lines, r, 6);
        l.config = Lines->item(r, 0)->data(Qt::UserRole).toString();
        loan.lines.push_back(l);
    }
    Lending::LoanSettings settings;
    settings.Fkc = s.SysParameter.Fkc;
    settings.CK_TS = s.SysParameter.CK_TS;
    // Ask before the unit of work, never inside it.
    const Lending::LoanPreparation prep = Lending::prepareLoan(db_, loan, settings);
    if (!prep.ok()) {
        messages().info(prep.refusal);
        if (prep.refusalLine >= 0) Lines->selectRow(prep.refusalLine);
        return;
    }
    bool confirmed = false;
    if (!prep.question.isEmpty()) {
        if (!messages().question(prep.question)) return;
        confirmed = true;
    }
    const Lending::PostResult out = Lending::postLoan(db_, loan, settings, confirmed);
    if (!out.refusal.isEmpty()) {
        messages().info(out.refusal);
        return;
    }
    if (!out.error.isEmpty()) {
        messages().saveFailed(out.error);
        return;
    }
    NextSheet();
}

namespace {

QString openLoanSelect()
{
    return S("select s.Auto_ID, s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, mvalue(abs(s.Sl)) as sl,"
             " mmul(s.Dj, abs(s.Sl)) as zje, s.Personnel_Name, s.ch as CH, s.ys as YS, s.pz as Pz, s.bz, s.InvoiceNO,"
             " c.C_Linkman, c.C_Tel, c.C_Address, b.P_RetailPrice"
             " from StockChange s join PartBasic b on b.P_ID = s.P_ID left join CustomerBasic c on c.C_ID = s.DW_ID"
             " where s.Zt = 15 and s.Sl <> 0 and s.T_SL <> 0");
}

QString textFilter()
{
    return S(" and (s.DW_ID like :v2 or s.DW_Name like :v2 or c.C_Tel like :v2 or c.C_NameShort like :v2 or s.ch like :v2)");
}

}  // namespace

void TF_khjh::queryLoans()
{
    QString sql = openLoanSelect() + S(" and substr(s.Date_Time,1,10) between :v0 and :v1");
    Params p{LoanFrom->date().toString(S("yyyy-MM-dd")), LoanTo->date().toString(S("yyyy-MM-dd"))};
    const QString t = LoanText->text().trimmed();
    if (!t.isEmpty()) {
        sql += textFilter();
        p.push_back(S("%") + t + S("%"));
    }
    loans_ = db_.select(sql + S(" order by s.Auto_ID desc"), p);
    LoanGrid->setResultSet(loans_);
}

void TF_khjh::queryReturns()
{
    QString sql = S("select s.Auto_ID, s.id, s.Date_Time, s.DW_ID, s.DW_Name, s.W_Name, s.P_ID, b.P_Name, b.P_Unit, s.Sl as sl,"
                    " s.Personnel_Name, s.ch as CH, s.ys as YS, s.pz as Pz, s.bz"
                    " from StockChange s join PartBasic b on b.P_ID = s.P_ID left join CustomerBasic c on c.C_ID = s.DW_ID"
                    " where s.Zt = 16 and s.Sl <> 0 and substr(s.Date_Time,1,10) between :v0 and :v1");
    Params p{ReturnFrom->date().toString(S("yyyy-MM-dd")), ReturnTo->date().toString(S("yyyy-MM-dd"))};
    const QString t = ReturnText->text().trimmed();
    if (!t.isEmpty()) {
        sql += textFilter();
        p.push_back(S("%") + t + S("%"));
    }
    ReturnGrid->setResultSet(db_.select(sql + S(" order by s.Auto_ID desc"), p));
}

void TF_khjh::Open_khhh(int mode) { openLent(false, mode); }
void TF_khjh::Open_khjzxs(int mode) { openLent(true, mode); }

void TF_khjh::openLent(bool sale, int mode)
{
    const int row = LoanGrid->currentRow();
    if (loans_.rowCount() == 0 || row < 0) return;
    const auto cur = [this](const char* f) { return LoanGrid->currentValue(S(f)); };
    std::vector<OpenLoanLine> lines;
    const QString id = cur("id").toString();
    const QString customer = cur("DW_ID").toString();
    const QString ware = cur("W_Name").toString();
    // Every open line of the loan or the customer, not only the listed period.
    const ResultSet all = db_.select(openLoanSelect() + S(" and s.DW_ID = :v0 and s.W_Name = :v1 order by s.Auto_ID"), {customer, ware});
    for (int i = 0; i < all.rowCount(); ++i) {
        if (mode == 0 && all.at(i, "Auto_ID").toInt() != cur("Auto_ID").toInt()) continue;
        if (mode == 1 && all.at(i, "id").toString() != id) continue;
        OpenLoanLine l;
        l.loanRow = all.at(i, "Auto_ID").toInt();
        l.goods = all.at(i, "P_ID").toString();
        l.name = all.at(i, "P_Name").toString();
        l.unit = all.at(i, "P_Unit").toString();
        l.colour = all.at(i, "YS").toString();
        l.serial = all.at(i, "CH").toString().trimmed();
        l.config = all.at(i, "Pz").toString();
        l.note = all.at(i, "bz").toString();
        l.quantity = all.at(i, "sl").toMoney();
        l.price = all.at(i, "P_RetailPrice").toMoney();
        lines.push_back(l);
    }
    TF_khhh dlg(db_, sale, this);
    dlg.KhID = customer;
    dlg.NameBox->setText(cur("DW_Name").toString());
    dlg.TelBox->setText(cur("C_Tel").toString());
    dlg.LinkmanBox->setText(cur("C_Linkman").toString());
    dlg.AddressBox->setText(cur("C_Address").toString());
    // A warehouse outside the operator's leaves the dialog without one.
    if (session().UseWareList.contains(ware)) dlg.WarehouseList->addItem(ware);
    dlg.HandlerList->setCurrentIndex(dlg.HandlerList->findText(cur("Personnel_Name").toString()));
    dlg.setLines(lines);
    if (dlg.exec() == QDialog::Accepted) queryLoans();
}

void registerLendingScreens()
{
    screens().registerScreen(S("F_khjh"), [](const OpenRequest& q) -> QWidget* { return new TF_khjh(DM()->ADOConnection1(), q.parent); });
}
