#pragma once
// A generated shop history: goods in categories, warehouses, suppliers and
// customers, and years of purchases (with serial handsets), sales, returns
// and transfers, all posted through the stored procedures in the order the
// sheets call them.

#include "db/DbConnection.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace ShopHistory {

// Bump when the generated data changes, so cached files are rebuilt.
constexpr int kGeneratorVersion = 5;

struct Size {
    int goods = 20000;
    int64_t movements = 1000000;  // StockChange rows, about
    int serials = 200000;         // serial handsets bought in
    int warehouses = 4;
    int customers = 2000;
    int suppliers = 100;
    int days = 3 * 365;
    unsigned seed = 1;
};

// One line of a sheet (a serial line has quantity 1).
struct Line {
    QString goods;
    Money qty;
    Money price;
    Money dzl = Money(1);
    QString serial;
};

struct Document {
    QString id;
    QString dateTime;  // "yyyy-mm-dd hh:mm:ss"
    QString partnerId, partnerName;
    QString warehouse;
    QString operatorName = QStringLiteral("admin");
    QString settlement = QStringLiteral("现金");
    Money paid;      // received or paid now
    Money discount;  // YH_je
    QString heldId;  // held sheet or order taken over
    std::vector<Line> lines;
};

// Master data: categories, goods (every fifth a handset with serials),
// warehouses "仓库1".., suppliers, customers, accounts "现金" and "银行",
// operators admin ("01") and "张三" ("02").
void createMasterData(DbConnection& db, const Size& size);

// A sale through the product's sale posting service: the lines go into
// T_Table under the document's number and the service posts them (each in
// its own transaction unless one is open). Throws DbError when it refuses.
void postSale(DbConnection& db, const Document& doc);
// A purchase receipt through the product's purchase posting service, the
// same way (no price prompt; goods costed by hand must have a stock row).
void postPurchase(DbConnection& db, const Document& doc);
// The two steps of those, apart, as a counter takes them: the clerk's lines
// staged in T_Table (in a unit of their own), then the posting of the
// staged sheet in a unit of work of its own (outside any transaction).
void stageLines(DbConnection& db, const Document& doc);
void postStagedSale(DbConnection& db, const Document& doc);
void postStagedPurchase(DbConnection& db, const Document& doc);
// A receipt's rows written directly (stock row, movement, header), without
// the posting's checks: for fixtures that need stock a receipt refuses, such
// as one serial text on two goods or in two warehouses.
void postPurchaseDirect(DbConnection& db, const Document& doc);
// The generator's own postings of the other kinds: the lines go through
// T_Table, every line through the stock row and p_Insert_StockSP, then the
// header procedure. They stand in for the product's posting services until
// those exist; no screen or procedure takes a rule from here.
void postSaleReturn(DbConnection& db, const Document& doc);
// The stock sheets through the product's inventory posting service (the
// handler "张三", Fkc on and no stock question). Throw DbError when it
// refuses.
void postTransfer(DbConnection& db, const Document& doc, const QString& toWarehouse);
void postDamage(DbConnection& db, const Document& doc);
void postOverage(DbConnection& db, const Document& doc);

// A labour line of a repair order: the repair item, hours and charge per
// hour (the fee is their product).
struct Labour {
    QString item;
    Money hours, charge;
};
// The repair items the history's repair orders use ("WX001".."WX010").
void createRepairItems(DbConnection& db);
// A repair order through the product's repair posting service: the parts
// (doc.lines, no serials) and the labour go into T_Table under the number,
// the customer pays doc.paid (handler "张三", Fkc on, no question). Throws
// DbError when it refuses.
void postRepair(DbConnection& db, const Document& doc, const std::vector<Labour>& labour);

// Builds the whole history into an empty database (tables included).
void generate(DbConnection& db, const Size& size);

// A file under /tmp holding the history of that size, generated on first
// use and reused while the size and generator version stay the same.
QString cachedHistory(const Size& size);

// This process's working copy of the cached history of `size` (the default
// size unless given), named after `name` and the process id, upgraded to the current schema
// and with a larger page cache; made on the first call, when `prepare`
// runs on it, and removed when the process ends.
DbConnection& workingCopy(const QString& name, const std::function<void(DbConnection&)>& prepare = {}, const Size& size = Size());

}  // namespace ShopHistory
