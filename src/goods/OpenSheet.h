#pragma once
// The open-sheet dialogs' core: the lists of held sheets, posted receipts
// and sales, quotations and orders; the lines of the current one; choosing
// one into the operator's chooser lines (T_OpenTempSP) with the rights and
// refusals; the chooser's ticks and quantities; deleting held sheets and
// orders; and the caller's copy of the chosen lines into T_Table.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>

namespace OpenSheet {

enum class Tab { Held, Receipts, Sales, Quotations, PurchaseOrders, SalesOrders };

struct Filter {
    QString id, partner, clerk;
    bool byDate = false;
    QString from, to;  // "yyyy-mm-dd"
    bool withPosted = false;
    QString chainId;
};

// The list of a tab; held sheets are those of kind `docZt`.
ResultSet search(DbConnection& db, Tab tab, int docZt, const Filter& f);
// The lines of one document of the tab for the detail pane (none for
// quotations).
ResultSet detail(DbConnection& db, Tab tab, const QString& id);
// "临时保存单据明细", "进货单据明细" ...
QString detailTitle(Tab tab);

struct Right {
    int group = 0;
    int pos = 0;
    bool needed() const { return group != 0; }
};
// The right choosing a row of the tab needs (held sheets by kind).
Right chooseRight(Tab tab, int docZt);
// Deleting a held sheet needs the right choosing it needs; deleting an order
// its own right.
Right deleteRight(Tab tab, int docZt);

// Chooses row `row` of the tab's list: checks the right and the refusals,
// then replaces the operator's chooser lines by the document's lines.
// Gives the refusal to show ("" when the chooser lines were built; a
// quotation needs none).
QString choose(DbConnection& db, Tab tab, int docZt, const ResultSet& list, int row, const QString& useName);

// The chooser lines of the operator for the document.
ResultSet chooserLines(DbConnection& db, const QString& useName, const QString& id);
// Ticking writes Select_zt; unticking also resets T_SL to SL.
void tick(DbConnection& db, int64_t autoId, bool ticked);
void tickAll(DbConnection& db, const QString& useName, bool ticked);
// A typed quantity to open (empty gives 0); it may only be lowered:
// "数量不能大于原单据数量！" otherwise, with nothing written.
QString setQuantity(DbConnection& db, int64_t autoId, const QString& typed);

// Deletes the document of the tab (the caller has asked first). Gives the
// refusal ("进货单不能删除！", a denied right ...) or "".
QString remove(DbConnection& db, Tab tab, int docZt, const QString& id);
QString deleteQuestion(Tab tab);  // "是否要删除该单据?" / "是否要删除该订单信息?"

// The caller's copy: the sheet's lines become the ticked chooser lines with
// a quantity, in one unit of work.
void copyChosen(DbConnection& db, const QString& useName, const QString& sheetId, const QString& chosenId);

}  // namespace OpenSheet
