/*
 * Replaces serial numbers and works through stock-limit alarms, each from a filtered list screen.
 * In TF_chbg, add opens a dialog that looks up the old serial, checks the new one and makes the
 * change, and the list is then queried again. In TF_KC_BJ, changeLimit edits the limit named by
 * the selected row's alarm, and makeDocuments hands the listed rows to StockAlarms::generate. Both
 * screens call query at the end of their constructors, so the controls it reads must exist by
 * then, and both save their grid layout on closing.
 */
#include "StockCorrectionScreens.h"

#include "StockScreenParts.h"

#include "core/Messages.h"
#include "inventory/StockCorrections.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StockUi;

// ---------------------------------------------------------------------------

TF_chbg_add::TF_chbg_add(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db)
{
    // The labels in the upper box are filled by lookUp and are not editable. Label2 has a second
    // role: it remembers which serial was last looked up, and save compares against it.
    setObjectName(QStringLiteral("F_chbg_add"));
    setWindowTitle(S("增加串号变更"));
    auto* info = new QGroupBox(S("更换串号的商品信息"), this);
    auto* f1 = new QFormLayout(info);
    Label2 = new QLabel(info);
    Label4 = new QLabel(info);
    Label6 = new QLabel(info);
    Label8 = new QLabel(info);
    Label10 = new QLabel(info);
    Label10->setWordWrap(true);
    f1->addRow(S("串    号："), Label2);
    f1->addRow(S("商品编号："), Label4);
    f1->addRow(S("商品名称："), Label6);
    f1->addRow(S("颜    色："), Label8);
    f1->addRow(S("影响单据："), Label10);
    auto* input = new QGroupBox(S("输入更换串号并点击回车键"), this);
    auto* f2 = new QFormLayout(input);
    AdvEdit1 = makeEdit(input, "AdvEdit1");
    AdvEdit2 = makeEdit(input, "AdvEdit2");
    AdvEdit3 = makeEdit(input, "AdvEdit3");
    AdvEdit1->setMaxLength(50);
    AdvEdit2->setMaxLength(50);
    AdvEdit3->setMaxLength(200);
    f2->addRow(S("要更换的串号："), AdvEdit1);
    f2->addRow(S("更换后的串号："), AdvEdit2);
    f2->addRow(S("更换备注信息："), AdvEdit3);
    QPushButton* save = makeButton(this, "Button1", S("保存(F5)"));
    QPushButton* quit = makeButton(this, "Button2", S("取消(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(info);
    lay->addWidget(input);
    lay->addLayout(buttons);
    resize(460, 380);
    // Return moves through the fields in order: old serial, new serial, remark, save. The focus
    // advances only when the check for the current field succeeds; a failed check puts it back in
    // that field itself.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { if (lookUp()) AdvEdit2->setFocus(); });
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { if (checkNew()) AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_chbg_add::save);
    connect(save, &QPushButton::clicked, this, &TF_chbg_add::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // this-> is required because the local button pointer named save hides the member function
    // inside the constructor. The same applies to add in the TF_chbg constructor.
    makeShortcut(this, Qt::Key_F5, [this] { this->save(); }, Qt::WidgetWithChildrenShortcut);
}

// Returns true only when the old serial exists and its details are on display. Blank input is
// refused before the database is asked.
bool TF_chbg_add::lookUp()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        messages().info(S("请输入要更换的串号！"));
        AdvEdit1->setFocus();
        return false;
    }
    const SerialChange::Lookup l = SerialChange::lookup(db_, AdvEdit1->text());
    if (!l.found) {
        // Removes the details of an earlier serial, so they are not taken for those of the one
        // just typed. It also empties Label2, which makes save look the serial up again.
        for (QLabel* x : {Label2, Label4, Label6, Label8, Label10}) x->clear();
        messages().info(S("要更换的串号不存在，请重新输入！"));
        AdvEdit1->setFocus();
        return false;
    }
    // Shows the serial as the lookup returned it, not as typed. If the two differ, save simply
    // runs the lookup once more.
    Label2->setText(l.serial);
    Label4->setText(l.goods);
    Label6->setText(l.name);
    Label8->setText(l.colour);
    Label10->setText(l.documents);
    return true;
}

// Blank input never reaches isFree; it gets the same refusal as a serial that is already taken.
bool TF_chbg_add::checkNew()
{
    if (!AdvEdit2->text().trimmed().isEmpty() && SerialChange::isFree(db_, AdvEdit2->text())) return true;
    messages().info(S("更换后的串号已经存在，请重新输入！"));
    AdvEdit2->setFocus();
    return false;
}

// Can be reached by F5 or the button from any field, so it cannot assume that the Return steps
// were followed and repeats the checks it needs.
void TF_chbg_add::save()
{
    // Looks the old serial up again only if the text no longer matches the one on display. After a
    // lookup of A100, changing the text to A101 forces a new lookup, while an unchanged A100 skips
    // it.
    if (AdvEdit1->text().trimmed() != Label2->text() && !lookUp()) return;
    if (!checkNew()) return;
    const Posting::PostResult r = [&] {
        WaitCursor wait;
        // The request is filled by position: old serial, new serial, remark, operator. The lambda
        // ends the WaitCursor before a message can appear.
        return SerialChange::change(db_, {AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(), session().UseName});
    }();
    if (!r.posted) {
        // A refusal carries its own text for the user; without one the failure is reported as a
        // save error. In both cases the dialog stays open with its input.
        if (!r.refusal.isEmpty()) messages().info(r.refusal);
        else messages().saveFailed(r.error);
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------

TF_chbg::TF_chbg(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_chbg"));
    setWindowTitle(S("串号变更"));
    QPushButton* add = toolButton(this, "SpeedButton1", "添加", "F3");
    QPushButton* del = toolButton(this, "SpeedButton2", "删除", "F5");
    QPushButton* exp = toolButton(this, "SpeedButton3", "导出", "F7");
    QPushButton* prt = toolButton(this, "SpeedButton4", "打印", "F9");
    QPushButton* quit = toolButton(this, "SpeedButton5", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {add, del, exp, prt, quit}) bar->addWidget(b);
    bar->addStretch();
    auto* note = new QLabel(S("串号变更可以把程序中出现过的串号更换成另外一个串号，\r\n更换成功后，所有原始串号将会更换成新的串号。"), this);
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    QPushButton* go = makeButton(this, "SpeedButton6", S("查询"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(label(this, "查询日期："));
    filters->addWidget(DateTimePicker1);
    filters->addWidget(label(this, "至"));
    filters->addWidget(DateTimePicker2);
    periodButton(this, filters, DateTimePicker1, DateTimePicker2, [this] { query(); }, "SpeedButton7");
    filters->addWidget(label(this, "输入商品信息或串号查询："));
    filters->addWidget(AdvEdit1);
    filters->addWidget(go);
    filters->addStretch();
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(S("串号变更"));
    GridColumn rq = countColumn("rq", "变更日期", 135);
    DBGridEh1->setColumns({rq, GridColumn::of("ch1", "变更前串号", 130), GridColumn::of("ch2", "变更后串号", 130), GridColumn::of("P_ID", "商品编码", 90),
                           GridColumn::of("p_name", "商品名称", 130), GridColumn::of("P_Unit", "单位", 45), GridColumn::of("ys", "颜色", 60),
                           GridColumn::of("U_Name", "操作员", 70), GridColumn::of("dj_bz", "影响单据", 160), GridColumn::of("bz", "备注", 120)});
    // The key must match the one closeEvent saves under. The columns are defined first so that
    // there is something for the stored layout to apply to.
    DBGridEh1->restoreLayout(QStringLiteral("F_chbg"));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(note);
    lay->addLayout(filters);
    lay->addWidget(DBGridEh1, 1);
    // The button and the shortcut each get a copy of these lambdas, which capture nothing but
    // this, so they remain usable after the constructor returns. Export does nothing on an empty
    // grid.
    const auto exportIt = [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); };
    const auto printIt = [this] {
        GridPrintOptions o;
        o.title = S("串号变更");
        GridPrinter::preview(*DBGridEh1, o, this);
    };
    connect(add, &QPushButton::clicked, this, &TF_chbg::add);
    connect(del, &QPushButton::clicked, this, &TF_chbg::remove);
    connect(exp, &QPushButton::clicked, this, exportIt);
    connect(prt, &QPushButton::clicked, this, printIt);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(go, &QPushButton::clicked, this, &TF_chbg::query);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_chbg::query);
    makeShortcut(this, Qt::Key_F3, [this] { this->add(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { this->remove(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F7, exportIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F9, printIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    query();
}

// Passes the date range and search text on exactly as they stand. The button, Return in the search
// box, add and remove all refresh through here, so the filters apply after each change too.
void TF_chbg::query()
{
    DBGridEh1->setResultSet(SerialChange::list(db_, DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit1->text()));
}

// The dialog has already made the change when it is accepted, so all that remains is to reload the
// list and select its last row, if the filters leave any.
void TF_chbg::add()
{
    TF_chbg_add dlg(db_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    query();
    if (DBGridEh1->rowCount()) DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

void TF_chbg::remove()
{
    // Without a current row there would be no id to act on.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    if (!messages().question(S("是否要删除该信息?"))) return;
    // id is not one of the grid's columns, so the result of SerialChange::list has to include it.
    SerialChange::removeLog(db_, DBGridEh1->currentValue(QStringLiteral("id")).toInt());
    query();
}

// The quit button and Esc both call close, so each way out passes through here and stores the
// column layout.
void TF_chbg::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(QStringLiteral("F_chbg"));
    e->accept();
}

// ---------------------------------------------------------------------------

TF_KC_BJSL::TF_KC_BJSL(QWidget* parent) : QDialog(parent)
{
    // The window title and the texts of Label5 and Label7 are left empty here. changeLimit sets
    // them to the upper or lower wording, which is why the form uses labels and not fixed captions
    // for those rows.
    setObjectName(QStringLiteral("F_KC_BJSL"));
    Label2 = new QLabel(this);
    Label4 = new QLabel(this);
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    Label7 = new QLabel(this);
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    // Admits whole numbers from 0 to 999999999, which fits in an int, and blocks letters and minus
    // signs while typing. Return is passed on by the line edit only while the text satisfies the
    // validator.
    AdvEdit1->setValidator(new QIntValidator(0, 999999999, AdvEdit1));
    auto* form = new QFormLayout;
    form->addRow(S("商品名称："), Label2);
    form->addRow(S("库存数量："), Label4);
    form->addRow(Label5, Label6);
    form->addRow(Label7, AdvEdit1);
    QPushButton* ok = makeButton(this, "Button1", S("确定"));
    QPushButton* quit = makeButton(this, "Button2", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_KC_BJ::TF_KC_BJ(DbConnection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("F_KC_BJ"));
    setWindowTitle(S("库存报警"));
    QPushButton* exp = toolButton(this, "SpeedButton1", "导出", "F2");
    QPushButton* prt = toolButton(this, "SpeedButton2", "打印", "F3");
    QPushButton* limit = toolButton(this, "SpeedButton3", "修改数量", "F4");
    QPushButton* make = toolButton(this, "SpeedButton4", "生成单据", "F5");
    QPushButton* quit = toolButton(this, "SpeedButton5", "退出", "Esc");
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {exp, prt, limit, make, quit}) bar->addWidget(b);
    bar->addStretch();
    AdvEdit1 = makeEdit(this, "AdvEdit1");
    AdvEdit1->setMaxLength(50);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // The order is part of the logic: query reads the index, with 1 for the upper and 2 for the
    // lower alarms, so a new entry must not shift these two.
    AdvComboBox1->addItems({S("所有报警"), S("上限报警"), S("下限报警")});
    QPushButton* go = makeButton(this, "SpeedButton6", S("查询"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(label(this, "商品编码或名称："));
    filters->addWidget(AdvEdit1);
    filters->addWidget(label(this, "报警类型："));
    filters->addWidget(AdvComboBox1);
    filters->addWidget(go);
    filters->addStretch();
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitle(S("库存报警"));
    DBGridEh1->setColumns({firstColumn("p_id", "商品编码", 100), countColumn("p_name", "商品名称", 160), GridColumn::of("P_Unit", "单位", 45),
                           GridColumn::of("P_Type", "规格", 80), GridColumn::of("sl", "库存数量", 80, "0.00"),
                           GridColumn::of("P_StockUp", "库存上限", 80, "0"), GridColumn::of("P_StockDown", "库存下限", 80, "0"),
                           GridColumn::of("lx", "报警类型", 80)});
    DBGridEh1->restoreLayout(QStringLiteral("F_KC_BJ"));
    // The toolbar button, the context menu and the shortcut share these two lambdas, so a change
    // here reaches all three.
    const auto exportIt = [this] { if (DBGridEh1->rowCount()) exportGrid(*DBGridEh1, this); };
    const auto printIt = [this] {
        GridPrintOptions o;
        o.title = S("库存报警");
        o.subtitle = S("报警类型：") + AdvComboBox1->currentText();
        GridPrinter::preview(*DBGridEh1, o, this);
    };
    auto* menu = new QMenu(this);
    menu->addAction(S("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, true); });
    menu->addAction(S("导    出"), this, exportIt);
    menu->addAction(S("打    印"), this, printIt);
    menu->addAction(S("修改数量"), this, &TF_KC_BJ::changeLimit);
    menu->addAction(S("生成单据"), this, &TF_KC_BJ::makeDocuments);
    popupMenu(DBGridEh1, menu);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addLayout(filters);
    lay->addWidget(DBGridEh1, 1);
    connect(exp, &QPushButton::clicked, this, exportIt);
    connect(prt, &QPushButton::clicked, this, printIt);
    connect(limit, &QPushButton::clicked, this, &TF_KC_BJ::changeLimit);
    connect(make, &QPushButton::clicked, this, &TF_KC_BJ::makeDocuments);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(go, &QPushButton::clicked, this, &TF_KC_BJ::query);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_KC_BJ::query);
    // activated fires when the user picks an entry, even the one already selected, and not when
    // code sets the index.
    connect(AdvComboBox1, &QComboBox::activated, this, [this](int) { query(); });
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, [this](int) { changeLimit(); });
    makeShortcut(this, Qt::Key_F2, exportIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, printIt, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F4, [this] { changeLimit(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F5, [this] { makeDocuments(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_Escape, [this] { close(); }, Qt::WidgetWithChildrenShortcut);
    query();
}

// Maps the combo index to an alarm type; every index other than 1 and 2, including -1 for no
// selection, lists all alarms.
void TF_KC_BJ::query()
{
    WaitCursor wait;
    const int t = AdvComboBox1->currentIndex();
    DBGridEh1->setResultSet(StockAlarms::list(db_, t == 1 ? StockAlarms::Type::Upper : t == 2 ? StockAlarms::Type::Lower : StockAlarms::Type::All,
                                              AdvEdit1->text()));
}

// Edits one limit of the selected goods. Which one depends on the alarm in the row, not on the
// type chosen in the filter.
void TF_KC_BJ::changeLimit()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0) return;
    // The code is copied out before query replaces the result set, because it is needed afterwards
    // to find the row again.
    const QString goods = DBGridEh1->currentValue(QStringLiteral("p_id")).toString();
    // Compares with the row's own alarm text, which is worded differently from the filter entry,
    // so it must match what StockAlarms::list returns. Any other text is treated as a lower alarm.
    const bool upper = DBGridEh1->currentValue(QStringLiteral("lx")).toString() == S("超出上限");
    TF_KC_BJSL dlg(this);
    dlg.SpID = goods;
    dlg.Label2->setText(DBGridEh1->currentValue(QStringLiteral("p_name")).toString());
    dlg.Label4->setText(DBGridEh1->currentValue(QStringLiteral("sl")).toMoney().toString());
    // For a row marked as over the upper limit this reads P_StockUp, and the title, captions and
    // setLimit call below follow the same flag; otherwise all of them concern P_StockDown.
    const Money limit = DBGridEh1->currentValue(upper ? QStringLiteral("P_StockUp") : QStringLiteral("P_StockDown")).toMoney();
    dlg.setWindowTitle(upper ? S("修改库存上限") : S("修改库存下限"));
    dlg.Label5->setText(upper ? S("库存上限：") : S("库存下限："));
    dlg.Label6->setText(limit.toString());
    dlg.Label7->setText(upper ? S("输入库存上限：") : S("输入库存下限："));
    // The input accepts whole numbers only, so it starts from the limit rounded to units, while
    // Label6 above it shows the limit unrounded.
    dlg.AdvEdit1->setText(QString::number(limit.roundToUnits()));
    if (dlg.exec() != QDialog::Accepted) return;
    StockAlarms::setLimit(db_, goods, upper, dlg.AdvEdit1->text().toLongLong());
    query();
    // Puts the selection back on the same goods after the reload. If the new limit has ended the
    // alarm, no row matches and nothing is selected here. If several rows match, the last one
    // stays current, since the loop does not stop at the first.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->model()->value(r, QStringLiteral("p_id")).toString() == goods) DBGridEh1->setCurrent(r);
}

// Asks for confirmation, then has documents generated from the listed alarms. An empty list
// returns before the dialog is built.
void TF_KC_BJ::makeDocuments()
{
    if (DBGridEh1->rowCount() == 0) return;
    // The dialog lives on the stack and owns the label and buttons created for it, so they all go
    // away together when the function returns.
    QDialog confirm(this);
    confirm.setObjectName(QStringLiteral("F_KC_BJDJ"));
    confirm.setWindowTitle(S("生成相应的单据"));
    auto* lay = new QVBoxLayout(&confirm);
    lay->addWidget(new QLabel(S("系统可根据报警的结果产生进货单或退货单，保存成临时单据，\r\n\r\n您可以通过进货或退货窗口中的“打开”功能调出单据。这样\r\n\r\n"
                                "极大地提高了工作效率。\r\n"),
                              &confirm));
    QPushButton* ok = makeButton(&confirm, "Button1", S("确定"));
    QPushButton* quit = makeButton(&confirm, "Button2", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &confirm, &QDialog::accept);
    connect(quit, &QPushButton::clicked, &confirm, &QDialog::reject);
    if (confirm.exec() != QDialog::Accepted) return;
    // Refers to the grid's own result set, not a copy, so it must not be reloaded before generate
    // returns. The rows are those of the last query, which means that the search text and alarm
    // type also decide what is generated.
    const ResultSet& rows = *DBGridEh1->model()->resultSet();
    const StockAlarms::Generated g = StockAlarms::generate(db_, rows, session().ChainID);
    if (!g.result.posted) {
        // The error text takes precedence, and the refusal is shown when there is none, so both
        // kinds of failure go through the same message.
        messages().saveFailed(g.result.error.isEmpty() ? g.result.refusal : g.result.error);
        return;
    }
    messages().show(S("保存的进货单号为：[") + g.receipt + S("]\r\n保存的退货单号为：[") + g.purchaseReturn + S("]"), S("保存成功"),
                    MessageService::Icon::Information);
}

// Stores the layout under the key that the constructor restores from; a different key would lose
// the user's column settings.
void TF_KC_BJ::closeEvent(QCloseEvent* e)
{
    DBGridEh1->saveLayout(QStringLiteral("F_KC_BJ"));
    e->accept();
}

// Registers just the two list screens; the dialogs are created directly by the methods that need
// them. Each factory fetches the connection when its screen is opened.
void registerStockCorrectionScreens()
{
    ScreenRegistry& r = screens();
    r.registerScreen(QStringLiteral("F_chbg"), [](const OpenRequest& q) -> QWidget* { return new TF_chbg(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_KC_BJ"), [](const OpenRequest& q) -> QWidget* { return new TF_KC_BJ(DM()->ADOConnection1(), q.parent); });
}
