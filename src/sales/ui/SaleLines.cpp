/*
 * Line handling for sales sheets, written against the shared frame so that different sheets can
 * use it. Each function reads the grid's current row or the picker, writes the change to the
 * database, and calls OpenPJ so that the grid and totals come from the stored lines. Whether
 * prices may be changed is decided by the caller and passed in.
 */
#include "SaleLines.h"

#include "core/Messages.h"
#include "customers/CustomerPicker.h"
#include "goods/Pickers.h"
#include "goods/ui/GoodsPickers.h"
#include "goods/ui/LineDialogs.h"
#include "kit/SheetLines.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/SheetFrame.h"
#include "session/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Edits the current line in a dialog and writes it back by its Auto_ID. Without a line or a
// current row it does nothing.
void editSaleLine(SheetFrame& sheet, bool priceRight)
{
    DataGrid* grid = sheet.DBGridEh1;
    if (!sheet.hasLines() || grid->currentRow() < 0) return;
    TF_XG_SL d(sheet.db(), &sheet);
    // Reads from whichever row is current at the time of the call. It is used again after the
    // dialog closes, so the current row must not move in between.
    const auto v = [grid](const char* f) { return grid->currentValue(QString::fromLatin1(f)); };
    d.Label4->setText(v("P_ID").toString());
    d.Label5->setText(v("P_Name").toString());
    d.Label6->setText(v("P_GN").toString());
    d.AdvEdit1->setValue(v("dj").toMoney());
    d.AdvEdit3->setValue(v("sl").toMoney());
    d.AdvEdit2->setValue(v("dzl").toMoney());
    d.Edit2->setText(v("CH").toString());
    d.Edit2->setReadOnly(true);
    d.Edit1->setText(v("bz").toString());
    if (!priceRight) {
        d.AdvEdit1->setEnabled(false);
        d.AdvEdit2->setEnabled(false);
    }
    if (d.exec() != QDialog::Accepted) return;
    SheetLines::LineValues lv;
    lv.dj = d.AdvEdit1->value();
    lv.sl = d.AdvEdit3->value();
    lv.dzl = d.AdvEdit2->value();
    // The dialog does not change these three, so they are carried over from the row to keep
    // writeBack from receiving them empty.
    lv.ch = v("CH").toString();
    lv.ys = v("YS").toString();
    lv.pz = v("PZ").toString();
    lv.bz = d.Edit1->text();
    const auto r = SheetLines::writeBack(sheet.db(), v("Auto_ID").toInt(), lv);
    // A refusal without a message stays silent. The grid is reloaded in either case and shows what
    // is really stored.
    if (r.outcome == SheetLines::EditOutcome::Refused && !r.message.isEmpty()) messages().info(r.message);
    sheet.OpenPJ();
}

// Returns true only when the pick was accepted and the grid reloaded; after a cancel the caller
// can skip its follow-up steps.
bool pickSaleGoods(SheetFrame& sheet, const SalePickerRequest& r)
{
    const QString warehouse = sheet.AdvComboBox1->currentText();
    TF_SelectSPck picker(sheet.db(), &sheet);
    QString title = QStringLiteral("选择商品 当前仓库(") + warehouse + QStringLiteral(")");
    if (!r.customerName.isEmpty()) title += QStringLiteral(" 客户：") + r.customerName;
    picker.setWindowTitle(title);
    picker.DocID = sheet.sheetId();
    picker.DwName = r.customerName;
    picker.WName = warehouse;
    picker.DefaultDzl = r.discount;
    picker.PriceLevel = r.priceLevel;
    picker.DwID = r.customerId;
    picker.fields.UseName = session().UseName;
    if (!r.priceRight) picker.setPriceReadOnly(true, true);
    picker.SpeedButton6Click();
    picker.reloadStaged();
    picker.setPartnerHistory(CustomerPicker::boughtGoods(sheet.db(), r.customerName, 4));
    if (picker.exec() != QDialog::Accepted) return false;
    sheet.OpenPJ();
    return true;
}

// Lets the user choose a price from a list for the clicked line. Customer and right are functions,
// evaluated at each click, so the handler follows a changed customer or right.
void connectSalePriceButton(SheetFrame& sheet, std::function<QString()> customerId, bool (*priceRight)())
{
    SheetFrame* f = &sheet;
    f->DBGridEh1->setEllipsisHandler([f, customerId, priceRight](int row, int) {
        if (row < 0 || !priceRight()) return;
        // The clicked row must become current first, because the goods id and Auto_ID below are
        // read from the current row.
        f->DBGridEh1->setCurrent(row);
        Money price;
        const auto prices = Pickers::priceEntries(f->db(), Pickers::Side::Sale,
                                                  f->DBGridEh1->currentValue(QStringLiteral("P_ID")).toString(), customerId());
        // Leaving the price list without a choice changes nothing.
        if (!TF_SelectPrice::choose(f, prices, price)) return;
        SheetLines::setLineValue(f->db(), SheetLines::Table::Sheet, f->DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toInt(),
                                 SheetLines::Field::Price, price);
        f->OpenPJ();
    });
}

// Copies the values from the session at each call, so a changed system parameter takes effect with
// the next call.
Sales::PostingSettings salePostingSettings()
{
    Sales::PostingSettings settings;
    settings.Fkc = session().SysParameter.Fkc;
    settings.CK_TS = session().SysParameter.CK_TS;
    settings.P_MinimumPrice_TS = session().SysParameter.P_MinimumPrice_TS;
    return settings;
}
