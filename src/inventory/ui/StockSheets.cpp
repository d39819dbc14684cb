/*
 * Runs the transfer, damage and overage sheets through one screen class that branches on the sheet
 * kind. The kind is first turned into the frame's texts, switches and grid columns; the
 * constructor then fills the warehouse and clerk lists, takes a number and loads the lines stored
 * under it. Goods that are picked, scanned or edited go to the database under that number, and
 * OpenPJ reads them back into the grid, so it has to follow a change. Saving hands a prepare and a
 * post step to runPosting, which share one snapshot of the header. The form names are registered
 * at the end with factories that build a screen on request.
 */
#include "StockSheets.h"

#include "StockQueryScreens.h"
#include "StockQuery.h"
#include "StocktakingScreen.h"
#include "StockCorrectionScreens.h"
#include "SplitBundleScreens.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/Messages.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/SheetLines.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/Popedom.h"
#include "session/DataModule.h"
#include "session/Operators.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "reports/ui/ReportHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using Kind = Inventory::SheetKind;

namespace {

::SheetKind frameKind(Kind k)
{
    ::SheetKind f;
    // These defaults have to stand before the switch, because a case sets just what its kind
    // needs. serialEntry is not among them: it keeps the default of the frame's SheetKind until
    // the overage case turns it off.
    f.partner = f.payment = f.amounts = f.handlerAdd = false;
    f.discountColumn = f.sheetDiscount = f.prepayment = f.invoice = f.openButton = f.customerMenu = false;
    switch (k) {
    case Kind::Transfer:
        f.formName = QStringLiteral("F_KC_Change");
        f.caption = QStringLiteral("库存调拔");
        f.title = QStringLiteral("库存调拔单");
        f.closeQuestion = QStringLiteral("有商品正在进行调拔是否确认要退出?");
        f.warehouseLabel = QStringLiteral("发货仓库：");
        // The transfer is the one kind with a second warehouse; the other cases leave this label
        // at its default.
        f.secondWarehouseLabel = QStringLiteral("收货仓库：");
        f.numbers = DocumentNumbers::Sequence::Transfer;
        break;
    case Kind::Damage:
        f.formName = QStringLiteral("F_Bsd");
        f.caption = f.title = QStringLiteral("报损单");
        f.closeQuestion = QStringLiteral("有商品正在进行报损是否确认要退出?");
        f.warehouseLabel = QStringLiteral("报损仓库：");
        f.numbers = DocumentNumbers::Sequence::Damage;
        break;
    case Kind::Overage:
        f.formName = QStringLiteral("F_Byd");
        f.caption = f.title = QStringLiteral("报溢单");
        f.closeQuestion = QStringLiteral("有商品正在进行报溢是否确认要退出?");
        f.warehouseLabel = QStringLiteral("报溢仓库：");
        // An overage takes no scanned serials. serialEntered returns at once for this kind and F2
        // does not move the focus to Edit6, so all three places have to change together.
        f.serialEntry = false;
        f.numbers = DocumentNumbers::Sequence::Overage;
        break;
    }
    return f;
}

// Builds each column once, with its footer and edit flag, and lets the switch choose the set and
// order. A transfer shows neither dj nor zje because its lines carry price 0; an overage puts the
// colour before the serial, the reverse of the other two.
std::vector<GridColumn> columnsOf(Kind k)
{
    GridColumn id = GridColumn::of("P_ID", "商品编码", 90);
    id.footer = GridColumn::Footer::Text;
    id.footerText = QStringLiteral("记录数：");
    GridColumn name = GridColumn::of("P_Name", "商品名称", 170);
    name.footer = GridColumn::Footer::Count;
    const GridColumn unit = GridColumn::of("T_P_Unit", "单位", 45);
    const GridColumn ch = GridColumn::of("CH", "串号", 130);
    const GridColumn ys = GridColumn::of("YS", "颜色", 60);
    GridColumn dj = GridColumn::of("dj", "单价", 80, "0.00");
    // dj, sl and bz are opened for typing here; the remaining columns keep GridColumn's own
    // default. zje stays out because it is the line's total, not an input.
    dj.readOnly = false;
    GridColumn sl = GridColumn::of("sl", "数量", 60, "0.00");
    sl.readOnly = false;
    sl.footer = GridColumn::Footer::Sum;
    GridColumn zje = GridColumn::of("zje", "总金额", 90, "0.00");
    zje.footer = GridColumn::Footer::Sum;
    GridColumn bz = GridColumn::of("bz", "备注", 160);
    bz.readOnly = false;
    switch (k) {
    case Kind::Transfer: return {id, name, unit, ch, ys, sl, bz};
    case Kind::Damage: return {id, name, unit, ch, ys, dj, sl, zje, bz};
    case Kind::Overage: return {id, name, unit, ys, ch, dj, sl, zje, bz};
    }
    // Reached just for a value outside the three enumerators; without it such a call would run off
    // the end of a function that must return a vector.
    return {};
}

// The picker's tab sheets of these captions are hidden.
void hideTabs(QTabWidget* pages, const QStringList& captions)
{
    // Hiding a tab leaves count() and the indexes as they are, so the loop can go on while it
    // hides. Captions that match no tab are ignored, which lets addGoods pass one list to both
    // page controls.
    for (int i = 0; i < pages->count(); ++i)
        if (captions.contains(pages->tabText(i))) pages->setTabVisible(i, false);
}

// setUpReport loads the template by this name, so preview, design and the print after posting all
// share one template per kind.
QString templateOf(Kind k)
{
    switch (k) {
    case Kind::Transfer: return QStringLiteral("dbd");
    case Kind::Damage: return QStringLiteral("bsd");
    case Kind::Overage: return QStringLiteral("byd");
    }
    return QString();
}

}  // namespace

StockSheetScreen::StockSheetScreen(DbConnection& db, Kind kind, QWidget* parent)
    : SheetFrame(db, frameKind(kind), parent), stock_(kind)
{
    // The columns must exist before restoreLayout below applies the stored layout to them.
    DBGridEh1->setColumns(columnsOf(kind));
    AdvComboBox1->clear();
    AdvComboBox1->addItems(session().UseWareList);
    // Starts with no warehouse chosen, so currentText() is empty; addGoods and serialEntered test
    // for that before they touch stock.
    AdvComboBox1->setCurrentIndex(-1);
    if (kind == Kind::Transfer) {
        AdvComboBox4->clear();
        // The receiving warehouse is chosen from Operators::warehouseNames, not from the session's
        // UseWareList used above, so the two boxes of a transfer can offer different names.
        AdvComboBox4->addItems(Operators::warehouseNames(db));
        AdvComboBox4->setCurrentIndex(-1);
    }
    AdvComboBox2->clear();
    AdvComboBox2->addItems(Operators::activeClerks(db));
    AdvComboBox2->setCurrentIndex(-1);
    // Comes after the lists are filled, since a remembered choice can be selected only if its
    // entry is already there.
    restoreChoices();
    // The transfer remembers its print choice and handler only.
    if (kind == Kind::Transfer) AdvComboBox1->setCurrentIndex(-1);
    Edit6->clear();
    setSheetDate(QDate::currentDate());
    // The number comes before OpenPJ because the lines are kept under the sheet's number.
    takeNumber();
    OpenPJ();
    // The constructor's parameter hides the frame's kind() function, so this-> is required here.
    DBGridEh1->restoreLayout(this->kind().formName);
    // Sends the receiving warehouse's key events through eventFilter, which moves the focus on
    // when Enter is pressed.
    for (QWidget* w : {static_cast<QWidget*>(AdvComboBox4)}) w->installEventFilter(this);

    // The right is checked at each click, not when the menu is built, so its current state decides
    // what SeTtitle is told.
    GridMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(*DBGridEh1, CheckPopedom(Rights::Other, 9)); });
    GridMenu->addAction(QStringLiteral("添加商品"), this, [this] { addGoods(); });
    GridMenu->addAction(QStringLiteral("修改商品"), this, [this] { editLine(); });
    GridMenu->addAction(QStringLiteral("删除商品"), this, [this] { deleteLine(); });
    GridMenu->addAction(QStringLiteral("打印单据"), this, [this] { printSheet(); });
    if (kind != Kind::Transfer)
        GridMenu->addAction(QStringLiteral("单据设置"), this, [this] {
            // setUpReport runs before the designer opens, so the template is designed with the
            // current sheet's lines and variables bound. The host is local and ends with the
            // click.
            ReportHost host(window());
            setUpReport(host);
            host.DesignReport();
        });
    GridMenu->addAction(QStringLiteral("保    存"), this, [this] { saveSheet(); });
    SpeedButton5->setText(QStringLiteral("保存(F5)"));
}

void StockSheetScreen::NewSheet()
{
    // Warehouse, handler and note are left as they stand; just the date and number are renewed
    // here. OpenPJ comes last, because until then the grid still shows the lines of the previous
    // number.
    setSheetDate(QDate::currentDate());
    takeNumber();
    OpenPJ();
}

// Copies the header fields and the session's operator and chain into a plain value, so posting
// does not depend on the widgets. The lines are not copied; s.id is the link to them.
Inventory::StockSheet StockSheetScreen::sheetValues() const
{
    Inventory::StockSheet s;
    s.kind = stock_;
    s.id = sheetId();
    s.date = DateTimePicker1->date();
    s.warehouse = AdvComboBox1->currentText();
    // For damage and overage toWarehouse keeps its default.
    if (stock_ == Kind::Transfer) s.toWarehouse = AdvComboBox4->currentText();
    s.handler = AdvComboBox2->currentText();
    s.note = Edit8->text();
    s.operatorName = session().UseName;
    s.chainId = session().ChainID;
    return s;
}

// Staged lines sit in the database under the sheet number and would outlive the screen if they
// were not dropped here.
void StockSheetScreen::sheetClosing() { SheetLines::dropStaged(db(), sheetId()); }

// An overage picks with TF_SelectSP and needs no warehouse first. Transfer and damage pick with
// TF_SelectSP1 from one warehouse and are refused until it is chosen. Either way the grid is
// reloaded after an accepted picker and left alone after a cancelled one.
void StockSheetScreen::addGoods()
{
    const QString ware = AdvComboBox1->currentText();
    if (stock_ == Kind::Overage) {
        TF_SelectSP picker(db(), this);
        picker.DocID = sheetId();
        picker.DwName.clear();
        picker.Tag = 1;
        picker.fields.UseName = session().UseName;
        const QStringList hidden{QStringLiteral("该商品的详细库存"), QStringLiteral("该供货商进货记录"), QStringLiteral("该商品进货记录"),
                                 QStringLiteral("该供货商供过货的商品")};
        hideTabs(picker.PageControl1, hidden);
        hideTabs(picker.PageControl2, hidden);
        // These two calls need DocID, Tag and the user name set above, and must run before exec()
        // so the dialog opens with its lists loaded.
        picker.SpeedButton6Click();
        picker.reloadStaged();
        if (picker.exec() == QDialog::Accepted) OpenPJ();
        return;
    }
    if (ware.isEmpty()) {
        messages().info(stock_ == Kind::Transfer ? QStringLiteral("请选择发货仓库！") : QStringLiteral("请选择报损仓库！"));
        AdvComboBox1->setFocus();
        return;
    }
    TF_SelectSP1 picker(db(), this);
    picker.setWindowTitle(QStringLiteral("选择商品 当前仓库(") + ware + QStringLiteral(")"));
    picker.DocID = sheetId();
    picker.WName = ware;
    // The same picker serves several sheets and is told which by Tag; the stocktaking screen
    // passes 4.
    picker.Tag = stock_ == Kind::Transfer ? 3 : 1;
    picker.fields.UseName = session().UseName;
    hideTabs(picker.PageControl2, {QStringLiteral("该商品退货记录"), QStringLiteral("该供货商退货记录")});
    // Transfer lines carry price 0, so prices are locked in the picker and the price and total
    // columns of its chosen lines are hidden. They are matched by title, so a retitled column
    // would show again.
    if (stock_ == Kind::Transfer) {
        picker.setPriceReadOnly(true, true);
        // The chosen lines without "单价" and "总金额".
        const auto& cols = picker.DBGridEh3->columns();
        for (int c = 0; c < int(cols.size()); ++c)
            if (cols[size_t(c)].title == QStringLiteral("单价") || cols[size_t(c)].title == QStringLiteral("总金额"))
                picker.DBGridEh3->hideForNow(c);
    }
    picker.SpeedButton6Click();
    picker.reloadStaged();
    if (picker.exec() != QDialog::Accepted) return;
    OpenPJ();
    // The receiving warehouse is the next header field a transfer needs, so the focus goes
    // straight there.
    if (stock_ == Kind::Transfer) AdvComboBox4->setFocus();
}

// Adds one piece by its serial number with quantity 1. The warehouse is demanded first because the
// serial is looked up in it; the box is emptied on that refusal so that the next scan does not
// join the old text.
void StockSheetScreen::serialEntered()
{
    if (stock_ == Kind::Overage) return;
    if (AdvComboBox1->currentText().isEmpty()) {
        messages().info(stock_ == Kind::Transfer ? QStringLiteral("请先选择发货仓库！") : QStringLiteral("请先选择仓库！"));
        Edit6->clear();
        AdvComboBox1->setFocus();
        return;
    }
    const QString text = Edit6->text().trimmed();
    if (text.isEmpty()) return;
    // The transfer passes an explicit zero price, while the damage call omits the argument and
    // takes addScannedSerial's own default.
    const bool added =
        stock_ == Kind::Transfer
            // A transfer line carries price 0 however it was entered.
            ? SheetLines::addScannedSerial(db(), sheetId(), text, AdvComboBox1->currentText(), session().UseName, Money(1), Money())
            : SheetLines::addScannedSerial(db(), sheetId(), text, AdvComboBox1->currentText(), session().UseName, Money(1));
    // The serial is already held in text, so the box can be emptied for the next scan whatever the
    // outcome.
    Edit6->clear();
    if (!added) {
        messages().info(SheetLines::serialRefusal(db(), sheetId(), text, AdvComboBox1->currentText()));
        Edit6->setFocus();
        return;
    }
    OpenPJ();
    // Takes the last row as the line just added, which holds as long as OpenPJ lists new lines at
    // the end.
    DBGridEh1->setCurrent(DBGridEh1->rowCount() - 1);
}

// A damage line is edited in TF_sl, with units and barcode, and written by writeDamageLine; the
// other kinds use TF_XG_SL and writeBack. Both branches then reload the grid and look the line up
// again.
void StockSheetScreen::editLine()
{
    if (!hasLines() || DBGridEh1->currentRow() < 0) return;
    // Reads the current row at the moment of the call, so every use has to come before OpenPJ
    // replaces the rows; autoId is kept for afterwards.
    const auto v = [this](const char* f) { return DBGridEh1->currentValue(QString::fromLatin1(f)); };
    const int64_t autoId = v("Auto_ID").toInt();
    if (stock_ == Kind::Damage) {
        TF_sl d(this);
        d.Label5->setText(v("P_ID").toString());
        d.Label6->setText(v("P_Name").toString());
        d.Label7->setText(v("P_Type").toString());
        d.Label8->setText(v("P_Brand").toString());
        d.PriceLabel->setText(QStringLiteral("报损单价："));
        d.AdvEdit1->setValue(v("dj").toMoney());
        d.AdvEdit2->setValue(v("sl").toMoney());
        d.Edit1->setText(v("bz").toString());
        d.RetailPrice = v("P_RetailPrice").toMoney();
        // Unit_Connec is read as fixed-point Money and cut to a whole number: a value of 12 has
        // raw() of 12 times Scale and gives 12, and 12.5 would also give 12.
        d.UnitConnec = int(v("Unit_Connec").toMoney().raw() / Money::Scale);
        const QString aux = v("P_A_Unit").toString();
        d.setUnits(v("P_Unit").toString(), aux, v("Unit_Connec_BZ").toString(), v("T_P_Unit").toString());
        // A serial stands for a single piece, so the quantity of such a line may not be changed.
        if (SheetLines::isSerialLine(v("CH").toString())) d.AdvEdit2->setReadOnly(true);
        if (d.exec() != QDialog::Accepted) return;
        const QString unit = d.unitName().isEmpty() ? v("T_P_Unit").toString() : d.unitName();
        // The barcode must match the unit: the auxiliary unit stores P_Tm1, any other P_Tm. An
        // empty P_A_Unit never counts as chosen, even if the unit name is empty too.
        const bool auxChosen = !aux.isEmpty() && unit == aux;
        Inventory::writeDamageLine(db(), autoId, d.AdvEdit1->value(), d.AdvEdit2->value(), unit,
                                   auxChosen ? v("P_Tm1").toString() : v("P_Tm").toString(), d.Edit1->text());
    } else {
        TF_XG_SL d(db(), this);
        d.setGoods({v("P_ID").toString(), v("P_Name").toString(), v("P_GN").toString()});
        // Holds the line as it was before the dialog; the fields are filled by position, and the
        // locked ones are restored from here afterwards.
        SheetLines::LineValues lv{v("dj").toMoney(), v("sl").toMoney(), v("dzl").toMoney(), v("CH").toString(), v("YS").toString(),
                                  v("bz").toString(), v("PZ").toString()};
        d.setLine(lv, false, true);
        d.AdvEdit2->setEnabled(false);
        if (stock_ == Kind::Transfer) {
            for (QWidget* w : std::initializer_list<QWidget*>{d.Edit2, d.ComboBox1, d.ComboBox2, d.SpeedButton1}) w->setEnabled(false);
            d.AdvEdit1->setEnabled(false);  // the transfer moves at cost, its price stays 0
        }
        if (d.exec() != QDialog::Accepted) return;
        SheetLines::LineValues out = d.values();
        // The dialog's dzl is replaced by the stored one for both kinds. A transfer also takes
        // back dj, ch, ys and pz, which leaves quantity and note as the values it can change.
        out.dzl = lv.dzl;
        if (stock_ == Kind::Transfer) {
            out.dj = lv.dj;
            out.ch = lv.ch;
            out.ys = lv.ys;
            out.pz = lv.pz;
        }
        const auto r = SheetLines::writeBack(db(), autoId, out);
        // A refusal does not return early: the reload below brings the stored values back into the
        // grid.
        if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
    }
    OpenPJ();
    // The reload may have moved the line, so it is found by Auto_ID and not by its old row. If it
    // is gone, the last row ends up current.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        DBGridEh1->setCurrent(r);
        if (DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toInt() == autoId) break;
    }
}

// Loads the template first and then binds the lines and variables by the names the template uses,
// so a renamed variable here needs the same change there. It reads the widgets directly and so
// works for an unsaved sheet as well.
void StockSheetScreen::setUpReport(ReportHost& host) const
{
    host.LoadFromFile(templateOf(stock_));
    ReportRoutines::LoadReport(host.data());
    host.bind(QStringLiteral("RMDBDataSet1"), lines());
    host.setVariable(QStringLiteral("日期"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    host.setVariable(QStringLiteral("单号"), sheetId());
    switch (stock_) {
    case Kind::Transfer:
        host.setVariable(QStringLiteral("发货仓库"), AdvComboBox1->currentText());
        host.setVariable(QStringLiteral("收货仓库"), AdvComboBox4->currentText());
        break;
    case Kind::Damage: host.setVariable(QStringLiteral("报损仓库"), AdvComboBox1->currentText()); break;
    case Kind::Overage: host.setVariable(QStringLiteral("报溢仓库"), AdvComboBox1->currentText()); break;
    }
    host.setVariable(QStringLiteral("经办人"), AdvComboBox2->currentText());
    host.setVariable(QStringLiteral("备注"), Edit8->text());
    host.setVariable(QStringLiteral("操作员"), session().UseName);
}

void StockSheetScreen::printSheet()
{
    if (!hasLines()) return;
    ReportHost host(window());
    setUpReport(host);
    host.ShowReport();
}

void StockSheetScreen::saveSheet()
{
    // F5 and the menu entry reach this method without the button, so a disabled button has to be
    // checked here to block them too.
    if (!SpeedButton5->isEnabled()) return;
    SaveSheet();
}

// The steps capture locals by reference, so runPosting has to finish with them before it returns.
// prepare fills sheet from the widgets and post uses that same copy, so post depends on prepare
// having run.
bool StockSheetScreen::SaveSheet()
{
    Inventory::PostingSettings settings;
    settings.Fkc = session().SysParameter.Fkc;
    settings.CK_TS = session().SysParameter.CK_TS;
    Inventory::StockSheet sheet;
    PostingSteps steps;
    steps.prepare = [&] {
        sheet = sheetValues();
        return Inventory::prepare(db(), sheet, settings);
    };
    steps.post = [&](const Posting::Answers& a) { return Inventory::post(db(), sheet, settings, a); };
    // The lines still shown are the posted ones: the print after posting
    // shows them.
    return runPosting(steps);
}

// Has to run before NewSheet, which replaces the number and the lines that setUpReport reads.
bool StockSheetScreen::printPosted()
{
    printAfterSave(window(), [this](ReportHost& host) { setUpReport(host); });
    return true;
}

// In a transfer Enter is consumed once the focus has moved; from the note or another widget next
// stays null and the frame's filter decides.
bool StockSheetScreen::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves on: sending warehouse, receiving warehouse, handler, note.
    if (stock_ == Kind::Transfer && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QWidget* next = nullptr;
            if (o == AdvComboBox1) next = AdvComboBox4;
            else if (o == AdvComboBox4) next = AdvComboBox2;
            else if (o == AdvComboBox2) next = Edit8;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    } else if (stock_ != Kind::Transfer && e->type() == QEvent::KeyPress && (o == AdvComboBox1 || o == AdvComboBox2)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning false hands the key to the box itself and skips the frame's filter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return false;  // no chain between header fields
    }
    return SheetFrame::eventFilter(o, e);
}

// Handled keys are accepted at the end so they do not travel on to the parent. Unknown keys return
// early and leave that decision to the frame. F2 on an overage is accepted but does nothing.
void StockSheetScreen::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: requestClose(); break;
    case Qt::Key_F5: saveSheet(); break;
    case Qt::Key_F8: addGoods(); break;
    case Qt::Key_F9: editLine(); break;
    case Qt::Key_F10: deleteLine(); break;
    case Qt::Key_F2:
        if (stockKind() != Kind::Overage) Edit6->setFocus();
        break;
    default: SheetFrame::keyPressEvent(e); return;
    }
    e->accept();
}

TF_KC_Change::TF_KC_Change(DbConnection& db, QWidget* parent) : StockSheetScreen(db, Kind::Transfer, parent) {}
TF_Bsd::TF_Bsd(DbConnection& db, QWidget* parent) : StockSheetScreen(db, Kind::Damage, parent) {}
TF_Byd::TF_Byd(DbConnection& db, QWidget* parent) : StockSheetScreen(db, Kind::Overage, parent) {}

void registerInventoryScreens()
{
    registerStockQueryScreens();
    registerStocktakingScreens();
    registerStockCorrectionScreens();
    registerSplitBundleScreens();
    auto& r = screens();
    r.registerScreen(QStringLiteral("F_KC_Change"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_KC_Change(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Bsd"), [](const OpenRequest& q) -> QWidget* { return new TF_Bsd(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_Byd"), [](const OpenRequest& q) -> QWidget* { return new TF_Byd(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_KC_ChangeCX"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_KC_ChangeCX(DM()->ADOConnection1(), q.parent); });
    r.registerScreen(QStringLiteral("F_BsByCX"),
                     [](const OpenRequest& q) -> QWidget* { return new TF_BsByCX(DM()->ADOConnection1(), q.parent); });
}
