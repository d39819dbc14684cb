#pragma once
// Stocktaking (库存盘点): a sheet is the set of StockPD rows of one number
// (pd_id), warehouse and date. Rows are written as they are added, so an
// open sheet survives the screen; "保存" copies the header onto the rows and
// "修正库存" posts the sheet: each goods' stock becomes the count, each
// difference a stocktaking damage (kind 9, "盘点报损") or overage (kind 10,
// "盘点报溢") movement, and the rows are marked posted (PDZT 1).
//
// The difference of a row is taken against the warehouse's stock at
// posting time (not the book quantity the row recorded when it was added),
// so that after posting the stock equals the count and the sum of its
// movements; of two rows of one goods the later one wins. A shortfall takes
// batches without serial, oldest first; a count below the serials still in
// stock is refused before anything is written.

#include "core/Money.h"
#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Stocktaking {

struct Header {
    QString warehouse;  // 盘点仓库
    QString date;       // 盘点日期 "yyyy-mm-dd"
    QString number;     // 盘点单号 "PD" + yyyymmddhhmmss
    bool loaded() const { return !warehouse.isEmpty() && !number.isEmpty(); }
};

// A new sheet's header for the warehouse: today, the next free "PD" number.
Header newSheet(DbConnection& db, const QString& warehouse, const QDateTime& now = QDateTime::currentDateTime());

// The rows of the sheet (OpenPDD): id, P_ID, P_Name, Part_SL, Part_CB,
// Part_zje, PD_SL, PDZT, P_Unit, P_Type, Date_Time, U_Name, yk_sl, yk_je,
// T_P_Unit, T_P_Tm, Unit_Connec, P_Costing, in the order they were added.
ResultSet rows(DbConnection& db, const Header& h);

// The goods picker's lines staged under the sheet's number become rows
// (book quantity and cost from the warehouse's stock row unless the line
// has its own price); the staged lines are removed. Gives the rows added.
int addPicked(DbConnection& db, const Header& h, const QString& chainId);

// Barcode entry: the book quantity of the goods with that barcode in the
// sheet's warehouse (none when it has no stock row there) ...
std::optional<Money> bookOfBarcode(DbConnection& db, const QString& warehouse, const QString& barcode);
// ... and the row with the typed count; false when the goods is not found.
bool addByBarcode(DbConnection& db, const Header& h, const QString& barcode, Money count, const QString& chainId);

// 带商品盘点单 (TF_PdNew): one row for every stock row of the warehouse that
// meets the conditions, counted at its book quantity.
struct NewConditions {
    QString text;          // code, name, short name or barcode contains it
    QString category;      // category code; the root "00000001" or empty: every one
    int quantityOp = -1;   // index into comparisons(), -1: no condition on Part_SL
    Money quantity;
    int costOp = -1;       // the same on Part_CB (the unit cost)
    Money cost;
};
const QStringList& comparisons();  // "=", ">", "<", "<>", ">=", "<="
// The range text "商品类型：..." with the conditions that are ticked.
QString rangeText(const QString& categoryName, const NewConditions& c);
int addWarehouseGoods(DbConnection& db, const Header& h, const NewConditions& c, const QString& chainId);

void setCount(DbConnection& db, int64_t rowId, Money count);
void removeRow(DbConnection& db, int64_t rowId);

struct HeaderValues {
    QString handler, range, note, operatorName, chainId;
};
// 保存: the header onto every row of the sheet.
void save(DbConnection& db, const QString& number, const HeaderValues& v);
// Closing with "是": handler, range and note only.
void saveOnClose(DbConnection& db, const QString& number, const QString& handler, const QString& range, const QString& note);
// 作废, and 删除 of the open-sheet dialog: every row of the number.
void remove(DbConnection& db, const QString& number);

// The refusal of 保存 (and of the posting's header checks); empty when none.
QString saveRefusal(DbConnection& db, const Header& h, const QString& handler, Posting::Focus* focus = nullptr);

// The open sheets (TF_OpenPD): distinct PD_ID, Date_Time, W_Name, U_Name,
// Personnel_Name of rows in state 0.
struct SheetFilter {
    QString warehouse;      // empty: every one
    QString operatorName;   // empty: every one
    QDate from, to;         // both valid: the dates between, inclusive
    QString chainId;
};
ResultSet openSheets(DbConnection& db, const SheetFilter& f);
// 历史盘点单: the posted rows.
ResultSet history(DbConnection& db, const SheetFilter& f);

// 导入商品 (TF_KcPd_in): counts read from a workbook, one row a data row.
// The code and quantity columns are 1-based positions among the titles.
struct CountImport {
    QStringList lines;  // the log, one line a row, then the closing lines
    int imported = 0, failed = 0;
    QString useLog;
};
// The titles of the workbook's title row and the preselected columns
// ("商品编码", "数量"; 0 when absent). Throws Spreadsheet::Error.
CountImport importCounts(DbConnection& db, const Header& h, const QString& path, int codeColumn, int quantityColumn, const QString& chainId,
                         const QString& useName);
QStringList countTitles(const QString& path, int* codeColumn, int* quantityColumn);

// The posting.
struct Sheet {
    Header header;
    QString handler, note;
    QString operatorName, chainId;
    QDateTime now = QDateTime::currentDateTime();  // the numbers' moment and the movements' time
};

Posting::Preparation prepare(DbConnection& db, const Sheet& s);
// r.number holds the shortfall and surplus numbers used, joined by ",".
Posting::PostResult post(DbConnection& db, const Sheet& s, const Posting::Answers& answers);

}  // namespace Stocktaking
