/*
 * Shows what is owed to suppliers and takes payments against it. TF_FK is the account window: a
 * query fills the grid of the current tab, and the detail grids follow the selected row. Its pay()
 * opens TF_FK_FKD, which spreads an amount and a discount over the supplier's open receipts and
 * posts the result; an accepted dialog makes the window query again. In that dialog alloc_ holds
 * the state and the grid is only a picture of it, rebuilt by showList() after each change.
 * TF_FK_Procedure lists the payments made on one document. The document kinds 1, 2 and 3 run
 * through the ledger, its menu and showSupplierDocument().
 */
#include "SupplierAccountScreens.h"

#include "money/Accounts.h"
#include "session/Operators.h"
#include "SupplierScreens.h"
#include "reports/ui/DocumentPrints.h"
#include "kit/ui/ScreenRegistry.h"
#include "core/Convert.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "session/DataModule.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportScreens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFormLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SupplierPayment;

namespace {

// Base of the column helpers below: without further arguments a column has no number format and no
// footer.
GridColumn col(const char* field, const char* title, int width, const char* format = "", GridColumn::Footer f = GridColumn::Footer::None)
{
    GridColumn g = GridColumn::of(field, title, width, format);
    g.footer = f;
    return g;
}
// Two decimals and a footer sum, so it suits only fields whose total makes sense; the unit price
// "dj" is therefore built with col() instead.
GridColumn money(const char* field, const char* title, int width = 80) { return col(field, title, width, "0.00", GridColumn::Footer::Sum); }
// Puts the caption of the record count into its footer. second() supplies the number itself, so
// the two belong side by side for the footer to read as one phrase.
GridColumn first(const char* field, const char* title, int width)
{
    GridColumn g = col(field, title, width);
    g.footer = GridColumn::Footer::Text;
    g.footerText = QStringLiteral("记录数：");
    return g;
}
GridColumn second(const char* field, const char* title, int width) { return col(field, title, width, "", GridColumn::Footer::Count); }

// Shared by the ledger and the supplier's documents under the summary, so a change here alters
// both grids, and both queries have to deliver these fields.
std::vector<GridColumn> docColumns()
{
    return {first("id", "单据号", 130), second("Date_Time", "日期", 130), col("Sm", "单据说明", 200), col("Personnel_Name", "经办人", 60),
            money("YF_je", "应付金额"), money("SF_je", "实付金额"), money("YH_je", "优惠金额"), money("yfk_je", "预付款扣除"),
            money("qk", "欠款金额"), money("yf", "我方预付"), col("BZ", "备注", 120)};
}

// Two columns stay in place while the rest scroll. In the document grids these are the number and
// the date, in the payment dialog the tick and the number, so a column put in front changes what
// is frozen.
DataGrid* grid(QWidget* parent, const char* name, std::vector<GridColumn> cols)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumns(std::move(cols));
    g->setFrozenColumns(2);
    return g;
}

QString twoDecimals(Money m) { return m.format(2); }

}  // namespace

// ---------------------------------------------------------------------------

TF_FK_FKD::TF_FK_FKD(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The constructor loads no supplier. The amounts and the receipt list stay blank until
    // setProvider() runs, either from TF_FK::pay() or through chooseSupplier().
    setObjectName(QStringLiteral("F_FK_FKD"));
    setWindowTitle(QStringLiteral("付款单"));
    auto* l = new QVBoxLayout(this);
    auto* head = new QGroupBox(QStringLiteral("供货商信息"), this);
    auto* hf = new QGridLayout(head);
    AdvEdit1 = makeEdit(head, "AdvEdit1");
    AdvEdit1->setReadOnly(true);
    AdvEdit2 = makeEdit(head, "AdvEdit2");
    AdvEdit2->setReadOnly(true);
    AdvEdit3 = makeEdit(head, "AdvEdit3");
    AdvEdit3->setReadOnly(true);
    yfLabel = new QLabel(head);
    sfLabel = new QLabel(head);
    yhLabel = new QLabel(head);
    // Kept as a member, unlike the other captions, because setProvider() rewords it when the
    // balance is in our favour.
    qkCaption = new QLabel(QStringLiteral("我方欠款："), head);
    qkLabel = new QLabel(head);
    yfkLabel = new QLabel(head);
    SpeedButton1 = makeButton(head, "SpeedButton1", QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("查找供货商"));
    SpeedButton1->setFixedWidth(28);
    // The name box is read-only, so eventFilter() gives its double click and keys another use:
    // opening the supplier search.
    AdvEdit1->installEventFilter(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    nameRow->addWidget(AdvEdit1, 1);
    nameRow->addWidget(SpeedButton1);
    hf->addWidget(new QLabel(QStringLiteral("供货商名称："), head), 0, 0);
    hf->addLayout(nameRow, 0, 1);
    hf->addWidget(new QLabel(QStringLiteral("联系电话："), head), 0, 2);
    hf->addWidget(AdvEdit2, 0, 3);
    hf->addWidget(new QLabel(QStringLiteral("联系人："), head), 0, 4);
    hf->addWidget(AdvEdit3, 0, 5);
    hf->addWidget(new QLabel(QStringLiteral("应付金额："), head), 1, 0);
    hf->addWidget(yfLabel, 1, 1);
    hf->addWidget(new QLabel(QStringLiteral("实付金额："), head), 1, 2);
    hf->addWidget(sfLabel, 1, 3);
    hf->addWidget(new QLabel(QStringLiteral("优惠金额："), head), 1, 4);
    hf->addWidget(yhLabel, 1, 5);
    hf->addWidget(qkCaption, 2, 0);
    hf->addWidget(qkLabel, 2, 1);
    hf->addWidget(new QLabel(QStringLiteral("预付款扣除："), head), 2, 2);
    hf->addWidget(yfkLabel, 2, 3);
    l->addWidget(head);

    auto* body = new QGroupBox(QStringLiteral("付款单内容"), this);
    auto* bl = new QVBoxLayout(body);
    bl->addWidget(new QLabel(QStringLiteral("对该供货商有欠款的单据"), body));
    // The tick is the one column opened for editing here; the amounts change only through alloc_.
    auto tick = col("fk_zt", "状态", 40);
    tick.editor = GridColumn::Editor::Check;
    tick.readOnly = false;
    DBGridEh1 = grid(body, "DBGridEh1",
                     {tick, first("id", "单据号", 130), second("Date_Time", "日期", 130), money("YF_je", "应付金额"), money("T_SF_je", "实付金额"),
                      money("T_YH_je", "优惠金额"), money("yfk_je", "预付款扣除"), money("T_QK_je", "欠款金额"),
                      col("Settlement", "结算方式", 70), col("BZ", "备注", 100)});
    // The commit handler below gets this key as e.autoId and finds the receipt by it.
    DBGridEh1->model()->setKeyField(QStringLiteral("id"));
    // A tick goes into alloc_ and not to the database; nothing is stored before save(). Edits of
    // another field, or a key that matches no receipt, return false and change nothing.
    DBGridEh1->setCommitHandler([this](const GridEdit& e) {
        if (e.field.compare(QStringLiteral("fk_zt"), Qt::CaseInsensitive) != 0) return false;
        for (size_t i = 0; i < alloc_.receipts().size(); ++i)
            if (Value(alloc_.receipts()[i].id) == e.autoId) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                alloc_.tick(int(i), e.value.toBool());
                QApplication::restoreOverrideCursor();
                // The list is rebuilt with new rows, so the index is handed on to select the same
                // line again: a tick on the receipt at index 2 calls alloc_.tick(2, ...) and then
                // makes row 2 current.
                showList(int(i));
                return true;
            }
        return false;
    });
    bl->addWidget(DBGridEh1, 1);
    auto* counts = new QHBoxLayout;
    countLabel = new QLabel(QStringLiteral("共选择了0个单据"), body);
    totalLabel = new QLabel(QStringLiteral("需要还款的金额合计：0.00元"), body);
    CheckBox2 = makeCheck(body, "CheckBox2", QStringLiteral("选择全部欠款单据"));
    counts->addWidget(countLabel);
    counts->addWidget(totalLabel);
    counts->addStretch();
    counts->addWidget(CheckBox2);
    bl->addLayout(counts);
    auto* form = new QGridLayout;
    AdvEdit4 = new MoneyEdit(body);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    AdvEdit5 = new MoneyEdit(body);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    AdvComboBox3 = new QComboBox(body);
    AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox3"));
    AdvComboBox3->addItems(Accounts::names(db, true));
    AdvComboBox2 = new QComboBox(body);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvComboBox2->addItems(Operators::activeClerks(db));
    // A combo box selects its first item when an empty one is filled. Setting -1 undoes that, so
    // neither an account nor a handler is preset unless a remembered one is restored below.
    AdvComboBox3->setCurrentIndex(-1);
    AdvComboBox2->setCurrentIndex(-1);
    AdvEdit6 = makeEdit(body, "AdvEdit6");
    AdvEdit6->setMaxLength(200);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), body);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addWidget(new QLabel(QStringLiteral("付款金额："), body), 0, 0);
    form->addWidget(AdvEdit4, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("付款方式："), body), 0, 2);
    form->addWidget(AdvComboBox3, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("经办人："), body), 0, 4);
    form->addWidget(AdvComboBox2, 0, 5);
    form->addWidget(new QLabel(QStringLiteral("优惠金额："), body), 1, 0);
    form->addWidget(AdvEdit5, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("附加内容："), body), 1, 2);
    form->addWidget(AdvEdit6, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("付款日期："), body), 1, 4);
    form->addWidget(DateTimePicker1, 1, 5);
    bl->addLayout(form);
    l->addWidget(body, 1);
    auto* buttons = new QHBoxLayout;
    CheckBox1 = makeCheck(this, "CheckBox1", QStringLiteral("保存后打印付款单"));
    Button3 = makeButton(this, "Button3", QStringLiteral("设计付款单"));
    Button1 = makeButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = makeButton(this, "Button2", QStringLiteral("取消(Esc)"));
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    l->addLayout(buttons);
    resize(820, 560);

    // editingFinished comes when the field is left or Enter is pressed, not with each key, so a
    // half-typed amount is not spread over the receipts.
    connect(AdvEdit4, &QLineEdit::editingFinished, this, [this] {
        alloc_.setPayment(AdvEdit4->value());
        showList();
    });
    connect(AdvEdit5, &QLineEdit::editingFinished, this, [this] {
        alloc_.setDiscount(AdvEdit5->value());
        showList();
    });
    // Uses clicked and not toggled: setProvider() unticks the box in code, which must not run
    // tickAll() on the receipts just loaded.
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        alloc_.tickAll(on);
        showList();
    });
    connect(Button1, &QPushButton::clicked, this, &TF_FK_FKD::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TF_FK_FKD::designVoucher);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_FK_FKD::chooseSupplier);
    new EnterChain({AdvEdit4, AdvComboBox3, AdvComboBox2, AdvEdit5, AdvEdit6, Button1}, Button1, this);
    // F5 here only moves the focus to the save button. Leaving an amount field this way lets its
    // editingFinished handler run, so the operator sees the new spreading in the list.
    makeShortcut(this, Qt::Key_F5, [this] { Button1->setFocus(); });

    // Remembered per machine, written as they change.
    {
        // Restoring comes before the connections below are made, so that reading the settings does
        // not write them straight back.
        const IniFile ini = IniFile::sysSetup();
        CheckBox1->setChecked(ini.ReadBool(QStringLiteral("F_FK_FKD"), QStringLiteral("CheckBox1"), true));
        // A remembered name that is no longer in the list gives -1 from findText() and leaves the
        // box blank.
        for (QComboBox* box : {AdvComboBox2, AdvComboBox3})
            box->setCurrentIndex(box->findText(ini.ReadString(QStringLiteral("F_FK_FKD"), box->objectName())));
    }
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        ini.WriteBool(QStringLiteral("F_FK_FKD"), QStringLiteral("CheckBox1"), on);
        ini.save();
    });
    // The object names serve as setting keys, here and when reading above; renaming a box loses
    // its remembered choice.
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3})
        connect(box, &QComboBox::currentTextChanged, this, [box](const QString& t) {
            IniFile ini = IniFile::sysSetup();
            ini.WriteString(QStringLiteral("F_FK_FKD"), box->objectName(), t);
            ini.save();
        });
}

// Starts the payment afresh for one supplier. Ticks, payment and discount entered for an earlier
// supplier are dropped, since alloc_ is replaced as a whole.
void TF_FK_FKD::setProvider(const QString& providerId)
{
    providerId_ = providerId;
    const ResultSet p = db_.select(QStringLiteral("select Provide_Name, Provide_Tel, Provide_Linkman from ProvideBasic where Provide_id = :v0"),
                                   {providerId});
    if (!p.isEmpty()) {
        AdvEdit1->setText(p.at(0, 0).toString());
        AdvEdit2->setText(p.at(0, 1).toString());
        AdvEdit3->setText(p.at(0, 2).toString());
    }
    const SupplierAccounts::Totals t = SupplierAccounts::totals(db_, providerId);
    yfLabel->setText(twoDecimals(t.yf));
    sfLabel->setText(twoDecimals(t.sf));
    yhLabel->setText(twoDecimals(t.yh));
    yfkLabel->setText(twoDecimals(t.yfk));
    const Money q = t.owed();
    // The label never shows a minus sign; the caption carries the direction. An owed() of -120.00
    // reads "我方预付：" with 120.00, while zero still counts as a debt of 0.00.
    qkCaption->setText(q >= Money() ? QStringLiteral("我方欠款：") : QStringLiteral("我方预付："));
    qkLabel->setText(twoDecimals(q >= Money() ? q : -q));
    alloc_ = PaymentAllocation(openReceipts(db_, providerId));
    // Both amounts and the select-all box are reset together with alloc_, otherwise the form would
    // show figures that the new allocation does not hold.
    AdvEdit4->setValue(Money());
    AdvEdit5->setValue(Money());
    CheckBox2->setChecked(false);
    showList();
    AdvEdit4->setFocus();
}

// Cancelling the search or choosing a row without an id leaves the present supplier and his
// allocation untouched.
void TF_FK_FKD::chooseSupplier()
{
    QString id;
    {
        // The inner block destroys the picker before setProvider() reloads the form.
        TF_SelectGhs picker(db_, this);
        picker.SpeedButton6Click();
        if (picker.exec() != QDialog::Accepted) return;
        id = picker.chosenValue(QStringLiteral("Provide_ID")).toString();
    }
    if (!id.isEmpty()) setProvider(id);
}

// Handles only the supplier name box; events of other objects go on to QDialog.
bool TF_FK_FKD::eventFilter(QObject* o, QEvent* e)
{
    if (o == AdvEdit1) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            chooseSupplier();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Key_Return is the main key and Key_Enter the one on the number pad. Returning true
            // below stops the key here, so Enter cannot go on to the dialog and press a default
            // button there.
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
                chooseSupplier();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

namespace {
// The main window's report component, or one of the dialog's own.
template <typename F>
void withReportHost(QWidget* owner, F&& f)
{
    DocumentPrints* w = documentPrints();
    if (w) {
        f(w->reportHost());
        return;
    }
    // This host lives only until f returns, so f must finish its work with it and keep no
    // reference.
    ReportHost host(owner);
    f(host);
}
}  // namespace

void TF_FK_FKD::designVoucher()
{
    // The template name has to stay the same as the one setUpVoucher() loads, or the operator
    // would design a form that is not the one printed.
    withReportHost(this, [](ReportHost& host) { designTemplate(host, QStringLiteral("fkd")); });
}

// Takes its values from the form's fields and not from the stored payment; only the number comes
// from outside. It must therefore run while the dialog still holds what was posted, as save() does
// before accept().
void TF_FK_FKD::setUpVoucher(ReportHost& host, const QString& id) const
{
    host.LoadFromFile(QStringLiteral("fkd"));
    const QString typed = AdvEdit4->text().trimmed();
    QString words;
    // If the amount cannot be put into words, the words stay blank and the voucher is still
    // filled; an empty field is converted as 0.
    try {
        words = TDMConv::DXRmb(typed.isEmpty() ? QStringLiteral("0") : typed);
    } catch (const std::exception&) {
        words.clear();
    }
    // The date chosen for the payment, which need not be today, fills both date variables of the
    // voucher.
    const QString date = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The variable names are the link to the template: a name changed here has to be changed in
    // the template as well.
    host.setVariable(QStringLiteral("单号"), id);
    host.setVariable(QStringLiteral("日期"), date);
    // On a supplier payment our own company is the payer and the supplier, further down, the
    // payee.
    host.setVariable(QStringLiteral("付款单位"), session().CompanyInfo.C_Name);
    host.setVariable(QStringLiteral("附加内容"), AdvEdit6->text());
    host.setVariable(QStringLiteral("金额大写"), words);
    host.setVariable(QStringLiteral("金额小写"), QStringLiteral("￥") + twoDecimals(AdvEdit4->value()));
    host.setVariable(QStringLiteral("收款单位"), AdvEdit1->text());
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
    host.setVariable(QStringLiteral("付款日期"), date);
}

// Redraws the grid and both totals from alloc_, and has to follow each change of it. Rows keep the
// order of alloc_.receipts(), so a receipt's index is also its row; the commit handler relies on
// this for keepRow.
void TF_FK_FKD::showList(int keepRow)
{
    std::vector<Column> cols;
    for (const char* n : {"fk_zt", "id", "Date_Time", "YF_je", "T_SF_je", "T_YH_je", "yfk_je", "T_QK_je", "Settlement", "BZ"}) {
        Column c;
        c.name = QString::fromLatin1(n);
        // The type is read off the field name: "T_SF_je" and "yfk_je" contain "je" and become
        // MONEY, "fk_zt" and "id" become TEXT. A new amount field without these letters would be
        // typed as text.
        const bool m = QByteArray(n).contains("je");
        c.declType = m ? QStringLiteral("MONEY") : QStringLiteral("TEXT");
        cols.push_back(c);
    }
    ResultSet rs(cols);
    // The values of a row are matched to the columns by position, so this list and the names above
    // must keep the same order.
    for (const OpenReceipt& r : alloc_.receipts())
        rs.addRow({Value(r.ticked ? 1 : 0), Value(r.id), Value(r.dateTime), r.yf, r.tSf, r.tYh, r.yfk, r.tQk(), Value(r.settlement), Value(r.bz)});
    DBGridEh1->setResultSet(std::move(rs));
    // With the default of -1 no row is chosen here, as after a new amount, where no particular
    // line was being edited.
    if (keepRow >= 0) DBGridEh1->setCurrent(keepRow);
    countLabel->setText(QStringLiteral("共选择了%1个单据").arg(alloc_.tickedCount()));
    totalLabel->setText(QStringLiteral("需要还款的金额合计：%1元").arg(twoDecimals(alloc_.tickedTotal())));
}

// Runs in fixed steps: bring alloc_ up to date, check, ask, post, print, close. A refusal, a
// declined question or a failed posting returns with the dialog open and the entries kept, so the
// operator can correct them and try again.
void TF_FK_FKD::save()
{
    // F5 leaves an amount field: its spreading runs first (only when changed,
    // so what the operator saw spread stays as it was).
    if (AdvEdit4->value().rounded(2) != alloc_.payment()) alloc_.setPayment(AdvEdit4->value());
    // Compared at two decimals: with a discount of 5.00 already spread, 5.004 in the field rounds
    // to 5.00 and the spreading is left alone.
    if (AdvEdit5->value().rounded(2) != alloc_.discount()) alloc_.setDiscount(AdvEdit5->value());
    PaymentInput in;
    in.providerId = providerId_;
    in.settlement = AdvComboBox3->currentText();
    in.handler = AdvComboBox2->currentText();
    in.note = AdvEdit6->text();
    in.date = DateTimePicker1->date();
    // An untouched field is handed on as "0", so an empty payment or discount reaches check() as a
    // number and not as empty text.
    in.amountText = AdvEdit4->text().isEmpty() ? QStringLiteral("0") : AdvEdit4->text();
    in.discountText = AdvEdit5->text().isEmpty() ? QStringLiteral("0") : AdvEdit5->text();
    in.useName = session().UseName;
    const Posting::Preparation c = check(in, alloc_);
    if (!c.ok()) {
        messages().info(c.refusal);
        // The refusal names the field at fault and the cursor goes there. Whatever is not
        // settlement, handler or partner ends at the payment amount.
        if (c.focus == Posting::Focus::Settlement) AdvComboBox3->setFocus();
        else if (c.focus == Posting::Focus::Handler) AdvComboBox2->setFocus();
        else if (c.focus == Posting::Focus::Partner) AdvEdit1->setFocus();
        else AdvEdit4->setFocus();
        return;
    }
    // Reads the name afresh, since setUpVoucher() prints this box as the payee and the supplier
    // may have been renamed while the dialog was open.
    AdvEdit1->setText(db_.scalar(QStringLiteral("select Provide_Name from ProvideBasic where Provide_id = :v0"), {providerId_}).toString());
    // Asked before the unit of work begins.
    if (!messages().question(confirmationText(in))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The time of posting is passed separately; the date chosen by the operator travels in
    // in.date.
    const PostResult r = postPayment(db_, in, alloc_, QDateTime::currentDateTime());
    QApplication::restoreOverrideCursor();
    // Posting can still refuse after check() has passed. A refusal is shown as a plain message,
    // while an error without one is reported as a failed save.
    if (!r.refusal.isEmpty()) {
        messages().info(r.refusal);
        return;
    }
    if (!r.posted) {
        messages().saveFailed(r.error);
        return;
    }
    // Set only once the payment is posted, so a cancelled or refused dialog leaves it unchanged.
    savedId_ = r.number;
    // After the commit: the voucher goes to the printer the print dialog
    // asks for; a failed print never undoes the payment.
    if (CheckBox1->isChecked()) printAfterSave(this, [&](ReportHost& host) { setUpVoucher(host, r.number); }, true);
    // Accepted tells TF_FK::pay() that a payment was posted and the lists need a new query.
    accept();
}

// ---------------------------------------------------------------------------

TF_FK_Procedure::TF_FK_Procedure(DbConnection& db, const ResultSet& d, QWidget* parent) : QDialog(parent)
{
    // Expects the document as the first row of d. Both d and db are used only while the dialog is
    // being built, so the caller may drop the row afterwards.
    setObjectName(QStringLiteral("F_FK_Procedure"));
    setWindowTitle(QStringLiteral("付款过程"));
    auto* l = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("单据信息"), this);
    auto* f = new QGridLayout(info);
    // Pairs of caption and field name; their order here is their order on the form.
    const char* const labels[][2] = {{"供货商名称：", "Provide_Name"}, {"单据日期：", "Date_Time"}, {"单据号：", "id"},
                                     {"备注信息：", "BZ"},          {"应付金额：", "YF_je"},    {"实付金额：", "SF_je"},
                                     {"优惠金额：", "YH_je"},        {"欠款金额：", "qk"},       {"经办人：", "Personnel_Name"},
                                     {"预付款扣除：", "yfk_je"}};
    int i = 0;
    for (const auto& lv : labels) {
        // Without a row each field stays blank instead of reading past the end.
        const Value v = d.isEmpty() ? Value() : d.at(0, QString::fromLatin1(lv[1]));
        // Only values typed as money are brought to two decimals; dates, numbers and names are
        // shown as they come.
        const QString text = v.type() == Value::Type::Money ? twoDecimals(v.toMoney()) : v.toString();
        f->addWidget(new QLabel(QString::fromUtf8(lv[0]), info), i / 2, (i % 2) * 2);
        f->addWidget(new QLabel(text, info), i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    l->addWidget(info);
    auto* box = new QGroupBox(QStringLiteral("付款过程记录"), this);
    auto* bl = new QVBoxLayout(box);
    DBGridEh1 = grid(box, "DBGridEh1", {col("Fk_ID", "付款单号", 140), second("Date_Time", "付款日期", 130), money("Fk_je", "付款金额"),
                                       money("Yh_je", "优惠金额"), col("Settlement", "付款方式", 80)});
    DBGridEh1->setResultSet(SupplierAccounts::paymentHistory(db, d.isEmpty() ? QString() : d.at(0, "id").toString()));
    bl->addWidget(DBGridEh1);
    l->addWidget(box, 1);
    auto* row = new QHBoxLayout;
    auto* view = makeButton(this, "Button1", QStringLiteral("查看单据"));
    auto* quit = makeButton(this, "Button2", QStringLiteral("退出(Esc)"));
    row->addStretch();
    row->addWidget(view);
    row->addWidget(quit);
    l->addLayout(row);
    // Shared by the button and the double click. "zt" is not among the visible columns, yet the
    // payment history must deliver it, because it tells showSupplierDocument() which kind of
    // document to open.
    auto open = [this] {
        if (DBGridEh1->rowCount() == 0) return;
        showSupplierDocument(int(DBGridEh1->currentValue(QStringLiteral("zt")).toInt()), DBGridEh1->currentValue(QStringLiteral("Fk_ID")).toString());
    };
    connect(view, &QPushButton::clicked, this, open);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, open);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

// ---------------------------------------------------------------------------

TF_FK::TF_FK(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_FK"));
    setWindowTitle(QStringLiteral("付款账务"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    PurchaseReportFrame::Parts parts;
    parts.text = false;
    // The frame brings the date fields, the supplier field and the export and print buttons; this
    // window adds its own buttons, the handler filter and the tabs.
    frame = new PurchaseReportFrame(db, parts, this);
    l->addWidget(frame);
    payButton = frame->addButton("SpeedButton1", QStringLiteral("付款"));
    viewButton = frame->addButton("SpeedButton5", QStringLiteral("查看单据"));
    AdvComboBox1 = new QComboBox(this);
    // currentFilter() hands this caption on as the handler's name, just like a real one, so its
    // wording matters to the queries too.
    AdvComboBox1->addItem(QStringLiteral("所有员工"));
    AdvComboBox1->addItems(Operators::activeClerks(db));
    frame->addFilter(new QLabel(QStringLiteral("经办人："), this));
    frame->addFilter(AdvComboBox1);
    // activated reports only a choice made by the user, so filling the box in code starts no
    // query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { frame->runQuery(); });

    tabs = new QTabWidget(this);
    frame->body()->addWidget(tabs, 1);
    // 应付款统计
    auto* p1 = new QWidget(tabs);
    auto* l1 = new QVBoxLayout(p1);
    summary = grid(p1, "DBGridEh1", {first("Provide_id", "供货商编号", 90), second("Provide_Name", "供货商名称", 140), money("YF", "应付金额"),
                                     money("SF", "实付金额"), money("YH", "优惠金额"), money("yfk", "预付款扣除"), money("qk", "欠款金额"),
                                     money("t_yf", "我方预付"), money("je", "应付金额")});
    summary->setFilterRowVisible(true);
    l1->addWidget(summary, 3);
    auto* allRow = new QHBoxLayout;
    CheckBox1 = makeCheck(p1, "CheckBox1", QStringLiteral("显示所有账务"));
    allRow->addWidget(CheckBox1);
    auto* note = new QLabel(QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"
                                           "应付余额=欠款金额-我方预付+预付款扣除。"),
                            p1);
    note->setWordWrap(true);
    allRow->addWidget(note, 1);
    l1->addLayout(allRow);
    auto* box = new QGroupBox(QStringLiteral("供货商帐务明细"), p1);
    auto* bl = new QVBoxLayout(box);
    supplierCaption = new QLabel(QStringLiteral("供货商名称："), box);
    bl->addWidget(supplierCaption);
    supplierDocs = grid(box, "DBGridEh2", docColumns());
    bl->addWidget(supplierDocs);
    l1->addWidget(box, 2);
    // The order in which the tabs are added fixes their index. query(), pay(), viewDocument(),
    // drillTo and the frame's target below all count on it.
    tabs->addTab(p1, QStringLiteral("应付款统计"));
    // 应付实付款明细账
    auto* p2 = new QWidget(tabs);
    auto* l2 = new QVBoxLayout(p2);
    ledger = grid(p2, "DBGridEh3", docColumns());
    ledger->setFilterRowVisible(true);
    l2->addWidget(ledger, 3);
    auto* box2 = new QGroupBox(QStringLiteral("该单据商品明细"), p2);
    auto* bl2 = new QVBoxLayout(box2);
    documentCaption = new QLabel(QStringLiteral("单据号码："), box2);
    bl2->addWidget(documentCaption);
    goods = grid(box2, "DBGridEh4", {first("id", "单据号", 130), second("Date_Time", "日期", 130), col("W_Name", "仓库名称", 70),
                                     col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130), col("P_Unit", "单位", 40),
                                     col("dj", "进价", 70, "0.00"), col("sl", "进货数量", 60, "0", GridColumn::Footer::Sum), money("zje", "总金额"),
                                     col("ch", "串号", 110), col("ys", "颜色", 50), col("pz", "配置", 60)});
    bl2->addWidget(goods);
    l2->addWidget(box2, 2);
    tabs->addTab(p2, QStringLiteral("应付实付款明细账"));
    // 付款单明细
    payments = grid(tabs, "DBGridEh5", {first("ID", "单据号", 130), second("Date_Time", "日期", 130), col("Provide_Name", "供货商名称", 120),
                                        col("Personnel_Name", "经办人", 60), money("sf", "付款金额"), money("yh", "优惠金额"),
                                        col("Settlement", "付款方式", 80)});
    payments->setFilterRowVisible(true);
    tabs->addTab(payments, QStringLiteral("付款单明细"));
    // 应付款对账
    lines = grid(tabs, "DBGridEh6", {first("id", "单据号", 130), second("Date_Time", "日期", 130), col("DW_Name", "供货商名称", 110),
                                     col("Ztsm", "单据类型", 70), col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130),
                                     col("T_P_Unit", "单位", 40), col("ch", "串号", 110), col("dj", "进价", 70, "0.00"),
                                     col("sl", "进货数量", 60, "0", GridColumn::Footer::Sum), money("zje", "总金额"), col("ys", "颜色", 50),
                                     col("pz", "配置", 60)});
    lines->setFilterRowVisible(true);
    // Columns count from 0, so 11 and 12 are "ys" and "pz". A column inserted before them shifts
    // these numbers.
    lines->setColumnVisible(11, false);
    lines->setColumnVisible(12, false);
    tabs->addTab(lines, QStringLiteral("应付款对账"));
    for (DataGrid* g : {summary, supplierDocs, ledger, goods, payments, lines}) g->keepLayout(QStringLiteral("F_FK"));
    l->addWidget(new QLabel(QStringLiteral("  F2-付款 F3-导出 F4-打印 F5-查看单据 Esc-退出"), this));
    resize(1260, 570);

    // The window's own code starts queries through frame->runQuery(), which comes back to query()
    // by this handler.
    frame->setQuery([this] { query(); });
    // Static, so the title handler can use the array after the constructor has returned and
    // without capturing it. Its four entries follow the tab order.
    static const char* const titles[] = {"应付款统计", "应付款明细", "付款单明细", "应付款对帐表"};
    // Tells the frame which grid and title belong to the current tab. Both are looked up at each
    // call, because the tab may have changed since.
    frame->setTarget(
        [this]() -> DataGrid* {
            DataGrid* g[] = {summary, ledger, payments, lines};
            return g[tabs->currentIndex()];
        },
        [this] { return QString::fromUtf8(titles[tabs->currentIndex()]); });
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { frame->runQuery(); });
    // Moving through a master grid reloads the detail grid below it, with one query for each row
    // change.
    connect(summary, &DataGrid::currentRowChanged, this, [this](int) { refreshSupplierDocs(); });
    connect(ledger, &DataGrid::currentRowChanged, this, [this](int) { refreshGoods(); });
    connect(payButton, &QPushButton::clicked, this, &TF_FK::pay);
    connect(viewButton, &QPushButton::clicked, this, &TF_FK::viewDocument);
    // The summary is left out because its rows are suppliers and not documents; a double click
    // there drills down instead.
    for (DataGrid* g : {ledger, payments, lines}) connect(g, &DataGrid::rowDoubleClicked, this, [this](int) { viewDocument(); });
    // Narrows the window to the selected supplier. The tab has to change before runQuery(), since
    // query() fills only the current one. The name stays in the filter field afterwards, so later
    // queries are narrowed as well.
    auto drillTo = [this](int tab) {
        if (summary->rowCount() == 0) return;
        frame->AdvEditBtn2->setText(summary->currentValue(QStringLiteral("Provide_Name")).toString());
        tabs->setCurrentIndex(tab);
        frame->runQuery();
    };
    connect(summary, &DataGrid::rowDoubleClicked, this, [drillTo](int) { drillTo(1); });
    summary->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(summary, &QWidget::customContextMenuRequested, this, [this, drillTo](const QPoint& at) {
        QMenu m;
        m.addAction(QStringLiteral("查看应收账明细"), [drillTo] { drillTo(1); });
        m.addAction(QStringLiteral("查看付款单明细"), [drillTo] { drillTo(2); });
        m.exec(summary->mapToGlobal(at));
    });
    ledger->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ledger, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu m;
        QAction* history = m.addAction(QStringLiteral("付款过程"), this, &TF_FK::showHistory);
        // A payment, kind 3, has no payment history of its own. showHistory() makes the same test.
        history->setEnabled(ledger->rowCount() > 0 && ledger->currentValue(QStringLiteral("dj_zt")).toInt() != 3);
        QMenu* kinds = m.addMenu(QStringLiteral("单据过滤"));
        kinds->addAction(QStringLiteral("所有单据"));
        // The numbers are the ledger's document kinds, the same ones showSupplierDocument() uses:
        // 1 receipt, 2 return, 3 payment.
        kinds->addAction(QStringLiteral("进货单"), this, [this] { ledgerKind(1); });
        kinds->addAction(QStringLiteral("退货单"), this, [this] { ledgerKind(2); });
        kinds->addAction(QStringLiteral("付款单"), this, [this] { ledgerKind(3); });
        m.exec(ledger->mapToGlobal(at));
    });
    // These keys work only while the focus is inside this window, so other open screens can use
    // the same ones.
    makeShortcut(this, Qt::Key_F2, [this] { pay(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { viewDocument(); }, Qt::WidgetWithChildrenShortcut);
    // F3 and F4 click the frame's buttons rather than call their work directly, so a disabled
    // button also disables its key.
    makeShortcut(this, Qt::Key_F3, [this] { frame->SpeedButton10->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { frame->SpeedButton12->click(); }, Qt::WidgetWithChildrenShortcut);
}

// Reads the fields at the moment of the call and not as they were at the last query. With allTime
// set the dates are still filled in, and the flag is what tells the queries to disregard them.
SupplierAccounts::Filter TF_FK::currentFilter() const
{
    SupplierAccounts::Filter f;
    f.from = frame->DateTimePicker1->date();
    f.to = frame->DateTimePicker2->date();
    f.supplier = frame->AdvEditBtn2->text();
    f.handler = AdvComboBox1->currentText();
    f.allTime = CheckBox1->isChecked();
    return f;
}

// Loads the current tab only; the others keep the rows of their last query.
void TF_FK::query()
{
    const auto f = currentFilter();
    switch (tabs->currentIndex()) {
    case 0:
        summary->setResultSet(SupplierAccounts::summary(db_, f));
        // Called outright instead of waiting for a row change, so the details are also cleared
        // when the new result has no rows.
        refreshSupplierDocs();
        break;
    case 1:
        ledger->setResultSet(SupplierAccounts::ledger(db_, f));
        refreshGoods();
        break;
    // The braces give r a scope of its own; without them the jump to the default label would cross
    // its initialisation, which C++ does not allow.
    case 2: {
        ResultSet r = SupplierAccounts::paymentDocuments(db_, f);
        payments->setResultSet(std::move(r));
        break;
    }
    default: lines->setResultSet(SupplierAccounts::reconciliation(db_, f));
    }
}

// The kind is not remembered: the next query() loads the ledger without it.
void TF_FK::ledgerKind(int kind)
{
    ledger->setResultSet(SupplierAccounts::ledger(db_, currentFilter(), kind));
    refreshGoods();
}

void TF_FK::refreshSupplierDocs()
{
    // With no row selected, the caption and the list are emptied, so no documents of an earlier
    // supplier remain on screen.
    if (summary->rowCount() == 0 || summary->currentRow() < 0) {
        supplierCaption->setText(QStringLiteral("供货商名称："));
        supplierDocs->setResultSet(ResultSet());
        return;
    }
    const auto f = currentFilter();
    // The caption names the period in force, since the documents below follow either the dates or
    // the all-time tick.
    const QString when = f.allTime ? QStringLiteral("  查询时间：所有时间")
                                   : QStringLiteral("  查询时间：%1至%2").arg(f.from.toString(QStringLiteral("yyyy-MM-dd")),
                                                                             f.to.toString(QStringLiteral("yyyy-MM-dd")));
    supplierCaption->setText(QStringLiteral("供货商名称：") + summary->currentValue(QStringLiteral("Provide_Name")).toString() + when);
    supplierDocs->setResultSet(SupplierAccounts::supplierDocuments(db_, summary->currentValue(QStringLiteral("Provide_id")).toString(), f));
}

void TF_FK::refreshGoods()
{
    // As with the supplier's documents, an empty ledger also clears the goods and their caption.
    if (ledger->rowCount() == 0 || ledger->currentRow() < 0) {
        documentCaption->setText(QStringLiteral("单据号码："));
        goods->setResultSet(ResultSet());
        return;
    }
    const QString id = ledger->currentValue(QStringLiteral("id")).toString();
    documentCaption->setText(QStringLiteral("单据号码：") + id);
    goods->setResultSet(SupplierAccounts::documentGoods(db_, id));
}

// Opens the payment dialog for the supplier of the selected row on whichever tab is shown. The
// right is checked first, so without it no dialog is built; an empty list ends the call too.
void TF_FK::pay()
{
    if (!CheckPopedom(Rights::Purchase, 7)) return;
    DataGrid* g[] = {summary, ledger, payments, lines};
    DataGrid* active = g[tabs->currentIndex()];
    if (active->rowCount() == 0) return;
    // If rows exist but none is selected, the first one supplies the supplier.
    if (active->currentRow() < 0) active->setCurrent(0);
    // The reconciliation rows keep the supplier's id in "DW_ID", those of the other three tabs in
    // "Provide_id".
    const QString id = active->currentValue(active == lines ? QStringLiteral("DW_ID") : QStringLiteral("Provide_id")).toString();
    TF_FK_FKD dlg(db_, this);
    // Without an id the dialog still opens, and the operator picks the supplier there.
    if (!id.isEmpty()) dlg.setProvider(id);
    if (dlg.exec() == QDialog::Accepted) frame->runQuery();
}

void TF_FK::viewDocument()
{
    const int t = tabs->currentIndex();
    // The summary holds a line per supplier, so it has no document to show.
    if (t == 0) return;
    DataGrid* g = t == 1 ? ledger : t == 2 ? payments : lines;
    if (g->rowCount() == 0) return;
    const QString id = g->currentValue(QStringLiteral("id")).toString();
    // The reconciliation lines number their kinds differently, so they are translated: Zt 2
    // becomes kind 1, a receipt, and other values become kind 2, a return. Ledger and payment rows
    // carry "dj_zt", which is passed on as it is.
    if (t == 3)
        showSupplierDocument(g->currentValue(QStringLiteral("Zt")).toInt() == 2 ? 1 : 2, id);
    else
        showSupplierDocument(int(g->currentValue(QStringLiteral("dj_zt")).toInt()), id);
}

void TF_FK::showHistory()
{
    // Repeats the menu's condition, so the call is harmless for an empty list or a payment row.
    if (ledger->rowCount() == 0 || ledger->currentValue(QStringLiteral("dj_zt")).toInt() == 3) return;
    const QString id = ledger->currentValue(QStringLiteral("id")).toString();
    // Loads the ledger again with the present filter to get the document's complete row, including
    // fields the grid does not display.
    ResultSet one = SupplierAccounts::ledger(db_, [&] {
        auto f = currentFilter();
        return f;
    }());
    // Given the same columns as the ledger, so that TF_FK_Procedure finds its fields by name. If
    // no id matches, the row set stays empty and the dialog shows blank fields.
    ResultSet row(one.columns());
    for (int i = 0; i < one.rowCount(); ++i)
        if (one.at(i, "id").toString() == id) row.addRow(one.row(i));
    TF_FK_Procedure dlg(db_, row, this);
    dlg.exec();
}

// Kind 1 opens a receipt, 2 a return and 3 a payment voucher. Other kinds, an empty id or a
// missing print service do nothing and give no message.
void showSupplierDocument(int kind, const QString& id)
{
    DocumentPrints* f = documentPrints();
    if (!f || id.isEmpty()) return;
    if (kind == 1) f->PrintRK(id);
    else if (kind == 2) f->PrintTH(id);
    else if (kind == 3) f->PrintFKD(id);
}

void registerSupplierAccountScreens()
{
    // Only the account window is registered. The payment and history dialogs need a supplier or a
    // document row and are opened from it.
    screens().registerScreen(QStringLiteral("F_FK"),
                             [](const OpenRequest& q) -> QWidget* { return new TF_FK(DM()->ADOConnection1(), q.parent); });
}
