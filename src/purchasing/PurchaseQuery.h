#pragma once
// The purchase document query: posted purchase receipts and returns (headers
// of kinds 1 and 2, movement lines of kinds 2 and 3) over a period, as
// documents with their lines, a summary by goods and unit, the flow of lines
// and a table by goods category. They only read. Every value is bound; the
// category filter binds its ids as a list; "contains" filters match a typed %
// or _ as itself; the period is a range on Date_Time that an index serves.
// Returns are stored with negative quantities and positive prices, so they
// lower the sums of the first three views; the category table shows them
// positive under 退货 and subtracts them from the totals.

#include "db/BoundQuery.h"
#include "purchasing/PurchaseAnalyses.h"

namespace PurchaseQuery {

// The report frame's filters (period, text, categories, the whole supplier
// name, warehouse, handler) and the branch. The kind is not used.
struct Filter : PurchaseAnalyses::Filter {
    QString chainId;  // empty = every branch
};

// 进退货单查询: id Date_Time Provide_id Provide_Name W_Name InvoiceNO u_name
// YF_je SF_je YH_je yfk_je qk Personnel_Name Settlement bz Dj_zt, newest
// first. The text matches the number or the invoice number; categories do
// not narrow it. The statement is kept by the screen and run again after a
// correction.
BoundQuery documentsQuery(const Filter& f);
ResultSet documents(DbConnection& db, const Filter& f);
// The movement lines of one document, quantities and totals without sign.
ResultSet documentLines(DbConnection& db, const QString& id);

// 进退货汇总查询: P_ID P_Name T_P_Unit P_Type NoteName rksl rkje zje, one row
// per goods and line unit; rkje is the average price over receipts and
// returns alike, 0 when the quantities sum to nothing.
ResultSet summary(DbConnection& db, const Filter& f);

// 进退货流水查询: id Zt Ztsm P_ID P_Name T_P_Unit Dj sl zje Date_Time U_Name
// W_Name DW_Name Personnel_Name ch ys pz Auto_ID, newest line first.
ResultSet flow(DbConnection& db, const Filter& f);

// 进货分类查询: splx jhsl jhje thsl thje zsl zje, one row per category name.
ResultSet byCategory(DbConnection& db, const Filter& f);

}  // namespace PurchaseQuery
