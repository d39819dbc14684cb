/*
 * Edits one quotation in a modal dialog built around RepairLinesFrame, which holds the customer,
 * the parts and labour lines and the totals. Saving goes from checked through sheet, which
 * collects the boxes, to Repairs::saveQuotation, and then optionally prints and starts a fresh
 * quotation. The conversion uses the same check and save, then hands the lines to a new repair
 * order and shows it. The number in Edit6 ties the sheet to its lines, so whenever it changes the
 * frame must be given the new number and reload. The two free functions that fill and show a
 * repair order also serve the quotation query.
 */
#include "QuotationSheet.h"

#include "RepairLines.h"
#include "RepairOrderSheet.h"
#include "RepairWidgets.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "session/Operators.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RepairWidgets;

namespace {

// Serves as the object name, the settings section and the key of the grid layouts. With another
// value the stored check boxes, handler and layouts would no longer be found.
const QString kForm = QStringLiteral("F_wx_Quotations");

// The static inside the function is built on first use and stays empty until a hook is set;
// showRepairOrder tests for that.
std::function<void(TF_wx_wxd&)>& repairOrderHook()
{
    static std::function<void(TF_wx_wxd&)> hook;
    return hook;
}

}  // namespace

void TF_wx_Quotations::setRepairOrderHook(std::function<void(TF_wx_wxd&)> hook) { repairOrderHook() = std::move(hook); }

void fillRepairOrder(DbConnection& db, TF_wx_wxd& order, const Repairs::QuotationHead& q)
{
    RepairLinesFrame* l = order.Lines;
    const Repairs::Customer c = Repairs::customer(db, q.customerId);
    // The customer record supplies the balance and its caption. It is shown first because the
    // quotation's own name, contact and phone must then overwrite those of the record. Passing
    // false skips the plate lookup, which would clear or preselect the vehicle.
    if (c.found) l->showCustomer(c, false);
    l->CustomerID = q.customerId;
    l->Edit1->setText(q.customerName);
    l->Edit2->setText(q.contact);
    l->Edit3->setText(q.phone);
    l->Edit4->setText(q.carType);
    // The first item added to an empty combo box becomes current, so the quotation's plate is
    // written afterwards.
    if (c.found) l->ComboBox1->addItems(Repairs::plates(db, q.customerId));
    l->ComboBox1->setEditText(q.plate);
    order.Memo1->setPlainText(q.remark);
    // A handler who is not in the order's list gives index -1, which leaves nothing selected.
    order.AdvComboBox2->setCurrentIndex(order.AdvComboBox2->findText(q.handler));
}

void showRepairOrder(TF_wx_wxd& order)
{
    if (repairOrderHook()) repairOrderHook()(order);
    else order.exec();
}

// CustomerID is a reference into the frame, so Lines must stay declared before it in the class:
// members are initialised in the order of their declaration.
TF_wx_Quotations::TF_wx_Quotations(DbConnection& db, QWidget* parent)
    : QDialog(parent), Lines(new RepairLinesFrame(db, this)), CustomerID(Lines->CustomerID), db_(db)
{
    setObjectName(kForm);
    setWindowTitle(S("估价单"));
    QLabel* title = sheetTitle(this, "估价单");

    Edit5 = makeEdit(this, "Edit5");
    Edit5->setReadOnly(true);
    Edit5->setFixedWidth(110);
    Edit6 = makeEdit(this, "Edit6");
    Edit6->setReadOnly(true);
    Edit6->setFixedWidth(190);
    Edit8 = makeEdit(this, "Edit8");
    AdvComboBox2 = list(this, "AdvComboBox2");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setFixedHeight(46);
    CheckBox1 = makeCheck(this, "CheckBox1", S("保存后继续添加"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("保存后打印单据"));
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button4 = makeButton(this, "Button4", S("生成维修单"));
    Button3 = makeButton(this, "Button3", S("设计估价单"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));

    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch();
    numberRow->addWidget(caption(this, "日期："));
    numberRow->addWidget(Edit5);
    numberRow->addWidget(caption(this, "单号："));
    numberRow->addWidget(Edit6);
    // The frame fills columns 0 to 3 of the header's second row; the fault and the handler take
    // the free columns 4 to 7.
    QGridLayout* h = Lines->header();
    h->addWidget(caption(this, "故障问题："), 1, 4);
    h->addWidget(Edit8, 1, 5);
    h->addWidget(caption(this, "经办人："), 1, 6);
    h->addWidget(AdvComboBox2, 1, 7);
    // The quotation's own names of the frame's boxes.
    Lines->GroupBox1->setTitle(S("待换配件"));
    Lines->DBGridEh1->setTitle(S("待换配件"));
    Lines->showReplaceColumn();
    // A quotation names no technician.
    for (size_t c = 0; c < Lines->DBGridEh2->columns().size(); ++c)
        if (Lines->DBGridEh2->columns()[c].field == QLatin1String("Personnel_Name")) Lines->DBGridEh2->setColumnVisible(int(c), false);
    // The totals row alternates captions and boxes, so the parts caption sits in column 0 and the
    // labour caption in column 2. The captions in columns 4 and 6 keep the frame's wording.
    for (auto [column, text] : {std::pair{0, "配件估价："}, std::pair{2, "工时估价："}})
        if (auto* item = Lines->totalsRow()->itemAtPosition(0, column))
            if (auto* label = qobject_cast<QLabel*>(item->widget())) label->setText(S(text));
    auto* memo = new QGroupBox(S("备注说明"), this);
    (new QHBoxLayout(memo))->addWidget(Memo1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(CheckBox1);
    bar->addWidget(CheckBox2);
    bar->addStretch();
    for (QPushButton* b : {Button1, Button4, Button3, Button2}) bar->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(title);
    v->addLayout(numberRow);
    v->addWidget(Lines, 1);
    v->addWidget(memo);
    v->addLayout(bar);
    resize(1000, 700);

    AdvComboBox2->addItems(Operators::activeClerks(db_));
    {
        const IniFile ini = IniFile::sysSetup();
        CheckBox1->setChecked(ini.ReadBool(kForm, S("CheckBox1"), true));
        CheckBox2->setChecked(ini.ReadBool(kForm, S("CheckBox2"), true));
        const QString handler = ini.ReadString(kForm, S("AdvComboBox2"));
        // No stored handler, or one who is no longer among the active clerks, leaves the box
        // without a selection.
        AdvComboBox2->setCurrentIndex(handler.isEmpty() ? -1 : AdvComboBox2->findText(handler));
    }
    // The clicked signal comes from the user's clicks and not from setChecked, so restoring the
    // settings above writes nothing back.
    for (QCheckBox* c : {CheckBox1, CheckBox2})
        connect(c, &QCheckBox::clicked, this, [c](bool on) {
            IniFile ini = IniFile::sysSetup();
            ini.WriteBool(kForm, c->objectName(), on);
        });
    // Connected only after the list is filled and the stored handler restored. Filling an empty
    // box selects its first entry, and an earlier connection would store that name over the
    // remembered one.
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, [this] {
        IniFile ini = IniFile::sysSetup();
        ini.WriteString(kForm, AdvComboBox2->objectName(), AdvComboBox2->currentText());
    });
    // The goods picker lists every goods item, without a warehouse's stock.
    Lines->warehouse = [] { return QString(); };
    Lines->keepLayouts(kForm);
    // The steps build on each other: the date is needed for the number, the number identifies the
    // lines, and the lines are loaded last.
    date_ = QDate::currentDate();
    Edit5->setText(date_.toString(QStringLiteral("yyyy-MM-dd")));
    Edit6->setText(NextQuotationNo());
    Lines->setSheetId(sheetId());
    LoadQuotationLines();

    connect(Button1, &QPushButton::clicked, this, &TF_wx_Quotations::save);
    connect(Button4, &QPushButton::clicked, this, &TF_wx_Quotations::convert);
    // Leaving by close() leads through closeEvent and its question; reject() would not.
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    connect(Button3, &QPushButton::clicked, this, [this] {
        ReportHost host(window());
        host.LoadFromFile(S("gjd"));
        host.DesignReport();
    });
    // A filter installed later is called first, so for Edit2 and Edit3 this sheet sees the key
    // before the frame does. Edit4 has no filter of the frame's, because the box that follows it
    // belongs to this sheet.
    for (QWidget* w : {static_cast<QWidget*>(Lines->Edit2), static_cast<QWidget*>(Lines->Edit3), static_cast<QWidget*>(Lines->Edit4),
                       static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6)})
        w->installEventFilter(this);
}

QString TF_wx_Quotations::sheetId() const { return Edit6->text(); }

QString TF_wx_Quotations::NextQuotationNo() { return Repairs::nextQuotationNo(db_, date_); }

void TF_wx_Quotations::LoadQuotationLines() { Lines->LoadRepairLines(); }

// Starts the next quotation in the same dialog. The handler and the check boxes keep their values,
// and the lines of the previous quotation stay stored under its number while the grids turn to the
// new one.
void TF_wx_Quotations::ResetQuotation()
{
    date_ = QDate::currentDate();
    Edit5->setText(date_.toString(QStringLiteral("yyyy-MM-dd")));
    Edit6->setText(NextQuotationNo());
    Lines->setSheetId(sheetId());
    // clearCustomer puts the default caption back; saving it here keeps the last caption on screen
    // while the amount goes to zero.
    const QString balanceCaption = Lines->BalanceLabel->text();
    Lines->clearCustomer();
    Lines->BalanceLabel->setText(balanceCaption);
    Edit8->clear();
    Memo1->clear();
    // Cleared before the reload, since the frame adds this box's value when it works out the
    // totals.
    Lines->AdvEdit3->setValue(Money());
    LoadQuotationLines();
}

// Takes a snapshot of the boxes, trimming the typed texts. The other fees are the only amount
// taken from the screen; the line totals are not passed along.
Repairs::QuotationSheet TF_wx_Quotations::sheet() const
{
    Repairs::QuotationSheet s;
    s.id = sheetId();
    s.date = date_;
    s.customerId = CustomerID;
    s.customerName = Lines->Edit1->text().trimmed();
    s.contact = Lines->Edit2->text().trimmed();
    s.phone = Lines->Edit3->text().trimmed();
    s.plate = Lines->ComboBox1->currentText().trimmed();
    s.carType = Lines->Edit4->text().trimmed();
    s.fault = Edit8->text().trimmed();
    s.remark = Memo1->toPlainText().trimmed();
    s.handler = AdvComboBox2->currentText();
    s.other = Lines->AdvEdit3->value();
    return s;
}

bool TF_wx_Quotations::checked()
{
    const Repairs::QuotationSheet s = sheet();
    // An empty text means that the sheet may be saved. The focus is chosen by comparing the
    // message, so the literals below must match the texts of quotationRefusal word for word; an
    // unmatched one sends the focus to the parts grid.
    const QString refusal = Repairs::quotationRefusal(db_, s);
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        if (s.customerId.isEmpty() && refusal == S("请选择客户！")) Lines->Edit1->setFocus();
        else if (refusal == S("请选择经办人！")) AdvComboBox2->setFocus();
        else Lines->DBGridEh1->setFocus();
        return false;
    }
    // The name box is refreshed from the customer record here because the save reads the boxes
    // again through sheet().
    const Repairs::Customer c = Repairs::customer(db_, CustomerID);
    if (c.found) Lines->Edit1->setText(c.name);
    return true;
}

void TF_wx_Quotations::save()
{
    if (!checked()) return;
    // The dialog closes only after a successful save with CheckBox1 off. With it on, SaveQuotation
    // has already reset the sheet for the next entry.
    if (SaveQuotation(false) && !CheckBox1->isChecked()) {
        closingWithOk_ = true;
        accept();
    }
}

bool TF_wx_Quotations::SaveQuotation(bool forConversion)
{
    WaitCursor wait;
    // Kept for the print, which has to run before ResetQuotation puts a new number into the box.
    const QString id = sheetId();
    try {
        Lines->Edit1->setText(Repairs::saveQuotation(db_, sheet()));
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // The conversion goes on using this sheet's number, so it must return before the reset and
    // without a print.
    if (forConversion) return true;
    // After the commit: a failed print leaves the quotation saved.
    if (CheckBox2->isChecked())
        printAfterSave(window(), [&](ReportHost& host) {
            host.load(ReportRoutines::gather(ReportRoutines::Routine::GJD, db_, id));
            host.setVariable(S("操作员"), session().UseName);
        });
    if (CheckBox1->isChecked()) ResetQuotation();
    return true;
}

// The quotation has to be committed first, because its head is read back from the database to fill
// the order.
void TF_wx_Quotations::convert()
{
    if (!checked()) return;
    if (!messages().question(S("确认要生成维修单吗?"))) return;
    const QString id = sheetId();
    if (!SaveQuotation(true)) return;
    // From here on closeEvent lets the dialog go without its question.
    closingWithOk_ = true;
    {
        TF_wx_wxd order(db_, this);
        fillRepairOrder(db_, order, Repairs::quotationHead(db_, id));
        try {
            Repairs::moveQuotationLines(db_, id, order.sheetId());
        } catch (const std::exception& e) {
            messages().error(QString::fromUtf8(e.what()));
        }
        order.LoadRepairLines();
        // The lines now belong to the order, so this sheet is reloaded as well and does not go on
        // showing them behind the order.
        LoadQuotationLines();
        showRepairOrder(order);
    }
    accept();
}

void TF_wx_Quotations::closeEvent(QCloseEvent* e)
{
    // The question depends on part lines alone; labour lines do not raise it. Ignoring the event
    // keeps the dialog open.
    if (!closingWithOk_ && Lines->hasParts() && !messages().question(S("是否确认要退出估价单?"))) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TF_wx_Quotations::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // QDialog answers Escape with reject(), which would pass by the question in closeEvent.
    case Qt::Key_Escape: close(); return;
    case Qt::Key_F5: save(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// Enter moves on to the next box instead of leaving its box unhandled: contact to phone, phone to
// plate, car type to fault, and date or number to phone. Returning true keeps the key from the
// dialog, which would use it to press its default button.
bool TF_wx_Quotations::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == Lines->Edit2) { Lines->Edit3->setFocus(); return true; }
            if (o == Lines->Edit3) { Lines->ComboBox1->setFocus(); return true; }
            if (o == Lines->Edit4) { Edit8->setFocus(); return true; }
            if (o == Edit5 || o == Edit6) { Lines->Edit3->setFocus(); return true; }
        }
    }
    return QDialog::eventFilter(o, e);
}
