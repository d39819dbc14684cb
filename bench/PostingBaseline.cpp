/*
 * Posts sales, repair orders, purchases and staged sheets straight through the SQLite API, as a
 * yardstick for the time such work needs. Each posting function runs in one transaction through
 * unit(): the document's lines are written first and add up the totals, then come the header, the
 * partner's balance and payment, and the clearing of the staged rows. Prepared statements are kept
 * per connection and shared by the functions here, so a statement must be finished before the same
 * text is asked for again. Call release() for a connection before closing it.
 */
#include "PostingBaseline.h"

#include "db/StockBatches.h"

#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace PostingBaseline {

namespace {

// The full SQL text is the key, so two texts that differ by a space are prepared separately.
struct Statements {
    std::map<std::string, sqlite3_stmt*> byText;
};

// One cache per connection, keyed by the handle's address. A later connection can receive the same
// address, so an entry must be gone before its handle is closed. There is no lock; use it from one
// thread.
std::map<sqlite3*, Statements>& all()
{
    // Never destroyed: working copies close their handles at exit.
    static auto* s = new std::map<sqlite3*, Statements>;
    return *s;
}

// Reads the connection's latest error, so call it before another SQLite call on db replaces the
// message.
[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

// A prepared statement, reset and unbound, for `sql` on `db`.
sqlite3_stmt* statement(sqlite3* db, const std::string& sql)
{
    auto& cache = all()[db].byText;
    auto it = cache.find(sql);
    if (it == cache.end()) {
        sqlite3_stmt* st = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept for long. It enters the cache
        // only after a successful prepare, so a failed text is tried again next time.
        if (sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            fail(db, sql);
        it = cache.emplace(sql, st).first;
    }
    // A statement whose last run threw is still active; the reset makes it usable again. Clearing
    // the bindings turns a forgotten parameter into NULL instead of the previous row's value.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
}

// Binding helpers: texts as UTF-8, money in its stored form.
struct Binder {
    // Values go to ?1, ?2 and so on in the order of the << calls. A number that appears several
    // times in the SQL is bound once.
    sqlite3_stmt* st;
    int i = 0;
    Binder& operator<<(const QString& s)
    {
        const QByteArray u = s.toUtf8();
        // TRANSIENT is needed here: u is destroyed on return, before the statement runs.
        sqlite3_bind_text(st, ++i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Binder& operator<<(Money m)
    {
        sqlite3_bind_int64(st, ++i, m.raw());
        return *this;
    }
    Binder& operator<<(int v)
    {
        sqlite3_bind_int(st, ++i, v);
        return *this;
    }
    Binder& operator<<(int64_t v)
    {
        sqlite3_bind_int64(st, ++i, v);
        return *this;
    }
};

// For statements that return no rows; one that did would end in fail(). The reset ends the
// statement so that it holds nothing open.
void done(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) fail(db, sqlite3_sql(st));
    sqlite3_reset(st);
}

void exec(sqlite3* db, const std::string& sql) { done(db, statement(db, sql)); }

// exists tells a missing stock row from one whose quantity is zero; serialPurchase inserts in the
// first case and updates in the second.
struct StockRow {
    bool exists = false;
    Money sl, cb;
};

StockRow stockRow(sqlite3* db, const QString& goods, const QString& ware)
{
    sqlite3_stmt* st = statement(db, "select Part_SL, Part_CB from Stock where P_ID = ?1 and W_Name = ?2");
    Binder{st} << goods << ware;
    StockRow r;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        r.exists = true;
        r.sl = Money::fromRaw(sqlite3_column_int64(st, 0));
        r.cb = Money::fromRaw(sqlite3_column_int64(st, 1));
    } else if (rc != SQLITE_DONE) {
        fail(db, "stock row");
    }
    // Ends the read before the caller updates the same table.
    sqlite3_reset(st);
    return r;
}

// BEGIN IMMEDIATE ... COMMIT around `body`, rolled back on an error.
template <typename F>
void unit(sqlite3* db, F&& body)
{
    // Stands outside the try: if the transaction cannot start, there is nothing to roll back.
    exec(db, "BEGIN IMMEDIATE");
    try {
        body();
        exec(db, "COMMIT");
    } catch (...) {
        // The result is ignored so that the caller receives the first error and not one from the
        // rollback. A failed COMMIT also comes this way.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void logLine(sqlite3* db, const ShopHistory::Document& doc, const QString& what)
{
    sqlite3_stmt* st = statement(db, "insert into UseLog(Date_Time, U_Name, Content) values(?1, ?2, ?3)");
    // The arg() with several texts fills the places in one pass, so a percent sign in an operator
    // name is not taken for a place marker.
    Binder{st} << doc.dateTime << doc.operatorName << QStringLiteral("操作员:%1;%2;单据号:%3").arg(doc.operatorName, what, doc.id);
    done(db, st);
}

// What a sale leaves owed goes on the customer's balance, what it was paid
// into the payment rows.
void customerMoney(sqlite3* db, const ShopHistory::Document& doc, Money due)
{
    // Due 100 with 60 paid and 10 discount adds 30 to the balance; an overpayment gives a negative
    // amount and lowers it.
    const Money owed = due - doc.paid - doc.discount;
    if (!owed.isZero()) {
        sqlite3_stmt* c = statement(db, "update CustomerBasic set C_Money = coalesce(C_Money, 0) + ?1 where C_id = ?2");
        Binder{c} << owed << doc.partnerId;
        done(db, c);
    }
    if (!doc.paid.isZero()) {
        // ?1 fills both Fk_ID and FkTo_ID, so the payment carries the number of the document it
        // pays. Without a payment no row is written, even if there was a discount.
        sqlite3_stmt* k = statement(db, "insert into KhFk(Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, C_id, C_Name, Yh_je)"
                                        " values(?1, ?2, ?3, ?4, ?1, 1, ?5, ?6, ?7)");
        Binder{k} << doc.id << doc.dateTime << doc.paid << doc.settlement << doc.partnerId << doc.partnerName << doc.discount;
        done(db, k);
    }
}

// Removes the rows that stageSheet() stored under this id. Finding none is fine.
void emptySheet(sqlite3* db, const ShopHistory::Document& doc)
{
    sqlite3_stmt* st = statement(db, "delete from T_Table where id = ?1");
    Binder{st} << doc.id;
    done(db, st);
}

}  // namespace

// Sells one unit per line: the quantity is taken as 1 and l.qty is not read. The first matching
// batch of the serial supplies the cost, and a serial that is not found rolls the whole sale back.
void serialSale(sqlite3* db, const ShopHistory::Document& doc)
{
    static const std::string batchSql = "select Auto_ID, Cb from StockChange where ch = ?1 and P_ID = ?2 and W_Name = ?3 and "
                                        + StockBatches::inStockSql().toStdString() + " order by Auto_ID limit 1";
    unit(db, [&] {
        Money due, cost;
        for (const ShopHistory::Line& l : doc.lines) {
            // The price after the factor: 100 at 0.9 adds 90 to the amount due. The movement
            // stores the two separately.
            const Money net = l.price * l.dzl;
            due += net;
            // Read before this line's update, so the movement can record the stock left, row.sl -
            // 1. Two lines of one goods starting from 5 record 4 and then 3.
            const StockRow row = stockRow(db, l.goods, doc.warehouse);
            sqlite3_stmt* b = statement(db, batchSql);
            Binder{b} << l.serial << l.goods << doc.warehouse;
            if (sqlite3_step(b) != SQLITE_ROW) fail(db, "serial not in stock");
            // Both columns must be taken before the reset, which discards the current row.
            const int64_t autoId = sqlite3_column_int64(b, 0);
            const Money cb = Money::fromRaw(sqlite3_column_int64(b, 1));
            sqlite3_reset(b);
            cost += cb;
            sqlite3_stmt* t = statement(db, "update StockChange set T_SL = 0 where Auto_ID = ?1");
            Binder{t} << autoId;
            done(db, t);
            sqlite3_stmt* m = statement(
                db, "insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, Settlement, DW_ID,"
                    " KC_sl, T_SL, Unit_SL, dzl, ch, ys, pz) values(?1, 4, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
                    " ?15, ?16, ?17, '', '')");
            Binder{m} << doc.id << QStringLiteral("商品销售") << l.goods << l.price << Money(1) << cb << doc.dateTime
                      << doc.operatorName << doc.warehouse << doc.partnerName << doc.settlement << doc.partnerId
                      << row.sl - Money(1) << Money(1) << Money(1) << l.dzl << l.serial;
            done(db, m);
            sqlite3_stmt* s = statement(db, "update Stock set Part_SL = Part_SL - ?1 where P_ID = ?2 and W_Name = ?3");
            Binder{s} << Money(1) << l.goods << doc.warehouse;
            done(db, s);
            // Keeps one row per customer and goods with the latest price and factor. The conflict
            // clause needs a unique index on (C_id, P_id).
            sqlite3_stmt* p = statement(db, "insert into khxsje(C_id, P_id, je, dzl) values(?1, ?2, ?3, ?4)"
                                            " on conflict(C_id, P_id) do update set je = excluded.je, dzl = excluded.dzl");
            Binder{p} << doc.partnerId << l.goods << l.price << l.dzl;
            done(db, p);
        }
        // Repeated numbers spread one value over several columns: ?7, the payment, goes to SS_je,
        // SS and FK_xj, and ?8, the discount, to YH_je and YH.
        sqlite3_stmt* h = statement(
            db, "insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, dj_zt, Settlement, SS, YH, FK_xj,"
                " U_Name, XS_CB) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?7, ?8, ?7, ?10, ?11)");
        Binder{h} << doc.id << doc.dateTime << doc.partnerId << doc.partnerName << doc.warehouse << due << doc.paid
                  << doc.discount << doc.settlement << doc.operatorName << cost;
        done(db, h);
        customerMoney(db, doc, due);
        logLine(db, doc, QStringLiteral("商品销售"));
        emptySheet(db, doc);
    });
}

// Parts use up batches without a serial, lowest Auto_ID first, and labour becomes movement rows of
// its own. The line factor dzl is not applied here.
void repairOrder(sqlite3* db, const ShopHistory::Document& doc, const std::vector<ShopHistory::Labour>& labour)
{
    static const std::string batchSql = "select Auto_ID, T_SL from StockChange where P_ID = ?1 and W_Name = ?2 and ch = '' and "
                                        + StockBatches::inStockSql().toStdString() + " order by Auto_ID";
    unit(db, [&] {
        Money parts, work, cost;
        for (const ShopHistory::Line& l : doc.lines) {
            parts += l.price * l.qty;
            const StockRow row = stockRow(db, l.goods, doc.warehouse);
            Money left = l.qty;
            sqlite3_stmt* b = statement(db, batchSql);
            Binder{b} << l.goods << doc.warehouse;
            // Notes the remainders first and writes them after the select is reset, so the query
            // is not stepping through StockChange while its rows change.
            std::vector<std::pair<int64_t, Money>> taken;
            while (!left.isZero() && sqlite3_step(b) == SQLITE_ROW) {
                const Money have = Money::fromRaw(sqlite3_column_int64(b, 1));
                // For 5 wanted from batches of 3 and 4, the first gives 3 and keeps 0, the second
                // gives 2 and keeps 2. The loop then stops without fetching another batch.
                const Money take = std::min(have, left);
                taken.emplace_back(sqlite3_column_int64(b, 0), have - take);
                left -= take;
            }
            sqlite3_reset(b);
            for (const auto& [autoId, rest] : taken) {
                sqlite3_stmt* t = statement(db, "update StockChange set T_SL = ?1 where Auto_ID = ?2");
                Binder{t} << rest << autoId;
                done(db, t);
            }
            sqlite3_stmt* m = statement(
                db, "insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, DW_ID, Settlement,"
                    " Personnel_Name, KC_sl, wx_zt, T_SL, Unit_SL) values(?1, 6, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0,"
                    " ?5, ?5)");
            Binder{m} << doc.id << QStringLiteral("维修销售") << l.goods << l.price << l.qty << row.cb << doc.dateTime << doc.operatorName
                      << doc.warehouse << doc.partnerName << doc.partnerId << doc.settlement << QStringLiteral("张三") << row.sl - l.qty;
            done(db, m);
            sqlite3_stmt* st = statement(db, "update Stock set Part_SL = Part_SL - ?1 where P_ID = ?2 and W_Name = ?3");
            Binder{st} << l.qty << l.goods << doc.warehouse;
            done(db, st);
            // Parts are costed at the stock row's Part_CB, not at the cost of the batches taken,
            // unlike in serialSale.
            cost += row.cb * l.qty;
        }
        for (const ShopHistory::Labour& l : labour) {
            // Two hours at 80 give 160. The row has wx_zt 1 and cost 0, stores the fee in ze, and
            // leaves the stock alone.
            const Money fee = l.hours * l.charge;
            work += fee;
            sqlite3_stmt* m = statement(
                db, "insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, DW_ID, Settlement,"
                    " Personnel_Name, KC_sl, wx_zt, ze, tc, Personnel_Name_wx) values(?1, 6, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                    " 0, 1, ?13, 0, ?12)");
            Binder{m} << doc.id << QStringLiteral("维修项目") << l.item << l.charge << l.hours << doc.dateTime << doc.operatorName
                      << doc.warehouse << doc.partnerName << doc.partnerId << doc.settlement << QStringLiteral("张三") << fee;
            done(db, m);
        }
        const Money due = parts + work;
        // parts and work are also stored separately, in pj_je and wx_je; together they make YS_je.
        sqlite3_stmt* h = statement(
            db, "insert into PJ_CK(id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, dj_zt, Settlement, SS, YH, FK_xj,"
                " U_Name, XS_CB, pj_je, wx_je) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 4, ?9, ?7, ?8, ?7, ?10, ?11, ?12, ?13)");
        Binder{h} << doc.id << doc.dateTime << doc.partnerId << doc.partnerName << doc.warehouse << due << doc.paid << doc.discount
                  << doc.settlement << doc.operatorName << cost << parts << work;
        done(db, h);
        customerMoney(db, doc, due);
        // The order's own row is kept and marked, while its staged lines are deleted.
        sqlite3_stmt* t = statement(db, "update TempSheet set Savezt = 1 where id = ?1");
        Binder{t} << doc.id;
        done(db, t);
        emptySheet(db, doc);
    });
}

// Takes in one unit per line and blends its price into the stock's cost. Each movement it writes
// has T_SL 1 and a serial, the kind of row serialSale looks up later.
void serialPurchase(sqlite3* db, const ShopHistory::Document& doc)
{
    unit(db, [&] {
        Money due;
        for (const ShopHistory::Line& l : doc.lines) {
            const Money net = l.price * l.dzl;
            due += net;
            const StockRow row = stockRow(db, l.goods, doc.warehouse);
            if (!row.exists) {
                sqlite3_stmt* i = statement(db, "insert into Stock(W_Name, P_ID, Part_SL, Part_CB, Begin_SL, Part_Costing)"
                                                " values(?1, ?2, ?3, ?4, 0, 0)");
                Binder{i} << doc.warehouse << l.goods << Money(1) << net;
                done(db, i);
            } else {
                Money cost = net;
                // Weighted average: 4 in stock at 10 and one more at 15 give (40 + 15) / 5 = 11.
                // With no stock or less, the new price simply becomes the cost, which also avoids
                // dividing by zero at -1.
                if (row.sl > Money()) cost = (row.sl * row.cb + net) / (row.sl + Money(1));
                sqlite3_stmt* u = statement(db, "update Stock set Part_SL = Part_SL + ?1, Part_CB = ?2 where P_ID = ?3 and W_Name = ?4");
                Binder{u} << Money(1) << cost << l.goods << doc.warehouse;
                done(db, u);
            }
            sqlite3_stmt* m = statement(
                db, "insert into StockChange(id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name, DW_Name, Settlement, DW_ID,"
                    " KC_sl, T_SL, Unit_SL, dzl, ch, ys, pz) values(?1, 2, ?2, ?3, ?4, ?5, ?4, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
                    " ?14, ?15, ?16, '', '')");
            // ?4 fills both Dj and Cb, so price and cost are the net price. For goods new to the
            // warehouse row.sl keeps its default, and the recorded stock is that plus 1.
            Binder{m} << doc.id << QStringLiteral("商品进货") << l.goods << net << Money(1) << doc.dateTime << doc.operatorName
                      << doc.warehouse << doc.partnerName << doc.settlement << doc.partnerId << row.sl + Money(1) << Money(1)
                      << Money(1) << l.dzl << l.serial;
            done(db, m);
            // If a goods appears on several lines, the price of the last one remains.
            sqlite3_stmt* p = statement(db, "update PartBasic set Lately_PurchasePrice = ?1 where P_ID = ?2");
            Binder{p} << net << l.goods;
            done(db, p);
        }
        sqlite3_stmt* h = statement(
            db, "insert into PJ_RK(id, Date_Time, Provide_id, Provide_Name, W_Name, YF_je, SF_je, YH_je, dj_zt, Settlement, SF, YH,"
                " U_Name) values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, ?9, ?7, ?8, ?10)");
        Binder{h} << doc.id << doc.dateTime << doc.partnerId << doc.partnerName << doc.warehouse << due << doc.paid << doc.discount
                  << doc.settlement << doc.operatorName;
        done(db, h);
        // The counterpart of customerMoney() for suppliers, written to ProvideBasic and GhsFk.
        const Money owed = due - doc.paid - doc.discount;
        if (!owed.isZero()) {
            sqlite3_stmt* c = statement(db, "update ProvideBasic set Provide_Money = coalesce(Provide_Money, 0) + ?1 where Provide_id = ?2");
            Binder{c} << owed << doc.partnerId;
            done(db, c);
        }
        if (!doc.paid.isZero()) {
            sqlite3_stmt* g = statement(db, "insert into GhsFk(Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, Provide_id,"
                                            " Provide_Name, Yh_je) values(?1, ?2, ?3, ?4, ?1, 1, ?5, ?6, ?7)");
            Binder{g} << doc.id << doc.dateTime << doc.paid << doc.settlement << doc.partnerId << doc.partnerName << doc.discount;
            done(db, g);
        }
        logLine(db, doc, QStringLiteral("商品进货"));
        emptySheet(db, doc);
    });
}

// Stores the lines of a sheet not yet posted; stock and balances are untouched. Posting a document
// with the same id clears them through emptySheet().
void stageSheet(sqlite3* db, const ShopHistory::Document& doc)
{
    unit(db, [&] {
        for (const ShopHistory::Line& l : doc.lines) {
            sqlite3_stmt* st = statement(db, "insert into T_Table(id, P_ID, SL, DJ, U_Name, dzl, CH, YS, PZ, sptj)"
                                             " values(?1, ?2, ?3, ?4, ?5, ?6, ?7, '', '', 0)");
            Binder{st} << doc.id << l.goods << l.qty << l.price << doc.operatorName << l.dzl << l.serial;
            done(db, st);
        }
    });
}

// Call it while the connection is still open: sqlite3_close refuses a handle that has unfinalized
// statements. A handle without a cache is ignored, and using one again after this starts a new
// cache.
void release(sqlite3* db)
{
    auto it = all().find(db);
    if (it == all().end()) return;
    for (auto& [sql, st] : it->second.byText) sqlite3_finalize(st);
    all().erase(it);
}

}  // namespace PostingBaseline
