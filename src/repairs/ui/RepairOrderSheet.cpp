/*
 * Runs the repair order dialog: it sets the sheet's own boxes around a RepairLinesFrame, checks
 * and saves the order, and opens held sheets or quotations into it. Header values live in the
 * widgets until sheet() collects them, while the part and labour lines are already stored under
 * the sheet number. That number ties the two together, so a change has to reach both Edit6 and the
 * frame before the lines are read again. save() runs the checks and the amounts dialog, then hands
 * over to either the draft or the posting path. reserved_ records whether the current number must
 * be released when it is replaced or the dialog is destroyed.
 */
#include "RepairOrderSheet.h"

#include "RepairLines.h"
#include "RepairWidgets.h"

#include "core/IniFile.h"
#include "core/Messages.h"
#include "db/DocumentNumbers.h"
#include "goods/ui/OpenTempSheet.h"
#include "kit/ui/Controls.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "money/Accounts.h"
#include "reports/ReportRoutines.h"
#include "reports/ui/ReportHost.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace RepairWidgets;

namespace {

// Serves as object name, as ini section for the remembered choices and as section for the grid
// layouts, so a changed value loses sight of what users have stored.
const QString kForm = QStringLiteral("F_wx_wxd");

// A text that is not in the list gives findText() == -1, so a remembered warehouse or clerk that
// no longer exists leaves the box without a choice instead of picking another entry.
void selectText(QComboBox* box, const QString& text) { box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text)); }

}  // namespace

// Members are initialised in the order of their declaration, so Lines has to be declared before
// CustomerID, which is initialised from it.
TF_wx_wxd::TF_wx_wxd(DbConnection& db, QWidget* parent)
    : QDialog(parent), Lines(new RepairLinesFrame(db, this)), CustomerID(Lines->CustomerID), db_(db)
{
    setObjectName(kForm);
    setWindowTitle(S("维修单"));
    QLabel* title = sheetTitle(this, "维修单");

    Edit5 = makeEdit(this, "Edit5");
    Edit5->setReadOnly(true);
    Edit5->setFixedWidth(110);
    Edit6 = makeEdit(this, "Edit6");
    Edit6->setReadOnly(true);
    Edit6->setFixedWidth(190);
    Edit7 = makeEdit(this, "Edit7");
    Edit7->setMaxLength(50);
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    AdvComboBox3 = list(this, "AdvComboBox3");
    AdvComboBox2 = list(this, "AdvComboBox2");
    AdvComboBox4 = list(this, "AdvComboBox4");
    AdvEdit13 = amount(this, "AdvEdit13", false);
    AdvEdit14 = amount(this, "AdvEdit14", false);
    AdvEdit15 = amount(this, "AdvEdit15", true);
    CheckBox3 = makeCheck(this, "CheckBox3", S("还款日期"));
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    // Matches the unticked CheckBox3; the toggled connection below only acts on later changes.
    DateTimePicker2->setEnabled(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setFixedHeight(46);
    CheckBox1 = makeCheck(this, "CheckBox1", S("保存后继续添加"));
    CheckBox2 = makeCheck(this, "CheckBox2", S("保存后打印单据"));
    SpeedButton5 = makeButton(this, "SpeedButton5", S("保存(F5)"));
    SpeedButton6 = makeButton(this, "SpeedButton6", S("打开(F4)"));
    SpeedButton7 = makeButton(this, "SpeedButton7", S("设计维修单"));
    SpeedButton4 = makeButton(this, "SpeedButton4", S("退出(Esc)"));

    // The number row above the frame, the sheet's boxes beside its vehicle.
    auto* numberRow = new QHBoxLayout;
    numberRow->addStretch();
    numberRow->addWidget(caption(this, "日期："));
    numberRow->addWidget(Edit5);
    numberRow->addWidget(caption(this, "单号："));
    numberRow->addWidget(Edit6);
    QGridLayout* h = Lines->header();
    h->addWidget(caption(this, "发票号码："), 1, 4);
    h->addWidget(Edit7, 1, 5);
    h->addWidget(caption(this, "交车日期："), 1, 6);
    h->addWidget(DateTimePicker1, 1, 7);
    h->addWidget(caption(this, "出货仓库："), 2, 0);
    h->addWidget(AdvComboBox3, 2, 1);
    h->addWidget(caption(this, "经办人："), 2, 2);
    h->addWidget(AdvComboBox2, 2, 3);
    h->addWidget(caption(this, "付款方式："), 2, 4);
    h->addWidget(AdvComboBox4, 2, 5);
    QGridLayout* t = Lines->totalsRow();
    t->addWidget(caption(this, "实收金额："), 1, 0);
    t->addWidget(AdvEdit13, 1, 1);
    t->addWidget(caption(this, "优惠金额："), 1, 2);
    t->addWidget(AdvEdit14, 1, 3);
    t->addWidget(caption(this, "欠款金额："), 1, 4);
    t->addWidget(AdvEdit15, 1, 5);
    t->addWidget(CheckBox3, 1, 6, Qt::AlignRight);
    t->addWidget(DateTimePicker2, 1, 7);
    auto* memoRow = new QHBoxLayout;
    memoRow->addWidget(new QLabel(S("备注说明"), this));
    memoRow->addWidget(Memo1, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(CheckBox1);
    bar->addWidget(CheckBox2);
    bar->addStretch();
    for (QPushButton* b : {SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton4}) bar->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addWidget(title);
    v->addLayout(numberRow);
    v->addWidget(Lines, 1);
    v->addLayout(memoRow);
    v->addLayout(bar);
    resize(1000, 700);

    // Lists, remembered choices, dates and number.
    AdvComboBox3->addItems(Repairs::warehouseNames(db_));
    AdvComboBox2->addItems(Operators::activeClerks(db_));
    AdvComboBox4->addItems(Accounts::names(db_));
    {
        const IniFile ini = IniFile::sysSetup();
        CheckBox1->setChecked(ini.ReadBool(kForm, S("CheckBox1"), true));
        CheckBox2->setChecked(ini.ReadBool(kForm, S("CheckBox2"), true));
        // Restored after the lists are filled, or nothing would be found, and before the handlers
        // below are connected, so that a stored name missing from the list is not overwritten with
        // an empty text just by opening the dialog.
        for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4}) selectText(box, ini.ReadString(kForm, box->objectName()));
    }
    // clicked, unlike toggled, fires only on the user's action, so setting a box from code writes
    // nothing to the ini.
    for (QCheckBox* c : {CheckBox1, CheckBox2})
        connect(c, &QCheckBox::clicked, this, [c](bool on) {
            IniFile ini = IniFile::sysSetup();
            ini.WriteBool(kForm, c->objectName(), on);
        });
    // currentIndexChanged also fires when code selects an entry, so the warehouse and handler
    // taken over from a held sheet become remembered choices too.
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        connect(box, &QComboBox::currentIndexChanged, this, [box] {
            IniFile ini = IniFile::sysSetup();
            ini.WriteString(kForm, box->objectName(), box->currentText());
        });
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    // The empty id asks for a fresh reserved number. It must be set before LoadRepairLines()
    // below, which reads the lines of the frame's sheet id.
    setNumber(QString(), QDate::currentDate());
    // Read at the moment the frame asks, so the goods picker follows the box's current choice
    // rather than the one at construction.
    Lines->warehouse = [this] { return AdvComboBox3->currentText(); };
    Lines->keepLayouts(kForm);
    Lines->setPriceLocked(!Rights::held(Rights::Kc, 3));
    Lines->setFeeLocked(!Rights::held(Rights::Kc, 4));
    LoadRepairLines();

    // A changed total overwrites the paid amount, including one typed by hand: when the total goes
    // from 300 to 500, AdvEdit13 becomes 500. The debt is computed explicitly as well, so it is
    // right even if setValue() finds the same amount and sends no signal.
    connect(Lines, &RepairLinesFrame::totalChanged, this, [this](Money total) {
        AdvEdit13->setValue(total);
        recomputeDebt();
    });
    // The parts on the sheet were taken from the chosen warehouse, so it cannot be switched until
    // the last part line is gone.
    connect(Lines, &RepairLinesFrame::partsChanged, this, [this](bool parts) { AdvComboBox3->setEnabled(!parts); });
    connect(AdvEdit13, &MoneyEdit::valueChanged, this, [this] { recomputeDebt(); });
    connect(AdvEdit14, &MoneyEdit::valueChanged, this, [this] { recomputeDebt(); });
    connect(CheckBox3, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_wx_wxd::save);
    connect(SpeedButton6, &QPushButton::clicked, this, &TF_wx_wxd::openSheet);
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton7, &QPushButton::clicked, this, [this] {
        ReportHost host(window());
        host.LoadFromFile(S("wxd"));
        host.DesignReport();
    });
    // Qt runs the filter installed last first, so for the two boxes owned by the frame this dialog
    // sees Enter before any filter installed on them earlier.
    for (QWidget* w : {static_cast<QWidget*>(Edit7), static_cast<QWidget*>(AdvEdit13), static_cast<QWidget*>(AdvEdit14),
                       static_cast<QWidget*>(Lines->AdvEdit3), static_cast<QWidget*>(Lines->Edit4)})
        w->installEventFilter(this);
}

// Gives back a number that this dialog still holds. Edit6 can still be read here because Qt
// deletes child widgets only after this body, in the base class destructor.
TF_wx_wxd::~TF_wx_wxd()
{
    if (reserved_) DocumentNumbers::release(sheetId());
}

QString TF_wx_wxd::sheetId() const { return Edit6->text(); }
QDate TF_wx_wxd::sheetDate() const { return date_; }

// An empty id reserves a new number for the date and makes this dialog its holder; a given id
// belongs to an existing sheet, so reserved_ becomes false and the number is not released later.
// The release has to stay first, because sheetId() reads Edit6, which is overwritten further down.
void TF_wx_wxd::setNumber(const QString& id, const QDate& date)
{
    if (reserved_) DocumentNumbers::release(sheetId());
    reserved_ = id.isEmpty();
    const QString number = id.isEmpty() ? Repairs::reserveRepairOrderNo(db_, date) : id;
    date_ = date;
    Edit5->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    Edit6->setText(number);
    Lines->setSheetId(number);
}

// Asks for the date of the sheet, not today's, and leaves Edit6 and reserved_ untouched.
QString TF_wx_wxd::NextRepairOrderNo() { return Repairs::nextRepairOrderNo(db_, date_); }

void TF_wx_wxd::LoadRepairLines() { Lines->LoadRepairLines(); }

// The debt is derived from the frame's totals, the paid amount and the discount, so it has to run
// after a change to any of them.
void TF_wx_wxd::recomputeDebt()
{
    AdvEdit15->setValue(Lines->totals().owed(AdvEdit13->value(), AdvEdit14->value()));
}

// Takes a fresh snapshot of the boxes at each call. The customer's id and name travel separately
// because a typed name alone chooses no customer, and the repayment date is always filled in, with
// the tick telling whether it counts.
Repairs::RepairSheet TF_wx_wxd::sheet() const
{
    Repairs::RepairSheet s;
    s.id = sheetId();
    s.date = date_;
    s.customerId = CustomerID;
    s.customerName = Lines->Edit1->text().trimmed();
    s.contact = Lines->Edit2->text().trimmed();
    s.phone = Lines->Edit3->text().trimmed();
    s.plate = Lines->ComboBox1->currentText().trimmed();
    s.carType = Lines->Edit4->text().trimmed();
    s.warehouse = AdvComboBox3->currentText();
    s.handler = AdvComboBox2->currentText();
    s.settlement = AdvComboBox4->currentText();
    s.invoice = Edit7->text().trimmed();
    s.remark = Memo1->toPlainText().trimmed();
    s.handOver = DateTimePicker1->date();
    s.other = Lines->AdvEdit3->value();
    s.paid = AdvEdit13->value();
    s.discount = AdvEdit14->value();
    s.repaymentDateTicked = CheckBox3->isChecked();
    s.repaymentDate = DateTimePicker2->date();
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    return s;
}

// Prepares the next order in the same dialog. The new number comes first and the reload last, so
// the lists show the new number's lines instead of those just saved. Warehouse, handler and
// payment account keep their choices for the next order.
void TF_wx_wxd::ResetRepairSheet()
{
    setNumber(QString(), QDate::currentDate());
    Lines->clearCustomer();
    Edit7->clear();
    Memo1->clear();
    Lines->AdvEdit3->setValue(Money());
    AdvEdit13->setValue(Money());
    AdvEdit14->setValue(Money());
    CheckBox3->setChecked(false);
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate().addMonths(1));
    DateTimePicker2->setEnabled(false);
    LoadRepairLines();
}

// Goes from refusal check to amounts dialog to draft or posting. A refusal puts the focus on the
// box that needs correcting, and cancelling the amounts dialog leaves the sheet open with nothing
// held or posted.
void TF_wx_wxd::save()
{
    const Repairs::RepairSheet s = sheet();
    const Posting::Preparation p = Repairs::saveRefusal(db_, s);
    if (!p.ok()) {
        messages().info(p.refusal);
        QWidget* focus = nullptr;
        switch (p.focus) {
        case Posting::Focus::Grid: focus = Lines->DBGridEh1; break;
        case Posting::Focus::Partner: focus = Lines->Edit1; break;
        case Posting::Focus::Warehouse: focus = AdvComboBox3; break;
        case Posting::Focus::Handler: focus = AdvComboBox2; break;
        case Posting::Focus::Settlement: focus = AdvComboBox4; break;
        case Posting::Focus::Amount: focus = AdvEdit13; break;
        default: break;
        }
        if (focus) focus->setFocus();
        return;
    }
    const Repairs::Customer c = Repairs::customer(db_, CustomerID);
    // The customer's stored name replaces the typed text. This precedes the draft and posting
    // paths because both call sheet() again and so pick up the corrected name.
    if (c.found) Lines->Edit1->setText(c.name);
    TF_Hint hint(this);
    hint.Label1->setText(S("应收金额："));
    hint.Label2->setText(S("实收金额："));
    hint.Label3->setText(S("优惠金额："));
    hint.Label4->setText(S("欠款金额："));
    hint.AdvEdit1->setValue(Lines->totals().total());
    hint.AdvEdit2->setValue(AdvEdit13->value());
    hint.AdvEdit3->setValue(AdvEdit14->value());
    hint.AdvEdit4->setValue(AdvEdit15->value());
    hint.Label5->hide();
    hint.AdvEdit5->hide();
    if (hint.exec() != QDialog::Accepted) return;
    // Choice 1 holds the sheet as a draft; any other accepted choice posts it.
    const bool done = hint.choice() == 1 ? SaveRepairDraft() : PostRepairOrder();
    if (done && !CheckBox1->isChecked()) {
        // Set before accept(), so that closing after a successful save does not bring up
        // closeEvent()'s question while parts are still listed.
        closingWithOk_ = true;
        accept();
    }
}

// On an exception the boxes and the number stay as they are, so the user can try again. A draft is
// not printed, whatever CheckBox2 says.
bool TF_wx_wxd::SaveRepairDraft()
{
    try {
        Repairs::holdRepair(db_, sheet());
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    if (CheckBox1->isChecked()) ResetRepairSheet();
    else LoadRepairLines();
    return true;
}

// Works in two steps: prepareRepair() yields a refusal or questions, and postRepair() runs only
// once each question is answered yes. Both get the same s and st, so the answers apply to exactly
// the data that was checked.
bool TF_wx_wxd::PostRepairOrder()
{
    WaitCursor wait;
    const Repairs::RepairSheet s = sheet();
    const SessionState& ss = session();
    Repairs::PostingSettings st;
    st.Fkc = ss.SysParameter.Fkc;
    st.CK_TS = ss.SysParameter.CK_TS;
    st.P_MinimumPrice_TS = ss.SysParameter.P_MinimumPrice_TS;
    Posting::Answers answers;
    try {
        const Posting::Preparation p = Repairs::prepareRepair(db_, s, st);
        if (!p.ok()) {
            messages().info(p.refusal);
            return false;
        }
        for (const QString& q : p.questions)
            if (!messages().question(q)) return false;
        answers.confirmed = true;
    } catch (const std::exception& e) {
        messages().saveFailed(QString::fromUtf8(e.what()));
        return false;
    }
    // Stops a second click on the button while the posting runs; it is enabled again before the
    // result is examined, so the failure returns below leave it usable.
    SpeedButton5->setEnabled(false);
    const Posting::PostResult r = Repairs::postRepair(db_, s, st, answers);
    SpeedButton5->setEnabled(true);
    if (!r.posted) {
        // A refusal is a message for the user and is shown as it stands; an error is reported as a
        // failed save, with its technical detail going only to the log.
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else if (!r.error.isEmpty()) {
            if (!r.detail.isEmpty()) qWarning() << "repair posting failed:" << r.detail;
            messages().saveFailed(r.error);
        }
        return false;
    }
    // After the commit: nothing here undoes the posting.
    if (CheckBox2->isChecked()) printPosted(s.id);
    if (CheckBox1->isChecked()) ResetRepairSheet();
    else LoadRepairLines();
    return true;
}

// Gathers the report data from the database by number, so the order has to be posted first. The
// lambda captures id by reference, which requires printAfterSave() to run it before returning.
void TF_wx_wxd::printPosted(const QString& id)
{
    printAfterSave(window(), [&](ReportHost& host) {
        host.load(ReportRoutines::gather(ReportRoutines::Routine::WXD, db_, id));
        host.setVariable(S("操作员"), session().UseName);
    });
}

// Lets the user pick a held sheet or a quotation and loads it here. A held sheet brings its own
// number along, whereas a quotation becomes a new order under a newly reserved number. The
// database work comes first, so on failure the dialog still shows its previous sheet.
void TF_wx_wxd::openSheet()
{
    TF_OpenTempSheet d(db_, this);
    d.DocZt = Repairs::kMoveRepair;
    for (auto page : {TF_OpenTempSheet::Receipts, TF_OpenTempSheet::Sales, TF_OpenTempSheet::PurchaseOrders, TF_OpenTempSheet::SalesOrders})
        d.setPageVisible(page, false);
    d.setPageVisible(TF_OpenTempSheet::Quotations, true);
    d.setCustomerCaptions();
    d.SpeedButton6Click();
    if (d.exec() != QDialog::Accepted) return;
    DataGrid* list = d.currentList();
    if (!list || list->currentRow() < 0) return;
    const QString chosen = list->currentValue(S("id")).toString();
    const bool held = d.currentTab() == OpenSheet::Tab::Held;
    QString customerId;
    try {
        if (held) {
            Repairs::openHeld(db_, sheetId(), chosen, session().UseName);
        } else {
            // Reserved ahead of openQuotation(), which needs the number; if that call throws, the
            // new number is released and the current sheet keeps its own.
            const QString next = Repairs::reserveRepairOrderNo(db_, QDate::currentDate());
            try {
                customerId = Repairs::openQuotation(db_, sheetId(), chosen, next, session().UseName);
            } catch (...) {
                DocumentNumbers::release(next);
                throw;
            }
            // The old number is given up only after the quotation has opened, and before Edit6
            // changes, since sheetId() reads it there. setNumber() does not fit here: with an
            // empty id it would reserve yet another number, and with next it would clear
            // reserved_, so next would never be released.
            if (reserved_) DocumentNumbers::release(sheetId());
            reserved_ = true;
            date_ = QDate::currentDate();
            Edit5->setText(date_.toString(QStringLiteral("yyyy-MM-dd")));
            Edit6->setText(next);
            Lines->setSheetId(next);
        }
    } catch (const std::exception& e) {
        messages().show(QString::fromUtf8(e.what()), S("打开单据失败"), MessageService::Icon::Information);
        return;
    }
    if (held) {
        const Repairs::HeldHead h = Repairs::heldHead(db_, chosen);
        customerId = h.customerId;
        // Falls back to the date already shown when the held sheet has no valid one.
        setNumber(h.id, h.date.isValid() ? h.date : date_);
        selectText(AdvComboBox3, h.warehouse);
        selectText(AdvComboBox2, h.handler);
        Edit7->setText(h.invoice);
    }
    const Repairs::Customer c = Repairs::customer(db_, customerId);
    if (!c.found) {
        // Keeps the id of the previously shown customer from being saved with the opened sheet.
        CustomerID.clear();
    } else {
        Lines->showCustomer(c);
        // Follows showCustomer(), which refills the plate list with the customer's vehicles;
        // plateLeft() then looks up the vehicle for the plate just set.
        Lines->ComboBox1->setEditText(c.plate);
        Lines->plateLeft();
    }
    LoadRepairLines();
    AdvEdit13->setFocus();
}

// Asks only while part lines are listed; a sheet with labour lines alone closes without the
// question. Ignoring the event keeps the dialog open.
void TF_wx_wxd::closeEvent(QCloseEvent* e)
{
    if (!closingWithOk_ && Lines->hasParts() && !messages().question(S("是否确认要退出维修单?"))) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TF_wx_wxd::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Goes through close() because QDialog's own Escape handling calls reject(), which would
    // bypass the question in closeEvent().
    case Qt::Key_Escape: close(); return;
    case Qt::Key_F5: save(); return;
    case Qt::Key_F4: openSheet(); return;
    default: QDialog::keyPressEvent(e);
    }
}

// Moves the focus on Enter along two chains: vehicle type, invoice number, hand-over date; and
// other fees, paid amount, discount, payment account. Returning true swallows the key, which
// QDialog could otherwise use to press its default button.
bool TF_wx_wxd::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == Lines->Edit4) { Edit7->setFocus(); return true; }
            if (o == Edit7) { DateTimePicker1->setFocus(); return true; }
            if (o == Lines->AdvEdit3) { AdvEdit13->setFocus(); return true; }
            if (o == AdvEdit13) { AdvEdit14->setFocus(); return true; }
            if (o == AdvEdit14) { AdvComboBox4->setFocus(); return true; }
        }
    }
    return QDialog::eventFilter(o, e);
}
