#pragma once
// Supplier price protection (供货商价保): the supplier refunds a price drop on
// serials the shop bought from it and still holds. Saving records one ghsjb
// row per serial, lowers the purchase batch's dj (the price a later sale
// costs the serial at; Cb and Stock.Part_CB stay) and books the refund as a
// payment document of kind 3, paid in cash or credited as a prepayment.

#include "db/DbConnection.h"
#include "db/PostingContract.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace PriceProtection {

struct Line {
    QString goods, goodsName, colour, serial;
    Money dj, dj1;  // price before and after
    QString remark;
    qint64 autoId = 0;  // the purchase batch (StockChange.Auto_ID)
    QString dateTime;   // the purchase batch's date (the chooser shows it)
    Money difference() const { return dj - dj1; }
};

// The purchase batch (Zt 2, T_SL 1) of the supplier that holds the serial.
std::optional<Line> eligibleSerial(DbConnection& db, const QString& providerId, const QString& serial);
// Every serial of the goods still held in the supplier's purchase batches.
std::vector<Line> eligibleSerials(DbConnection& db, const QString& providerId, const QString& goods);
// Goods the supplier delivered (not stopped), with the category name, the
// maker and the latest purchase date; `text` contained in code, name, short
// name or a barcode.
ResultSet deliveredGoods(DbConnection& db, const QString& providerId, const QString& text);

// Adds or replaces (by serial) lines, as the chooser merges them.
void merge(std::vector<Line>& lines, const Line& l);
Money payable(const std::vector<Line>& lines);

struct Record {
    QString providerId, staff, settlement, remark, useName;
    bool cash = false;  // 支付现金; else 存入预付款
    Money paid;         // 实付金额
    std::vector<Line> lines;
};

// The checks of 保存 in order: a refusal, or the question to ask when paid
// is below payable.
Posting::Preparation check(const Record& r);
// Saves in one unit of work (the "FK" number in PostResult::number); a
// serial no longer in its batch refuses it all.
Posting::PostResult save(DbConnection& db, const Record& r, const QDateTime& now, const Posting::Answers& answers = {true, {}});

// 价保记录查询 and a record's lines.
ResultSet records(DbConnection& db, const QDate& from, const QDate& to, const QString& supplier, const QString& text);
ResultSet recordLines(DbConnection& db, const QString& djid);

}  // namespace PriceProtection
