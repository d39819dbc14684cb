#include "PriceProtectionScreen.h"

#include "app/ui/ScreenRegistry.h"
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

}  // namespace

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
    deleteLine = makeButton(entry, "SpeedButton3", QStringLiteral("删除商品"));
    head->addWidget(new QLabel(QStringLiteral("串号(F2)："), entry), 1, 0);
    head->addWidget(serialBox, 1, 1);
    head->addWidget(deleteLine, 1, 2);
    el->addLayout(head);
    auto dj1 = col("dj1", "调整后进价", 90, "0.00");
    dj1.readOnly = false;
    auto bz = col("bz", "备注", 160);
    bz.readOnly = false;
    auto name = col("spmc", "商品名称", 140, "", GridColumn::Footer::Count);
    DBGridEh1 = new DataGrid(entry);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({col("spid", "商品编码", 90), name, col("ys", "颜色", 60), col("ch", "串号", 140), col("dj", "原始进价", 90, "0.00"),
                           dj1, col("ce", "进价差额", 90, "0.00", GridColumn::Footer::Sum), bz});
    DBGridEh1->model()->setKeyField(QStringLiteral("ch"));
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        for (auto& x : lines_)
            if (Value(x.serial) == e.autoId) {
                if (e.field == QLatin1String("dj1")) x.dj1 = e.value.toMoney();
                else if (e.field == QLatin1String("bz")) x.remark = e.text;
                else return false;
                showLines();
                return true;
            }
        return false;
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
    const ResultSet acc = db.select(QStringLiteral("select Settlement from Settlement order by Settlement"));
    for (int i = 0; i < acc.rowCount(); ++i) AdvComboBox_fkfs->addItem(acc.at(i, 0).toString());
    AdvComboBox_fkfs->setCurrentIndex(-1);
    AdvComboBox_fkfs->setEnabled(false);
    AdvComboBox_jbr = new QComboBox(entry);
    AdvComboBox_jbr->setObjectName(QStringLiteral("AdvComboBox_jbr"));
    const ResultSet st = db.select(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0) = 0"));
    for (int i = 0; i < st.rowCount(); ++i) AdvComboBox_jbr->addItem(st.at(i, 0).toString());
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
    records->setQuery([this] {
        const auto f = records->filter();
        recordGrid->setResultSet(PriceProtection::records(db_, f.from, f.to, f.supplier, f.text));
        recordLines->setResultSet(ResultSet());
    });
    connect(recordGrid->view(), &QAbstractItemView::clicked, this, [this] {
        if (recordGrid->rowCount() == 0) return;
        recordLines->setResultSet(PriceProtection::recordLines(db_, recordGrid->currentValue(QStringLiteral("djid")).toString()));
    });
    connect(records->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    tabs->addTab(records, QStringLiteral("价保记录查询"));

    connect(cashRadio, &QRadioButton::toggled, AdvComboBox_fkfs, &QWidget::setEnabled);
    connect(serialBox, &QLineEdit::returnPressed, this, &TF_Ghsjb::addSerial);
    connect(saveButton, &QPushButton::clicked, this, &TF_Ghsjb::save);
    connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(deleteLine, &QPushButton::clicked, this, [this] {
        const int r = DBGridEh1->currentRow();
        if (r < 0 || r >= int(lines_.size())) return;
        if (!messages().question(QStringLiteral("是否要删除该商品信息?"))) return;
        const QString ch = DBGridEh1->currentValue(QStringLiteral("ch")).toString();
        lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const auto& x) { return x.serial == ch; }), lines_.end());
        showLines();
    });
    connect(findSupplier, &QPushButton::clicked, this, [this] {
        // The supplier list of the search box, as a picker.
        QDialog dlg(this);
        dlg.setObjectName(QStringLiteral("F_Ghsjb_Provide"));
        dlg.setWindowTitle(QStringLiteral("查找供货商"));
        auto* dl = new QVBoxLayout(&dlg);
        auto* grid = new DataGrid(&dlg);
        grid->setColumns({col("Provide_id", "供货商编号", 90), col("Provide_Name", "供货商名称", 160), col("Provide_Linkman", "联系人", 80),
                          col("Provide_Tel", "联系电话", 100)});
        grid->setResultSet(SupplierAccounts::suppliersMatching(db_, QString()));
        dl->addWidget(grid);
        connect(grid, &DataGrid::rowDoubleClicked, &dlg, &QDialog::accept);
        if (dlg.exec() == QDialog::Accepted && grid->rowCount() > 0)
            Open_Ghsxx(grid->currentValue(QStringLiteral("Provide_id")).toString());
    });
    makeShortcut(this, Qt::Key_F2, [this] { serialBox->setFocus(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    // Remembered per machine, written as they change.
    {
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
    NextSheet();
    resize(980, 600);
}

void TF_Ghsjb::Open_Ghsxx(const QString& providerId)
{
    const ResultSet r = providerId.isEmpty()
                            ? db_.select(QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel from ProvideBasic where mr = 1"))
                            : db_.select(QStringLiteral("select Provide_id, Provide_Name, Provide_Linkman, Provide_Tel from ProvideBasic"
                                                        " where Provide_id = :v0"),
                                         {providerId});
    providerId_ = r.isEmpty() ? QString() : r.at(0, 0).toString();
    supplierName->setText(r.isEmpty() ? QString() : r.at(0, 1).toString());
    linkman->setText(r.isEmpty() ? QString() : r.at(0, 2).toString());
    phone->setText(r.isEmpty() ? QString() : r.at(0, 3).toString());
}

void TF_Ghsjb::NextSheet()
{
    Open_Ghsxx(QString());
    lines_.clear();
    remark->clear();
    serialBox->clear();
    showLines();
}

void TF_Ghsjb::showLines()
{
    std::vector<Column> cols;
    for (const char* n : {"spid", "spmc", "ys", "ch", "dj", "dj1", "ce", "bz"}) {
        Column c;
        c.name = QString::fromLatin1(n);
        const QByteArray b(n);
        c.declType = (b == "dj" || b == "dj1" || b == "ce") ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
        cols.push_back(c);
    }
    ResultSet rs(cols);
    for (const auto& x : lines_) rs.addRow({x.goods, x.goodsName, x.colour, x.serial, x.dj, x.dj1, x.difference(), x.remark});
    DBGridEh1->setResultSet(std::move(rs));
    const Money due = PriceProtection::payable(lines_);
    payableLabel->setText(due.format(2));
    paidEdit->setValue(due);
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
    for (const auto& x : lines_)
        if (x.serial == ch) {
            messages().info(QStringLiteral("该串号已经存在，请重新输入！"));
            return;
        }
    const auto l = PriceProtection::eligibleSerial(db_, providerId_, ch);
    if (!l) {
        messages().info(QStringLiteral("要查询的串号不存在，请确认供货商和串号是否正确！"));
        return;
    }
    lines_.push_back(*l);
    showLines();
    serialBox->clear();
    serialBox->setFocus();
}

void TF_Ghsjb::save()
{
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
    if (!c.error.isEmpty()) {
        messages().info(c.error);
        if (c.error == QStringLiteral("实付金额不能大于应付金额！")) paidEdit->setFocus();
        return;
    }
    // Asked before the unit of work begins.
    if (!c.question.isEmpty() && !messages().question(c.question)) {
        paidEdit->setFocus();
        return;
    }
    DBGridEh1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto s = PriceProtection::save(db_, r, QDateTime::currentDateTime());
    QApplication::restoreOverrideCursor();
    DBGridEh1->setEnabled(true);
    if (!s.saved) {
        messages().info(s.error);
        return;
    }
    NextSheet();
}

void registerPriceProtectionScreen()
{
    screens().registerScreen(QStringLiteral("F_Ghsjb"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_Ghsjb(DM()->ADOConnection1(), q.parent); });
}
