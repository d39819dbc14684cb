/*
 * Runs the handset repair screen: one tab registers a handset, the other lists registered cases
 * and opens a second dialog to change one. On the first tab a serial number lookup fills the
 * labels and goods_, and saving gathers these and the typed boxes into a case for
 * Repairs::registerCase. On the second tab the selected row is copied into the edit dialog, which
 * writes through Repairs::updateCase; once it is accepted, the list is queried again and the same
 * case selected. Both dialogs take the current day from their own today member, and the edit
 * dialog also needs caseId set before it can save.
 */
#include "HandsetRegisterScreen.h"

#include "RepairWidgets.h"

#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/ReportFrame.h"
#include "repairs/RepairQuery.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace RepairWidgets;

namespace {

// One hook for the whole program, shared by every instance of the screen. As a local static it is
// built on first use, so it can be set before any screen exists.
std::function<int(TF_fcwx_xg&)>& editHook()
{
    static std::function<int(TF_fcwx_xg&)> hook;
    return hook;
}

// The minimum width keeps the value columns from collapsing while the labels are still empty.
QLabel* shown(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setMinimumWidth(140);
    return l;
}

// The spin box clamps values to its range, so a stored number of days above 9999 would show as
// 9999. The starting 30 is repeated in clearRegistration, and the two must agree for a cleared
// form to look like a new one.
QSpinBox* daysBox(QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(0, 9999);
    s->setValue(30);
    return s;
}

// The repair days box followed by "天".
QHBoxLayout* daysRow(QWidget* parent, QSpinBox* days)
{
    auto* row = new QHBoxLayout;
    row->addWidget(days);
    row->addWidget(new QLabel(S("天"), parent));
    row->addStretch();
    return row;
}

}  // namespace

// The hook replaces the modal exec of the edit dialog and receives it already filled. Its return
// value is treated as the dialog's result, so only QDialog::Accepted makes the list reload.
// Setting an empty function brings the normal dialog back.
void TF_fcwx::setEditHook(std::function<int(TF_fcwx_xg&)> hook) { editHook() = std::move(hook); }

// Builds the widgets only; the opener fills them from the selected row and sets caseId and today
// before the dialog runs.
TF_fcwx_xg::TF_fcwx_xg(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(S("F_fcwx_xg"));
    setWindowTitle(S("修改信息"));
    Edit1 = makeEdit(this, "Edit1");
    Edit2 = makeEdit(this, "Edit2");
    Edit3 = makeEdit(this, "Edit3");
    Edit4 = makeEdit(this, "Edit4");
    // These boxes only identify the case. Saving does not pass them on, so anything typed here
    // would be lost.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->setReadOnly(true);
    Label5 = shown(this);
    Label6 = shown(this);
    Label7 = shown(this);
    Label8 = shown(this);
    Label9 = shown(this);
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    Edit5 = daysBox(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setFixedHeight(80);
    RadioButton1 = new QRadioButton(S("正在维修"), this);
    RadioButton2 = new QRadioButton(S("维修完成"), this);
    // Both buttons end up in the same group box, where Qt keeps them exclusive. Saving therefore
    // needs to read only RadioButton2.
    RadioButton1->setChecked(true);
    Button1 = makeButton(this, "Button1", S("保存(F5)"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));

    auto* customer = new QGroupBox(S("客户信息"), this);
    auto* cg = new QGridLayout(customer);
    cg->addWidget(caption(customer, "客户名称："), 0, 0);
    cg->addWidget(Edit1, 0, 1);
    cg->addWidget(caption(customer, "联系人："), 0, 2);
    cg->addWidget(Edit2, 0, 3);
    cg->addWidget(caption(customer, "联系电话："), 0, 4);
    cg->addWidget(Edit3, 0, 5);
    auto* goods = new QGroupBox(S("选择返厂的配件维修信息"), this);
    auto* g = new QGridLayout(goods);
    // r is the current grid row; the r++ in the last cell of a row moves on to the next, so a new
    // field has to keep that step in the right place.
    int r = 0;
    g->addWidget(caption(goods, "配件编号："), r, 0);
    g->addWidget(Edit4, r, 1);
    g->addWidget(caption(goods, "配件名称："), r, 2);
    g->addWidget(Label5, r++, 3);
    g->addWidget(caption(goods, "单位："), r, 0);
    g->addWidget(Label6, r, 1);
    g->addWidget(caption(goods, "配件规格："), r, 2);
    g->addWidget(Label7, r++, 3);
    g->addWidget(caption(goods, "品牌："), r, 0);
    g->addWidget(Label8, r, 1);
    g->addWidget(caption(goods, "串号："), r, 2);
    g->addWidget(Label9, r++, 3);
    g->addWidget(caption(goods, "返厂日期："), r, 0);
    g->addWidget(DateTimePicker1, r, 1);
    g->addWidget(caption(goods, "维修时间："), r, 2);
    g->addLayout(daysRow(goods, Edit5), r++, 3);
    g->addWidget(caption(goods, "维修说明："), r, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(Memo1, r++, 1, 1, 3);
    auto* state = new QHBoxLayout;
    state->addWidget(RadioButton1);
    state->addWidget(RadioButton2);
    state->addStretch();
    g->addLayout(state, r, 1, 1, 3);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(customer);
    v->addWidget(goods);
    v->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, &TF_fcwx_xg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog closes as accepted only after the write has succeeded, because that result tells the
// list to reload. On an exception the message is shown and the dialog stays open with its input.
void TF_fcwx_xg::Button1Click()
{
    try {
        Repairs::updateCase(db_, caseId, DateTimePicker1->date(), Edit5->value(), Memo1->toPlainText(), RadioButton2->isChecked(), today);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// F5 does the same as the save button. Other keys go to QDialog, which keeps Esc closing the
// dialog.
void TF_fcwx_xg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Builds both tabs first, then sets the dates and connects the signals. The edit button, the grid
// menu entry and a double click all lead to SpeedButton7Click, so there is one way into the edit
// dialog.
TF_fcwx::TF_fcwx(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The name has to be set before the grid is built, since keepLayout below is given
    // objectName() as its key.
    setObjectName(S("F_fcwx"));
    setWindowTitle(S("手机维修登记"));
    PageControl1 = new QTabWidget(this);

    // Registration.
    auto* reg = new QWidget(PageControl1);
    Edit1 = makeEdit(reg, "Edit1");
    SpeedButton2 = makeButton(reg, "SpeedButton2", S("查找"));
    Label1 = shown(reg);
    Label2 = shown(reg);
    Label3 = shown(reg);
    Label4 = shown(reg);
    Label5 = shown(reg);
    Label6 = shown(reg);
    Label7 = shown(reg);
    Label8 = shown(reg);
    Edit2 = makeEdit(reg, "Edit2");
    Edit3 = makeEdit(reg, "Edit3");
    Edit4 = makeEdit(reg, "Edit4");
    DateTimePicker1 = dateBox(reg, "DateTimePicker1");
    Edit5 = daysBox(reg);
    Memo1 = new QPlainTextEdit(reg);
    Memo1->setFixedHeight(90);
    Button1 = makeButton(reg, "Button1", S("保存(F5)"));
    Button2 = makeButton(reg, "Button2", S("退出(Esc)"));
    auto* group = new QGroupBox(S("选择维修信息"), reg);
    auto* g = new QGridLayout(group);
    int r = 0;
    g->addWidget(caption(group, "串号查询："), r, 0);
    auto* find = new QHBoxLayout;
    find->addWidget(Edit1, 1);
    find->addWidget(SpeedButton2);
    g->addLayout(find, r++, 1, 1, 3);
    const std::pair<const char*, QLabel*> values[] = {{"商品名称：", Label1}, {"单位：", Label2}, {"串号：", Label3}, {"颜色：", Label4},
                                                      {"购买日期：", Label5}, {"保修：", Label6}, {"截止日期：", Label7}, {"状态：", Label8}};
    // Places two caption and value pairs per row. For i = 5 the row is r + 2, the caption goes in
    // column 2 and the value in column 3.
    for (int i = 0; i < 8; ++i) {
        g->addWidget(caption(group, values[i].first), r + i / 2, (i % 2) * 2);
        g->addWidget(values[i].second, r + i / 2, (i % 2) * 2 + 1);
    }
    // Steps past the four rows the eight pairs have just filled; it must change along with the
    // number of pairs.
    r += 4;
    g->addWidget(caption(group, "客户名称："), r, 0);
    g->addWidget(Edit2, r++, 1);
    g->addWidget(caption(group, "联系人："), r, 0);
    g->addWidget(Edit3, r, 1);
    g->addWidget(caption(group, "联系电话："), r, 2);
    g->addWidget(Edit4, r++, 3);
    g->addWidget(caption(group, "登记日期："), r, 0);
    g->addWidget(DateTimePicker1, r, 1);
    g->addWidget(caption(group, "维修时间："), r, 2);
    g->addLayout(daysRow(group, Edit5), r++, 3);
    g->addWidget(caption(group, "维修说明："), r, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(Memo1, r++, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    auto* rv = new QVBoxLayout(reg);
    rv->addWidget(group);
    rv->addStretch();
    rv->addLayout(bar);
    PageControl1->addTab(reg, S("手机维修登记"));

    // Records.
    auto* rec = new QWidget(PageControl1);
    ReportFrame::Parts parts;
    parts.dateLabel = S("登记日期：");
    parts.text = false;
    parts.partner = false;
    frame = new ReportFrame(db, parts, rec);
    ComboBox1 = new QComboBox(rec);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(130);
    ComboBox1->addItems(Repairs::activeCustomerNames(db_));
    // Filling an empty combo box makes Qt select its first entry. Without resetting both index and
    // text, the list would start out filtered to the first customer.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Edit6 = makeEdit(rec, "Edit6");
    Edit6->setToolTip(S("可以输入商品编号、名称或简码查询"));
    frame->addFilter(new QLabel(S("客户名称："), rec));
    frame->addFilter(ComboBox1);
    frame->addFilter(new QLabel(S("商品名称："), rec));
    frame->addFilter(Edit6);
    QPushButton* edit = frame->addButton("SpeedButton7", S("修改"));
    DBGridEh1 = new DataGrid(rec);
    DBGridEh1->setObjectName(S("DBGridEh1"));
    DBGridEh1->setColumns({col("Date_Time", "登记日期", 90, "", GridColumn::Footer::Text), col("DW_Name", "客户名称", 110, "", GridColumn::Footer::Count),
                           col("Linkman", "联系人", 70), col("Tel", "联系电话", 100), col("P_ID", "商品编码", 80), col("P_Name", "商品名称", 130),
                           col("P_Unit", "单位", 50), col("ch", "串号", 130), col("WX_Date", "维修时间", 60), col("WX_ZT", "维修状态", 70),
                           col("WX_BZ", "维修说明", 200)});
    // Columns count from zero, so 6 is P_Unit. It is hidden but SpeedButton7Click still reads it
    // by field name. Inserting a column before it means changing this index.
    DBGridEh1->setColumnVisible(6, false);
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setTitle(S("维修记录"));
    DBGridEh1->keepLayout(objectName());
    frame->body()->addWidget(DBGridEh1, 1);
    QMenu* menu = frame->addGridMenu(DBGridEh1);
    auto* change = new QAction(S("修改"), menu);
    // Puts the entry at the top of the menu. For an empty menu value(0) is null, and insertAction
    // then simply appends.
    menu->insertAction(menu->actions().value(0), change);
    connect(change, &QAction::triggered, this, &TF_fcwx::SpeedButton7Click);
    (new QVBoxLayout(rec))->addWidget(frame);
    PageControl1->addTab(rec, S("手机维修记录"));
    (new QVBoxLayout(this))->addWidget(PageControl1);
    resize(900, 560);

    DateTimePicker1->setDate(today);
    frame->DateTimePicker1->setDate(today);
    frame->DateTimePicker2->setDate(today);
    // The frame gets a null grid while there are no rows, and the real one otherwise. The check
    // runs at each call, so it follows the latest query.
    frame->setTarget([this] { return DBGridEh1->rowCount() > 0 ? DBGridEh1 : nullptr; }, [] { return S("维修记录"); });
    frame->setQuery([this] { BitBtn4Click(); });
    connect(frame->SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);
    connect(edit, &QPushButton::clicked, this, &TF_fcwx::SpeedButton7Click);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { SpeedButton7Click(); });
    connect(Edit6, &QLineEdit::returnPressed, this, &TF_fcwx::BitBtn4Click);
    // Enter in the customer box moves on to the goods box, and Enter there runs the query.
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, Edit6, qOverload<>(&QWidget::setFocus));
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_fcwx::SpeedButton2Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_fcwx::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_fcwx::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks up the sale of the typed serial number and shows it for registration. A blank box does
// nothing; an unknown number is reported and left selected, so that typing replaces it.
void TF_fcwx::SpeedButton2Click()
{
    if (Edit1->text().trimmed().isEmpty()) return;
    WaitCursor wait;
    const Repairs::SerialSale s = Repairs::findSerialSale(db_, Edit1->text());
    if (!s.found) {
        messages().info(S("该串号不存在，请重新输入！"));
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    // The goods code appears in no label, so it is kept here until Button1Click saves it.
    goods_ = s.goods;
    Label1->setText(s.name);
    Label2->setText(s.unit);
    Label3->setText(s.serial);
    Label4->setText(s.colour);
    Label5->setText(s.sold.date().toString(QStringLiteral("yyyy-MM-dd")));
    Label6->setText(QString::number(s.months) + S("个月"));
    Label7->setText(s.warrantyEnd().toString(QStringLiteral("yyyy-MM-dd")));
    const QString status = s.status(today);
    Label8->setText(status);
    // Blue is for exactly this status text; every other status shows red.
    Label8->setStyleSheet(status == S("在保") ? S("color: blue") : S("color: red"));
    // A sale without a customer leaves the three boxes as they are, so details typed by hand are
    // kept.
    if (s.hasCustomer) {
        Edit2->setText(s.customerName);
        Edit3->setText(s.contact);
        Edit4->setText(s.phone);
    }
}

// Brings the form back to its opening state. goods_ is cleared along with the labels, so the next
// registration cannot carry over the previous handset's code.
void TF_fcwx::clearRegistration()
{
    goods_.clear();
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) e->clear();
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8}) l->clear();
    DateTimePicker1->setDate(today);
    Edit5->setValue(30);
    Memo1->clear();
}

// Customer details come from the editable boxes, the handset from the last lookup. There are two
// ways to fail: an exception shows an error, and a returned text is a refusal shown as
// information. Both leave the form filled for another try, and only a successful save clears it.
void TF_fcwx::Button1Click()
{
    Repairs::HandsetCase c;
    c.customerName = Edit2->text();
    c.contact = Edit3->text();
    c.phone = Edit4->text();
    // An empty name label means no handset has been looked up, and then no goods code is passed.
    c.goods = Label1->text().isEmpty() ? QString() : goods_;
    // Taken from the lookup's label, not from Edit1, so a number typed but not searched for is not
    // saved.
    c.serial = Label3->text();
    c.note = Memo1->toPlainText();
    c.date = DateTimePicker1->date();
    c.days = Edit5->value();
    c.operatorName = session().UseName;
    QString refusal;
    try {
        refusal = Repairs::registerCase(db_, c);
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    if (!refusal.isEmpty()) {
        messages().info(refusal);
        Edit1->setFocus();
        return;
    }
    clearRegistration();
    messages().info(S("保存完成！"));
    Edit1->setFocus();
}

// Runs the list query with the frame's dates and the two text filters; it serves the frame, Enter
// in the goods box and the reload after an edit.
void TF_fcwx::BitBtn4Click()
{
    DBGridEh1->setResultSet(
        Repairs::handsetCases(db_, frame->DateTimePicker1->date(), frame->DateTimePicker2->date(), ComboBox1->currentText(), Edit6->text()));
    // Selects the first row only if the grid has no current one, so that an edit has a row to work
    // on.
    if (DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() < 0) DBGridEh1->setCurrent(0);
}

// Copies the current row into the edit dialog and reloads after a save. Any repair state other
// than "正在维修" ticks the finished button.
void TF_fcwx::SpeedButton7Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    auto v = [this](const char* f) { return DBGridEh1->currentValue(S(f)).toString(); };
    // Read before the dialog runs, because the reload replaces the rows and the id is then the
    // only way to find the case again.
    const int64_t id = DBGridEh1->currentValue(S("id")).toInt();
    TF_fcwx_xg d(db_, this);
    d.today = today;
    d.caseId = id;
    d.Edit1->setText(v("DW_Name"));
    d.Edit2->setText(v("Linkman"));
    d.Edit3->setText(v("Tel"));
    d.Edit4->setText(v("P_ID"));
    d.Label5->setText(v("P_Name"));
    d.Label6->setText(v("P_Unit"));
    d.Label7->setText(v("P_Type"));
    d.Label8->setText(v("P_Brand"));
    d.Label9->setText(v("ch"));
    // Only the date part is wanted: "2024-03-05 10:12:00" is cut to its first ten characters,
    // "2024-03-05".
    d.DateTimePicker1->setDate(QDate::fromString(v("Date_Time").left(10), QStringLiteral("yyyy-MM-dd")));
    d.Edit5->setValue(int(DBGridEh1->currentValue(S("WX_Date")).toInt()));
    d.Memo1->setPlainText(v("WX_BZ"));
    (v("WX_ZT") == S("正在维修") ? d.RadioButton1 : d.RadioButton2)->setChecked(true);
    d.Memo1->setFocus();
    const int result = editHook() ? editHook()(d) : d.exec();
    if (result != QDialog::Accepted) return;
    BitBtn4Click();
    // Selects the edited case again by id. If its new date or the filters leave it out of the
    // list, nothing matches and the selection stays as the query left it.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->model()->value(r, S("id")).toInt() == id) DBGridEh1->setCurrent(r);
}

// F5 ends here and is not passed on; the remaining keys keep QDialog's own handling.
void TF_fcwx::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(e);
}
