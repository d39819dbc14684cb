#pragma once
// The business history (经营历程): every posted document that has movement
// lines, one row per document number, kind, kind text, time, operator,
// warehouse, partner, staff member and payment method of its lines (so an
// exchange, a transfer and a repair order with labour show two rows); and
// the same of the red-reversed documents from the archive. Customer-side
// rows carry their PJ_CK header's amounts, supplier-side rows their PJ_RK
// header's, stock documents (kinds 7 to 14) the sum of price x quantity of
// their lines. The un-posting records (反结账记录) of the held-sheet table
// and the serial history (串号变动查询) of the movement lines.

#include "db/DbConnection.h"

#include <QDate>
#include <QString>

namespace DocumentJournal {

// The kind list: "所有单据", "进货单", "进货退货单", "销售单", "销售退货单",
// "调拔单", "报损单", "报溢单", "拆分单", "捆绑单".
QStringList kindNames();

struct Filter {
    QDate from, to;
    QString number;  // contained in the line's number or invoice number when not blank
    int kind = 0;    // position in kindNames()
    QString warehouse, handler, settlement;  // empty: every one
    QString partner;                         // the partner's whole name when not blank
};

// Columns: id, zt, ztsm, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name,
// Settlement, bz, ys, ss, yh_je, yfk_je, qkje, and hid: the header document
// a row's amounts belong to (empty for stock documents), so that sums count
// each header once.
ResultSet posted(DbConnection& db, const Filter& f);
// The same of the archive (yfk_je 0; qkje without the prepayment).
ResultSet reversed(DbConnection& db, const Filter& f);

// The partner picker: suppliers, customers, members not stopped whose id,
// name, short name or telephone contains the text (all for a blank text):
// id, mc, lx, dh, dz.
ResultSet partners(DbConnection& db, const QString& text);

// The un-posted and deleted documents kept as held sheets, by the time of
// the un-posting in the period: kind position 0 every one of 2 to 5, else
// zt = position + 1; a text keeps the lines whose note, goods (code, name,
// short name) or serial contains it. Columns: id, zt, sm, Temp_DateTime,
// Date_Time, dw_Name, W_Name, Personnel_Name, zje (the lines kept), u_name,
// dj_bz.
ResultSet unpostRecords(DbConnection& db, const QDate& from, const QDate& to, int kind, const QString& text);
// All lines of one record: P_ID, P_Name, P_Unit, dj, Temp_SL, dzl, zje, bz,
// ch, ys, pz.
ResultSet unpostLines(DbConnection& db, const QString& id);

// Every movement line whose serial contains the text (trimmed): id, ztsm,
// Date_Time, P_ID, P_Name, P_Unit, dj, sl, dzl, zje, DW_Name, sj,
// Personnel_Name, ch, ys, pz, U_Name, zt, bz (empty).
ResultSet serialHistory(DbConnection& db, const QString& serial);

}  // namespace DocumentJournal
