#pragma once
// The stock check of the sheets that take goods out of a warehouse
// (transfer, damage; later purchase returns and lending): goods kept in
// stock whose stock row in the warehouse holds less than the sheet takes.
// Two system parameters rule it: Fkc ("库存为零时允许出库") and CK_TS
// ("出库时出库数量大于库存量时弹出提示").
//
//   Fkc off            shortages refuse the posting (caption "系统信息")
//   Fkc on, CK_TS on   shortages become a question (caption "系统提示")
//   Fkc on, CK_TS off  no check at all
//
// Quantities are in base units: a line in the goods' auxiliary unit counts
// quantity x Unit_Connec, a serial line counts 1. Goods without a stock row
// in the warehouse are not listed.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>
#include <map>
#include <vector>

namespace StockCheck {

struct Shortage {
    QString goods;
    Money stock;  // Part_SL
    Money taken;  // what the sheet takes
};

// The goods of the sheet's lines (T_Table under `sheetId`) short in the
// warehouse, by goods code.
std::vector<Shortage> shortages(DbConnection& db, const QString& sheetId, const QString& warehouse);
// The same for what a sheet takes, given per goods in base units (sheets
// whose lines are held in memory: sale, exchange, purchase return).
std::vector<Shortage> shortages(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse);

struct Outcome {
    QString refusal;   // stop with this text
    QString question;  // ask this (Yes/No, No preselected) before posting
};

// The check of a sheet: `word` names what the sheet does in its messages
// ("调出" for a transfer gives "调出数量").
Outcome check(DbConnection& db, const QString& sheetId, const QString& warehouse, bool Fkc, bool CK_TS, const QString& word);
// `goodsWord` names the goods in the texts ("配件" on a repair order).
Outcome check(DbConnection& db, const std::map<QString, Money>& taken, const QString& warehouse, bool Fkc, bool CK_TS,
              const QString& word, const QString& goodsWord = QStringLiteral("商品"));

// Lines without serial take only batches without serial, so they can take
// no more than the stock that is not held by serials in stock: what such
// lines take per goods (base units) beyond it refuses the posting, naming
// the goods (empty when none). Reads only.
QString serialRefusal(DbConnection& db, const std::map<QString, Money>& plain, const QString& warehouse);
// What the sheet's lines without serial (T_Table under `sheetId`) take per
// goods kept in stock, in base units.
std::map<QString, Money> plainTaken(DbConnection& db, const QString& sheetId);

}  // namespace StockCheck
