/*
 * Makes up a shop's trade in an account set and keeps it as a database file that benchmarks copy
 * and change. The generator draws documents day by day from a seeded random sequence and mirrors
 * the stock of each warehouse in memory, so that a document takes out only what an earlier one
 * brought in. Each document's lines are written to the database first under its number, then its
 * sheet is posted from them, either by the program's own posting code or by the direct procedure
 * calls here. A finished history is cached under a name built from its size and the generator
 * version. Each working copy is made from that cache, so the cached file itself is not changed by
 * a benchmark.
 */
#include "ShopHistory.h"

#include "db/ProcedureCalls.h"
#include "ProcTables.h"
#include "db/DocumentNumbers.h"
#include "db/Schema.h"
#include "db/StockBatches.h"
#include "inventory/StockPosting.h"
#include "purchasing/PurchasePosting.h"
#include "repairs/RepairOrder.h"
#include "sales/SalePosting.h"
#include "session/Rights.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace ShopHistory {

namespace {



// The sheets posted later carry no lines, so these rows, tied to them by doc.id, must be written
// before the posting. A return passes `negative`, which turns a quantity of 2 into -2 and leaves
// price and serial as they are.
void writeLines(DbConnection& db, const Document& doc, bool negative)
{
    for (const Line& l : doc.lines)
        db.run(ProcedureCalls::insertTable(), {doc.id, l.goods, negative ? -l.qty : l.qty, l.price, doc.operatorName, QString(), QString(),
                              QString(), QString(), l.dzl, l.serial, QString(), QString(), 0});
}

// What a warehouse holds of one article: `sl` is the quantity and `cb` the unit cost. Without a
// row both stay at their defaults and `exists` tells the difference from a row that stands at
// zero.
struct StockRow {
    bool exists = false;
    Money sl, cb;
};

// Callers read this before moveStock, since they work out the quantity after the movement as
// row.sl plus the change. Reading it again for each line lets a second line of the same goods see
// what the first one did.
StockRow stockRow(DbConnection& db, const QString& goods, const QString& ware)
{
    const ResultSet rs = db.select(QStringLiteral("select Part_SL,Part_CB from Stock where P_ID=:V0 AND W_Name=:v1"), {goods, ware});
    if (rs.isEmpty()) return {};
    return {true, rs.at(0, 0).toMoney(), rs.at(0, 1).toMoney()};
}

// Adds `change` to the stock row (creating it with `cost`), as the sheets do.
void moveStock(DbConnection& db, const QString& ware, const QString& goods, const StockRow& row, Money change, Money cost)
{
    if (!row.exists)
        db.run(QStringLiteral("exec p_Insert_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {ware, goods, change, cost});
    else
        db.run(QStringLiteral("exec p_Update_Stock :W_Name,:P_ID,:Part_SL,:Part_CB"), {ware, goods, change, cost});
}

// Appends one row to the movement history. `sl` has the sign of the document and `tsl` that of the
// stock, so a returned piece goes in with sl -1 and tsl 1, while a purchase has both positive.
// `kcSl` is the quantity left in the warehouse after the movement.
void movement(DbConnection& db, const Document& doc, const Line& l, int zt, const QString& ztsm, Money sl, Money cb,
              Money kcSl, Money tsl, Money unitSl, Money tdj)
{
    db.run(ProcedureCalls::insertStockSP(), {doc.id, zt, ztsm, l.goods, l.price, sl, cb, doc.dateTime, doc.operatorName, doc.warehouse,
                            doc.partnerName, QString(), doc.settlement, doc.partnerId, QString(), kcSl, QString(), QString(),
                            QString(), QString(), tsl, unitSl, QString(), tdj, Money(), l.dzl, l.serial, QString(), QString()});
}

// The factor `dzl` scales the price, 1 leaving it as it is: 3 pieces at 12 with a factor of 1 give
// 36. Quantities are taken as they stand in the document, so a return negates the result itself.
Money amountOf(const Document& doc)
{
    Money d;
    for (const Line& l : doc.lines) d += l.price * l.qty * l.dzl;
    return d;
}

void useLog(DbConnection& db, const Document& doc, const QString& what)
{
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {doc.dateTime, doc.operatorName,
                QStringLiteral("操作员:%1;%2;单据号:%3").arg(doc.operatorName, what, doc.id)});
}

// With djZt 2 the paid amount and the discount are negated here, but `due` is stored as given, so
// the caller must pass it negated already. A return of 900 paid back in full comes in as due -900
// and is saved with a received amount of -900.
void saveCK(DbConnection& db, const Document& doc, int djZt, Money due)
{
    const Money r = djZt == 2 ? -doc.paid : doc.paid;
    const Money y = djZt == 2 ? -doc.discount : doc.discount;
    db.run(ProcedureCalls::saveCK(), {doc.id, doc.dateTime, doc.partnerId, doc.partnerName, doc.warehouse, QString(), due, r, y, QString(),
                     QString(), djZt, doc.settlement, r, QStringLiteral("销售:[%1]收款于[%2]%3元").arg(doc.settlement, doc.partnerName, r.format(2)),
                     QString(), y, r, Money(), Money(), Money(), doc.operatorName, Money(), QString(), QString(), Money(),
                     doc.heldId, QString()});
}

}  // namespace

namespace {

// Splits dateTime by position, so it must read like "2021-01-04 08:00:15": ten characters of date,
// one separator, then the time. What is owed is the rest, so 100 due with 60 received and 5
// discount leaves 35.
Sales::SaleSheet saleSheetOf(const Document& doc)
{
    Sales::SaleSheet sheet;
    sheet.id = doc.id;
    sheet.date = QDate::fromString(doc.dateTime.left(10), QStringLiteral("yyyy-MM-dd"));
    sheet.time = doc.dateTime.mid(11);
    sheet.customerId = doc.partnerId;
    sheet.customerName = doc.partnerName;
    sheet.warehouse = doc.warehouse;
    sheet.settlement = doc.settlement;
    sheet.operatorName = doc.operatorName;
    sheet.due = amountOf(doc);
    sheet.received = doc.paid;
    sheet.discount = doc.discount;
    sheet.owed = sheet.due - sheet.received - sheet.discount;
    sheet.heldId = doc.heldId;
    return sheet;
}

// Posts the sheet from lines already in the database and writes none itself. A sheet that is not
// posted becomes a DbError carrying the error text, or the refusal where there is no error, so
// generation cannot run on with stock the database does not have.
void postSheetOfSale(DbConnection& db, const Document& doc)
{
    // The history sells what it has in stock: no stock questions.
    Sales::PostingSettings settings;
    settings.Fkc = true;
    const Sales::PostResult r = Sales::postSale(db, saleSheetOf(doc), settings, {});
    if (!r.posted) throw DbError(r.error.isEmpty() ? r.refusal : r.error);
}

}  // namespace

// Lines and sheet go in as one unit. stageLines and postStagedSale do the same two steps apart, so
// a caller can have the lines in place before it starts the posting.
void postSale(DbConnection& db, const Document& doc)
{
    asUnit(db, [&] {
        writeLines(db, doc, false);
        postSheetOfSale(db, doc);
    });
}

void stageLines(DbConnection& db, const Document& doc)
{
    asUnit(db, [&] { writeLines(db, doc, false); });
}

// Needs stageLines to have run for the same document, and opens no unit of its own around the
// posting.
void postStagedSale(DbConnection& db, const Document& doc) { postSheetOfSale(db, doc); }

// Makes WX001 to WX010, the range from which generate draws its labour lines, so the two counts
// must change together. Item 3, for example, gets 1 hour, an expense of 25 and a fetch amount of
// 3. The inserts have no check for existing rows, so this is meant for a set without these items.
void createRepairItems(DbConnection& db)
{
    asUnit(db, [&] {
        for (int i = 1; i <= 10; ++i)
            db.execute(QStringLiteral("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ)"
                                      " values(:v0,:v1,:v2,:v3,:v4,:v5,'')"),
                       {QStringLiteral("WX%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("维修项目%1").arg(i),
                        QStringLiteral("WXXM%1").arg(i), Money(1 + i % 3), Money::fromUnits(10 + 5 * i), Money::fromUnits(i)});
    });
}

// Parts and labour share one table under the same document number, and both must be there before
// the posting. Labour rows are marked by wx_zt 1 and carry their total in `ze`: 2 hours at 15 give
// 30.
void postRepair(DbConnection& db, const Document& doc, const std::vector<Labour>& labour)
{
    Repairs::RepairSheet sheet;
    sheet.id = doc.id;
    sheet.date = QDate::fromString(doc.dateTime.left(10), QStringLiteral("yyyy-MM-dd"));
    sheet.time = doc.dateTime.mid(11);
    sheet.customerId = doc.partnerId;
    sheet.customerName = doc.partnerName;
    sheet.warehouse = doc.warehouse;
    sheet.handler = QStringLiteral("张三");
    sheet.settlement = doc.settlement;
    sheet.operatorName = doc.operatorName;
    sheet.handOver = sheet.date;
    sheet.paid = doc.paid;
    sheet.discount = doc.discount;
    Repairs::PostingSettings settings;
    settings.Fkc = true;
    asUnit(db, [&] {
        writeLines(db, doc, false);
        for (const Labour& l : labour)
            db.execute(QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,ze,U_Name,wx_zt,Personnel_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,1,:v6)"),
                       {doc.id, l.item, l.hours, l.charge, l.hours * l.charge, doc.operatorName, QStringLiteral("张三")});
        const Repairs::PostResult r = Repairs::postRepair(db, sheet, settings, {});
        if (!r.posted) throw DbError(r.error.isEmpty() ? r.refusal : r.error);
    });
}

// Books the return with direct calls rather than through the sales posting: the lines negated,
// each piece put back into stock with its movement, then the sheet with negative amounts and the
// log entry.
void postSaleReturn(DbConnection& db, const Document& doc)
{
    asUnit(db, [&] {
        writeLines(db, doc, true);
        for (const Line& l : doc.lines) {
            // A line with a serial stands for a single piece, whatever its quantity says.
            const Money q = l.serial.isEmpty() ? l.qty : Money(1);
            const StockRow row = stockRow(db, l.goods, doc.warehouse);
            // The cost of the returned goods is the stock's current unit cost, or the return price
            // when the warehouse has no row for them. A serial found among the sales replaces it
            // below with the cost it was sold at.
            Money c = row.exists ? row.cb : l.price;
            if (!l.serial.isEmpty()) {
                // The sold line of the serial is no longer out with the customer.
                const ResultSet sold = db.select(
                    QStringLiteral("select Auto_ID, Cb from StockChange where ch = :v0 and P_ID = :v1 and Zt = 4 and T_SL > 0"
                                   " order by Auto_ID desc limit 1"),
                    {l.serial, l.goods});
                if (!sold.isEmpty()) {
                    c = sold.at(0, 1).toMoney();
                    // Zeroing T_SL takes this sale out of the search above, so when the same
                    // serial is sold and returned again, the next return finds the newer sale and
                    // not this one.
                    db.execute(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = :v0"), {sold.at(0, 0)});
                }
            }
            // An existing stock row keeps its own unit cost, even when the serial's sale gave
            // another one. That other cost goes only into the movement.
            moveStock(db, doc.warehouse, l.goods, row, q, row.exists ? row.cb : c);
            movement(db, doc, l, 5, QStringLiteral("销售退货"), -l.qty, c, row.sl + q, q, -q, l.price);
        }
        saveCK(db, doc, 2, -amountOf(doc));
        useLog(db, doc, QStringLiteral("销售退货"));
    });
}

namespace {

// Like the sale, it relies on lines already written under doc.id and turns an unposted sheet into
// a DbError. The amount owed to the supplier is what payment and discount leave of the payable
// sum.
void postSheetOfPurchase(DbConnection& db, const Document& doc)
{
    Purchasing::PurchaseSheet sheet;
    sheet.id = doc.id;
    sheet.date = QDate::fromString(doc.dateTime.left(10), QStringLiteral("yyyy-MM-dd"));
    sheet.time = doc.dateTime.mid(11);
    sheet.supplierId = doc.partnerId;
    sheet.supplierName = doc.partnerName;
    sheet.warehouse = doc.warehouse;
    sheet.settlement = doc.settlement;
    sheet.operatorName = doc.operatorName;
    sheet.payable = amountOf(doc);
    sheet.paid = doc.paid;
    sheet.discount = doc.discount;
    sheet.owed = sheet.payable - sheet.paid - sheet.discount;
    sheet.heldId = doc.heldId;
    const Purchasing::PostResult r = Purchasing::postReceipt(db, sheet, {}, {});
    if (!r.posted) throw DbError(r.error.isEmpty() ? r.refusal : r.error);
}

}  // namespace

void postPurchase(DbConnection& db, const Document& doc)
{
    asUnit(db, [&] {
        writeLines(db, doc, false);
        postSheetOfPurchase(db, doc);
    });
}

// The lines must have been staged before, as for postStagedSale. stageLines serves both, since
// purchases and sales write their lines with the same sign.
void postStagedPurchase(DbConnection& db, const Document& doc) { postSheetOfPurchase(db, doc); }

// Does the work of a purchase by direct procedure calls, working out stock, cost and movement line
// by line, instead of handing the sheet to the purchase posting.
void postPurchaseDirect(DbConnection& db, const Document& doc)
{
    asUnit(db, [&] {
        writeLines(db, doc, false);
        for (const Line& l : doc.lines) {
            const Money q = l.serial.isEmpty() ? l.qty : Money(1);
            const StockRow row = stockRow(db, l.goods, doc.warehouse);
            const Money net = l.price * l.dzl;
            // Weighted average cost.
            Money cost = net;
            // With 10 pieces at 4 in stock, 30 more at 8 give (40 + 240) / 40 = 7. When the old
            // quantity or the new total is not above zero, the average would divide by zero or be
            // bent by negative stock, so the purchase price stands alone.
            if (row.exists && row.sl + q > Money() && row.sl > Money()) cost = (row.sl * row.cb + q * net) / (row.sl + q);
            moveStock(db, doc.warehouse, l.goods, row, q, cost);
            movement(db, doc, l, 2, QStringLiteral("商品进货"), l.qty, net, row.sl + q, q, q, net);
        }
        const Money due = amountOf(doc);
        db.run(ProcedureCalls::saveRK(), {doc.id, doc.dateTime, doc.partnerId, doc.partnerName, doc.warehouse, QString(), due, doc.paid,
                         doc.discount, QString(), QString(), 1, doc.settlement, doc.paid, QString(), doc.discount,
                         doc.operatorName, QString(), QString(), Money(), doc.heldId, QString()});
        useLog(db, doc, QStringLiteral("商品进货"));
    });
}

namespace {

// Common to transfers, damage and overage, which differ only in the kind and the target warehouse.
// The quantities are written positive for all three, so the direction of the movement has to come
// from the kind.
void postStock(DbConnection& db, const Document& doc, Inventory::SheetKind kind, const QString& toWarehouse)
{
    Inventory::StockSheet sheet;
    sheet.kind = kind;
    sheet.id = doc.id;
    sheet.date = QDate::fromString(doc.dateTime.left(10), QStringLiteral("yyyy-MM-dd"));
    sheet.time = doc.dateTime.mid(11);
    sheet.warehouse = doc.warehouse;
    sheet.toWarehouse = toWarehouse;
    sheet.handler = QStringLiteral("张三");
    sheet.operatorName = doc.operatorName;
    asUnit(db, [&] {
        writeLines(db, doc, false);
        const Inventory::PostResult r = Inventory::post(db, sheet, {true, false}, {});
        if (!r.posted) throw DbError(r.error.isEmpty() ? r.refusal : r.error);
    });
}

}  // namespace

void postTransfer(DbConnection& db, const Document& doc, const QString& toWarehouse)
{
    postStock(db, doc, Inventory::SheetKind::Transfer, toWarehouse);
}

void postDamage(DbConnection& db, const Document& doc) { postStock(db, doc, Inventory::SheetKind::Damage, QString()); }

void postOverage(DbConnection& db, const Document& doc) { postStock(db, doc, Inventory::SheetKind::Overage, QString()); }

namespace {

// Index 15 becomes P000015. generate gets the index back by dropping the first letter and reading
// the rest as a number, so the prefix must stay one character long.
QString goodsId(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }
// Every fifth article, from index 0 on, is a handset. generate picks handsets as multiples of 5
// and sells them by serial, so the rule is repeated there and has to match.
bool isHandset(int i) { return i % 5 == 0; }

}  // namespace

// Ids and names of warehouses, suppliers and customers follow patterns that generate builds again
// from the index instead of reading them back. A change to a pattern here needs the same change
// there.
void createMasterData(DbConnection& db, const Size& size)
{
    asUnit(db, [&] {
        // The root class must exist because the twenty classes below name it as their father. It
        // is inserted only if missing, since a new account set may already bring it.
        db.execute(QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) select '0','00000001','所有类型',1,0"
                                  " where not exists(select 1 from Part_Class where Child_Num = '00000001')"));
        // The classes run from 00000002 to 00000021, and the goods spread over them by i % 20 + 2,
        // which gives exactly that range.
        for (int c = 0; c < 20; ++c)
            db.execute(QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001',:v0,:v1,0,0)"),
                       {QStringLiteral("%1").arg(c + 2, 8, 10, QLatin1Char('0')), QStringLiteral("类别%1").arg(c + 1)});
        static const char* const brands[] = {"华为", "小米", "苹果", "三星", "OPPO", "vivo", "诺基亚", "联想"};
        for (int i = 0; i < size.goods; ++i) {
            const bool phone = isHandset(i);
            // Handset 45 costs 800 + 5 * 50 = 1050, and accessory 7 costs 12. The minimum, member
            // and last purchase prices are taken from this one at 0.8, 0.95 and 0.7.
            const Money price = Money::fromUnits(phone ? 800 + (i % 40) * 50 : 5 + (i % 60));
            // The class number goes into P_Specifications, while P_Type takes the model text. The
            // barcode is 69 and eleven digits, thirteen characters in all.
            db.execute(QStringLiteral(
                           "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Type,P_Specifications,P_Tm,P_Brand,P_Unit,P_A_Unit,"
                           "Unit_Connec,P_Costing,P_RetailPrice,P_MinimumPrice,P_Member_Price,Lately_PurchasePrice,P_StopUse,Kc_SP,tc)"
                           " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,0,0,0)"),
                       {goodsId(i), QStringLiteral("%1%2%3").arg(QString::fromUtf8(brands[i % 8]), phone ? QStringLiteral("手机") : QStringLiteral("配件")).arg(i),
                        QStringLiteral("SP%1").arg(i), QStringLiteral("型号%1").arg(i % 300),
                        QStringLiteral("%1").arg(i % 20 + 2, 8, 10, QLatin1Char('0')), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')),
                        QString::fromUtf8(brands[i % 8]), phone ? QStringLiteral("台") : QStringLiteral("个"),
                        phone ? QString() : QStringLiteral("箱"), Money::fromUnits(phone ? 1 : 12), QStringLiteral("加权平均法"),
                        price, price * Money::parse("0.8"), price * Money::parse("0.95"), price * Money::parse("0.7")});
        }
        for (int w = 0; w < size.warehouses; ++w)
            db.execute(QStringLiteral("insert into WareBasic(id,W_Name,Chain_Name,Chain_ID) values(:v0,:v1,'','')"),
                       {QStringLiteral("2021010100000%1").arg(w), QStringLiteral("仓库%1").arg(w + 1)});
        for (int s = 0; s < size.suppliers; ++s)
            db.execute(QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Money) values(:v0,:v1,:v2,0)"),
                       {QStringLiteral("%1").arg(s + 1, 5, 10, QLatin1Char('0')), QStringLiteral("供货商%1").arg(s + 1), QStringLiteral("GHS%1").arg(s + 1)});
        // A customer id that the new account set already has keeps its row. The others are added,
        // so each id generate can draw exists.
        for (int c = 0; c < size.customers; ++c)
            db.execute(QStringLiteral("insert into CustomerBasic(C_id,C_Name,C_NameShort,C_Type,C_Money,C_Stop) select :v0,:v1,:v2,'00000001',0,0"
                                      " where not exists(select 1 from CustomerBasic where C_id = :v0)"),
                       {QStringLiteral("%1").arg(c + 1, 5, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(c + 1), QStringLiteral("KH%1").arg(c + 1)});
        // An account set made from the template already has its cash account.
        db.execute(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) select '现金',:v0,0"
                                  " where not exists(select 1 from Settlement where Settlement = '现金')"), {Money::fromUnits(10000)});
        db.execute(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values('银行',:v0,0)"), {Money::fromUnits(500000)});
        db.execute(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt) select '01','admin','',1,1"
                                  " where not exists(select 1 from Users where id = '01')"));
        // The second clerk holds every right, as the first.
        const QStringList all = Rights::allRights();
        // Takes seven entries by position, so their order must agree with the columns from U_Setup
        // to U_Member.
        db.execute(QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other,U_Member)"
                                  " values('02','张三','',1,1,:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                   {all[0], all[1], all[2], all[3], all[4], all[5], all[6]});
    });
}

namespace {

// The longest the write-ahead log grew to while a history was generated
// (after each batch's commit).
qint64 largestLog = 0;

// Called between a commit and the next begin, when the log holds the whole batch. A log file that
// does not exist counts as size 0.
void noteLogSize(DbConnection& db)
{
    largestLog = std::max(largestLog, QFileInfo(db.path() + QStringLiteral("-wal")).size());
}

}  // namespace

// The same size and seed give the same history, because each choice comes from one generator in a
// fixed order. An extra draw anywhere shifts all the later ones, so such a change alters the whole
// history.
void generate(DbConnection& db, const Size& size)
{
    ProcTables::create(db);
    createMasterData(db, size);
    createRepairItems(db);
    std::mt19937 rng(size.seed);
    // Gives 0 to n - 1. A bound below 1 is taken as 1, which avoids a modulo by zero and gives 0,
    // though a number is still drawn from the sequence.
    auto rnd = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    const int W = size.warehouses;
    auto wareName = [](int w) { return QStringLiteral("仓库%1").arg(w + 1); };

    struct Serial { int goods; QString ch; };
    auto inStock = std::vector<std::vector<Serial>>(size_t(W));          // serials in stock per warehouse
    std::vector<std::pair<Serial, int>> sold;                     // serials out with customers (and where from)
    // Goes together with `stocked`: an accessory is listed there exactly while its quantity here
    // is above zero. Each branch keeps this by listing it before adding to a zero quantity and
    // unlisting it when the last piece goes.
    std::vector<std::vector<int64_t>> qty(size_t(W), std::vector<int64_t>(size_t(size.goods), 0));  // whole pieces
    auto stocked = std::vector<std::vector<int>>(size_t(W));            // accessories with stock per warehouse

    int serialNo = 0;
    int64_t rows = 0;
    QHash<QString, int> counters;
    const QDate start(2021, 1, 1);
    const QStringList ops{QStringLiteral("admin"), QStringLiteral("张三")};
    const QStringList codes{QStringLiteral("01"), QStringLiteral("02")};
    // Numbers run per prefix, day and operator, so the first purchase of operator 01 on the first
    // day is RK2021010101-0001 and operator 02 has a count of his own.
    auto number = [&](const QString& prefix, const QDate& d, int op) {
        const QString key = prefix + d.toString(QStringLiteral("yyyyMMdd")) + codes[op];
        const int n = ++counters[key];
        return key + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
    };
    // Counts movement rows, not documents, and rounds down: 1000 movements over 300 days give 3 a
    // day. The document that reaches the figure is finished, so a day can end above it.
    const int64_t perDay = std::max<int64_t>(1, size.movements / std::max(1, size.days));
    // The chance that a purchase line is a handset with a serial. 0.3 is the share of draws that
    // make a purchase, so 30000 serials in 200000 movements give 30000 / 60000 = 0.5. More serials
    // than that are capped at 1.
    const double serialShare = std::min(1.0, double(size.serials) / (0.3 * double(size.movements)));
    // Rounds up, so that it counts the indexes divisible by 5: with 11 goods it gives 3, for 0, 5
    // and 10. A draw below it times 5 is therefore an existing handset.
    int handsets = (size.goods + 4) / 5;
    int batch = 0;
    // The units opened by the posting functions run inside this transaction, which is committed
    // after every 500 documents rather than after each one.
    db.begin();
    for (int day = 0; day < size.days && rows < size.movements; ++day) {
        const QDate d = start.addDays(day);
        int64_t dayRows = 0;
        // The clock of the day in seconds, starting at 08:00.
        int second = 8 * 3600;
        while (dayRows < perDay && rows < size.movements) {
            // After the opening days, draws below 30 are purchases, 30 to 82 sales, 83 and 84
            // repairs, 85 to 89 returns, 90 to 95 transfers and 96 to 99 damage or overage. A
            // branch that finds nothing to do continues, and the loop draws again without counting
            // rows.
            const int kind = rnd(100);
            const int op = rnd(2);
            Document doc;
            doc.operatorName = ops[op];
            doc.dateTime = d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                           + QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss"));
            // Moves on by 1 to 20 seconds and stops at 23:59:59. One second more would make the
            // time wrap to midnight, at the start of the same day.
            second = std::min(second + 1 + rnd(20), 86399);
            const int w = rnd(W);
            doc.warehouse = wareName(w);
            int64_t made = 0;
            // The first three days only buy, so that the later branches find stock to take out.
            if (kind < 30 || day < 3) {
                doc.id = number(QStringLiteral("RK"), d, op);
                const int s = rnd(size.suppliers);
                doc.partnerId = QStringLiteral("%1").arg(s + 1, 5, 10, QLatin1Char('0'));
                doc.partnerName = QStringLiteral("供货商%1").arg(s + 1);
                const int n = 4 + rnd(8);
                for (int i = 0; i < n; ++i) {
                    Line l;
                    // Once all serials are given out the test stops at its first half and draws no
                    // number, and the purchases bring in accessories only.
                    if (serialNo < size.serials && double(rng() % 10000) / 10000.0 < serialShare) {
                        l.goods = goodsId(rnd(handsets) * 5);
                        // The factor shares no divisor with the modulus, so different counts below
                        // it give different serials. Count 3 gives 23757, padded to
                        // 860000000023757. Overage sheets draw on the same count, so they cannot
                        // repeat a serial bought here.
                        l.serial = QStringLiteral("86%1").arg(serialNo++ * 7919LL % 10000000000000LL, 13, 10, QLatin1Char('0'));
                        l.qty = Money(1);
                        l.price = Money::fromUnits(600 + rnd(2000));
                        inStock[size_t(w)].push_back({l.goods.mid(1).toInt(), l.serial});
                    } else {
                        int g = rnd(size.goods);
                        // A draw that hits a handset moves to the next article, as 10 to 11,
                        // because pieces without a serial are counted as accessories.
                        if (isHandset(g)) g = (g + 1) % size.goods;
                        l.goods = goodsId(g);
                        l.qty = Money(10 + rnd(50));
                        l.price = Money::fromUnits(3 + rnd(40));
                        // Must come before the addition, since only a quantity still at zero shows
                        // that the article is not listed yet.
                        if (qty[size_t(w)][size_t(g)] == 0) stocked[size_t(w)].push_back(g);
                        qty[size_t(w)][size_t(g)] += l.qty.roundToUnits();
                    }
                    doc.lines.push_back(l);
                }
                doc.paid = amountOf(doc);
                postPurchase(db, doc);
                made = n;
            } else if (kind < 85 && kind >= 83) {
                // A repair order: a few parts out of stock and some labour.
                doc.id = QStringLiteral("WX") + d.toString(QStringLiteral("yyyyMMdd"))
                         + QStringLiteral("%1").arg(second % 60, 2, 10, QLatin1Char('0'))
                         + QStringLiteral("-%1").arg(++counters[QStringLiteral("WX") + d.toString(QStringLiteral("yyyyMMdd"))], 4, 10,
                                                     QLatin1Char('0'));
                const int c = rnd(size.customers);
                doc.partnerId = QStringLiteral("%1").arg(c + 1, 5, 10, QLatin1Char('0'));
                doc.partnerName = QStringLiteral("客户%1").arg(c + 1);
                // A repair can have no parts at all. It always gets one or two labour lines below,
                // so it is never empty.
                const int n = rnd(3);
                for (int i = 0; i < n; ++i) {
                    auto& st = stocked[size_t(w)];
                    if (st.empty()) break;
                    const int k = rnd(int(st.size()));
                    const int g = st[size_t(k)];
                    // An article already on the sheet is skipped before any stock is taken, so the
                    // mirror still matches what is posted.
                    bool dup = false;
                    for (const Line& l : doc.lines) dup = dup || l.goods == goodsId(g);
                    if (dup) continue;
                    const int64_t take = std::min<int64_t>(qty[size_t(w)][size_t(g)], 1 + rnd(2));
                    qty[size_t(w)][size_t(g)] -= take;
                    if (qty[size_t(w)][size_t(g)] == 0) {
                        // The last entry fills the gap and the list shrinks by one. The order of
                        // the list has no meaning, so nothing needs to be shifted.
                        st[size_t(k)] = st.back();
                        st.pop_back();
                    }
                    doc.lines.push_back({goodsId(g), Money::fromUnits(take), Money::fromUnits(10 + rnd(60)), Money(1), QString()});
                }
                std::vector<Labour> labour;
                for (int i = 0, m = 1 + rnd(2); i < m; ++i)
                    labour.push_back({QStringLiteral("WX%1").arg(1 + rnd(10), 3, 10, QLatin1Char('0')), Money(1 + rnd(3)),
                                      Money::fromUnits(10 + rnd(30))});
                Money total = amountOf(doc);
                for (const Labour& l : labour) total += l.hours * l.charge;
                // One repair in four is left unpaid, the others are paid in full, labour included.
                doc.paid = rnd(4) == 0 ? Money() : total;
                postRepair(db, doc, labour);
                made = int64_t(doc.lines.size() + labour.size());
            } else if (kind < 85) {
                doc.id = number(QStringLiteral("CK"), d, op);
                const int c = rnd(size.customers);
                doc.partnerId = QStringLiteral("%1").arg(c + 1, 5, 10, QLatin1Char('0'));
                doc.partnerName = QStringLiteral("客户%1").arg(c + 1);
                const int n = 1 + rnd(5);
                for (int i = 0; i < n; ++i) {
                    auto& ser = inStock[size_t(w)];
                    Line l;
                    // Where the warehouse has serials, about one line in three sells a handset.
                    // The rest sell accessories, at most as many as are left.
                    if (!ser.empty() && rnd(3) == 0) {
                        const int k = rnd(int(ser.size()));
                        const Serial s = ser[size_t(k)];
                        ser[size_t(k)] = ser.back();
                        ser.pop_back();
                        l.goods = goodsId(s.goods);
                        l.serial = s.ch;
                        l.qty = Money(1);
                        l.price = Money::fromUnits(900 + rnd(2500));
                        // The warehouse is kept with the serial so that a return can go back to
                        // where the piece was sold from.
                        sold.push_back({s, w});
                    } else {
                        auto& st = stocked[size_t(w)];
                        if (st.empty()) continue;
                        const int k = rnd(int(st.size()));
                        const int g = st[size_t(k)];
                        const int64_t take = std::min<int64_t>(qty[size_t(w)][size_t(g)], 1 + rnd(5));
                        qty[size_t(w)][size_t(g)] -= take;
                        if (qty[size_t(w)][size_t(g)] == 0) {
                            st[size_t(k)] = st.back();
                            st.pop_back();
                        }
                        l.goods = goodsId(g);
                        l.qty = Money::fromUnits(take);
                        l.price = Money::fromUnits(8 + rnd(60));
                    }
                    doc.lines.push_back(l);
                }
                // A sheet without lines has taken nothing from the mirror, so dropping it leaves
                // both sides equal.
                if (doc.lines.empty()) continue;
                doc.paid = rnd(4) == 0 ? Money() : amountOf(doc);
                postSale(db, doc);
                made = int64_t(doc.lines.size());
            } else if (kind < 90) {
                if (sold.empty()) continue;
                doc.id = number(QStringLiteral("XT"), d, op);
                const int k = rnd(int(sold.size()));
                // Takes a copy, because the next line overwrites this slot with the last entry.
                const auto [s, from] = sold[size_t(k)];
                sold[size_t(k)] = sold.back();
                sold.pop_back();
                // Replaces the warehouse drawn above by the one that sold the piece. The customer
                // is drawn afresh and need not be the buyer.
                doc.warehouse = wareName(from);
                const int c = rnd(size.customers);
                doc.partnerId = QStringLiteral("%1").arg(c + 1, 5, 10, QLatin1Char('0'));
                doc.partnerName = QStringLiteral("客户%1").arg(c + 1);
                doc.lines.push_back({goodsId(s.goods), Money(1), Money::fromUnits(900), Money(1), s.ch});
                doc.paid = amountOf(doc);
                postSaleReturn(db, doc);
                // The piece is in stock again and can be sold, moved or written off by a later
                // document.
                inStock[size_t(from)].push_back(s);
                made = 1;
            } else if (kind >= 96) {
                // Damage (96, 97) and overage (98, 99) sheets of one or two lines.
                const bool damage = kind < 98;
                doc.id = number(damage ? QStringLiteral("BS") : QStringLiteral("BY"), d, op);
                const int n = 1 + rnd(2);
                for (int i = 0; i < n; ++i) {
                    auto& ser = inStock[size_t(w)];
                    auto& st = stocked[size_t(w)];
                    if (damage) {
                        if (!ser.empty() && rnd(2) == 0) {
                            const int k = rnd(int(ser.size()));
                            const Serial s = ser[size_t(k)];
                            ser[size_t(k)] = ser.back();
                            ser.pop_back();
                            doc.lines.push_back({goodsId(s.goods), Money(1), Money::fromUnits(500), Money(1), s.ch});
                        } else {
                            // With no accessories in the warehouse the line is left out, and a
                            // sheet that ends up with none is dropped below.
                            if (st.empty()) continue;
                            const int k = rnd(int(st.size()));
                            const int g = st[size_t(k)];
                            const int64_t take = std::min<int64_t>(qty[size_t(w)][size_t(g)], 1 + rnd(3));
                            qty[size_t(w)][size_t(g)] -= take;
                            if (qty[size_t(w)][size_t(g)] == 0) {
                                st[size_t(k)] = st.back();
                                st.pop_back();
                            }
                            doc.lines.push_back({goodsId(g), Money::fromUnits(take), Money::fromUnits(12), Money(1), QString()});
                        }
                    } else if (serialNo < size.serials && rnd(3) == 0) {
                        Line l;
                        l.goods = goodsId(rnd(handsets) * 5);
                        l.serial = QStringLiteral("86%1").arg(serialNo++ * 7919LL % 10000000000000LL, 13, 10, QLatin1Char('0'));
                        l.qty = Money(1);
                        l.price = Money::fromUnits(600 + rnd(2000));
                        ser.push_back({l.goods.mid(1).toInt(), l.serial});
                        doc.lines.push_back(l);
                    } else {
                        int g = rnd(size.goods);
                        if (isHandset(g)) g = (g + 1) % size.goods;
                        bool dup = false;
                        for (const Line& l : doc.lines) dup = dup || l.goods == goodsId(g);
                        if (dup) continue;
                        const int64_t add = 1 + rnd(5);
                        if (qty[size_t(w)][size_t(g)] == 0) st.push_back(g);
                        qty[size_t(w)][size_t(g)] += add;
                        doc.lines.push_back({goodsId(g), Money::fromUnits(add), Money::fromUnits(3 + rnd(40)), Money(1), QString()});
                    }
                }
                if (doc.lines.empty()) continue;
                if (damage) postDamage(db, doc);
                else postOverage(db, doc);
                made = int64_t(doc.lines.size());
            } else {
                if (W < 2) continue;
                // Never gives the source itself: with 4 warehouses and w at 3, the sum is 4 to 6
                // and the target 0 to 2.
                const int to = (w + 1 + rnd(W - 1)) % W;
                doc.id = number(QStringLiteral("DB"), d, op);
                const int n = 1 + rnd(3);
                for (int i = 0; i < n; ++i) {
                    auto& ser = inStock[size_t(w)];
                    if (!ser.empty() && rnd(2) == 0) {
                        const int k = rnd(int(ser.size()));
                        const Serial s = ser[size_t(k)];
                        ser[size_t(k)] = ser.back();
                        ser.pop_back();
                        doc.lines.push_back({goodsId(s.goods), Money(1), Money::fromUnits(700), Money(1), s.ch});
                        // The target is another warehouse's list, so the reference `ser` stays
                        // valid while this one grows.
                        inStock[size_t(to)].push_back(s);
                    } else {
                        auto& st = stocked[size_t(w)];
                        if (st.empty()) continue;
                        const int k = rnd(int(st.size()));
                        const int g = st[size_t(k)];
                        const int64_t take = std::min<int64_t>(qty[size_t(w)][size_t(g)], 1 + rnd(5));
                        qty[size_t(w)][size_t(g)] -= take;
                        if (qty[size_t(w)][size_t(g)] == 0) {
                            st[size_t(k)] = st.back();
                            st.pop_back();
                        }
                        // The target lists the article only if it had none, the mirror image of
                        // the removal at the source above.
                        if (qty[size_t(to)][size_t(g)] == 0) stocked[size_t(to)].push_back(g);
                        qty[size_t(to)][size_t(g)] += take;
                        doc.lines.push_back({goodsId(g), Money::fromUnits(take), Money::fromUnits(10), Money(1), QString()});
                    }
                }
                if (doc.lines.empty()) continue;
                postTransfer(db, doc, wareName(to));
                // A transferred line counts twice, as it leaves one warehouse and enters another.
                made = 2 * int64_t(doc.lines.size());
            }
            rows += made;
            dayRows += made;
            // Commits in batches keep the write-ahead log from growing with the whole history. The
            // size is noted before the next transaction begins.
            if (++batch % 500 == 0) {
                db.commit();
                noteLogSize(db);
                db.begin();
            }
        }
    }
    db.commit();
    noteLogSize(db);
}

// An existing file is taken as it is, by its name alone. A change to what generate writes
// therefore needs a new kGeneratorVersion, or benchmarks go on reading the old history.
QString cachedHistory(const Size& size)
{
    const QString path = QStringLiteral("/tmp/qutovu_shop_g%1_m%2_s%3_w%4_v%5.db")
                             .arg(size.goods)
                             .arg(size.movements)
                             .arg(size.serials)
                             .arg(size.warehouses)
                             .arg(kGeneratorVersion);
    if (QFile::exists(path)) return path;
    // Made under a name of this process's own, so that two runs at once
    // cannot write into one file; the rename publishes it whole.
    const QString tmp = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    // Clears what an interrupted run with the same process id may have left, as generation needs
    // an empty database.
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    {
        DbConnection db(tmp);
        // Skips waiting for the disk. A crash could damage the file, but only while it still has
        // its temporary name, which no run reads as a cache.
        db.execute(QStringLiteral("PRAGMA synchronous=OFF"));
        largestLog = 0;
        generate(db, size);
        // Moves the log's contents into the main file and empties the log. The rename carries only
        // the main file, so without this, rows still in the log would be lost. The block then
        // closes the connection before the files are touched.
        db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // The log stays bounded however long the generation runs.
    std::fprintf(stderr, "generated %s: %.1f MB, its log at most %.1f MB\n", qPrintable(path),
                 double(QFileInfo(tmp).size()) / 1e6, double(largestLog) / 1e6);
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    // If another run has published the same history meanwhile, QFile::rename does not replace it,
    // and the path returned still names a whole file.
    QFile::rename(tmp, path);
    return path;
}

// Gives one copy per name for the life of the process. Only the first call for a name uses
// `prepare` and `size`; later ones get the same connection, with all that was changed through it.
DbConnection& workingCopy(const QString& name, const std::function<void(DbConnection&)>& prepare, const Size& size)
{
    struct Copy {
        QString path;
        std::unique_ptr<DbConnection> db;
        ~Copy()
        {
            // The connection has to close before its files are removed, or SQLite would still be
            // working on them.
            db.reset();
            for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QString::fromLatin1(suffix));
        }
    };
    // Being static, the copies are destroyed at a normal exit, which is when their files go.
    static std::map<QString, Copy> copies;
    Copy& c = copies[name];
    if (!c.db) {
        const QString cached = cachedHistory(size);
        c.path = QStringLiteral("/tmp/qutovu_%1_bench_%2.db").arg(name).arg(QCoreApplication::applicationPid());
        // A log left beside an old copy of the same name must not be there when the new database
        // is opened, since SQLite would try to apply it.
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(c.path + QString::fromLatin1(suffix));
        // The connection to the cache is a temporary and closes at the end of this statement.
        DbConnection(cached).backupTo(c.path);
        c.db = std::make_unique<DbConnection>(c.path);
        // The cached file can outlast a change of the schema, so the copy is brought up to date
        // before `prepare` or a benchmark uses it.
        Schema::upgrade(*c.db);
        // A negative value counts in KiB, so this is a page cache of 64 MiB.
        c.db->execute(QStringLiteral("PRAGMA cache_size=-65536"));
        if (prepare) prepare(*c.db);
    }
    return *c.db;
}

}  // namespace ShopHistory
