#pragma once
// The purchase analyses: the purchase summary by goods, category and
// supplier, the purchase price lines and their trend, the monthly purchase
// analysis, the supplier serial stock and serial sales, the supplier goods
// sales and the supplier events. They only read. Every value is bound; the
// category filter binds its ids as a list; "contains" filters match typed %
// and _ as themselves; periods compare the date-time text so that an index
// can serve them; "today" is the caller's.

#include "LineKeys.h"

#include "db/DbConnection.h"
#include "db/KeyRows.h"
#include "kit/Analysis.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <vector>

class BoundQuery;

namespace PurchaseAnalyses {

struct Filter {
    QDate from, to;
    int kind = 0;            // 0 purchases and returns, 2 purchases, 3 returns
    QString warehouse;       // empty = every warehouse
    QString handler;         // empty = every handler
    QStringList categories;  // chosen category ids; empty = no category filter
    QString supplier;        // whole supplier name; blank = every supplier
    QString text;            // "contains" text
};

// The goods read once (code and name, or the rows given) by code, codes compared
// without case as the database compares them: a year's movement rows are a
// hundred times more than the goods, and joining them here costs less than
// a look-up of the goods for every row.
struct GoodsTable {
    explicit GoodsTable(DbConnection& db);
    explicit GoodsTable(ResultSet goods);  // any rows whose first column is the code
    int find(const Value& code) const;  // row in `rows`, -1 when not on file
    // Writes the goods name of each row's code into its name column; rows
    // of goods no longer on file are left out, as a join leaves them out.
    void fillNames(ResultSet& rs, int codeColumn, int nameColumn) const;
    ResultSet rows;
    KeyRows index;  // code -> row
};

// The lines of `q`, whose columns are `keys` texts (at most three), then Zt,
// Sl, Dj and dzl, added up as they are read per texts and kind: the
// quantity without sign, and that quantity x discount x price (a line
// without one of them adds nothing there, as sum() leaves out nulls). The
// keys' texts are not kept (texts[i].text() is null).
struct KindSums {
    struct Group {
        uint32_t key[3];
        int64_t kind;
        Money sl, je;
    };
    KindSums(DbConnection& db, const BoundQuery& q, int keys);
    LineKeys texts[3];
    std::vector<Group> groups;
};

// 采购汇总报表. Goods: spid spmc dw gg splx jhsl thsl zsl dj zje; category:
// splx jhsl jhje thsl thje zsl zje lxid; supplier: ghsmc jhsl jhje thsl thje
// zsl zje ghsid. Largest amount first.
ResultSet summaryByGoods(DbConnection& db, const Filter& f);
ResultSet summaryByCategory(DbConnection& db, const Filter& f);
ResultSet summaryBySupplier(DbConnection& db, const Filter& f);
// The movement lines behind a summary row (by = 0 goods id, 1 category id,
// 2 supplier id); never the free text or the category chooser.
ResultSet summaryLines(DbConnection& db, const Filter& f, int by, const QString& key);

// 商品进价分析: the purchase lines (Zt 2) of the period.
ResultSet priceLines(DbConnection& db, const Filter& f);
using Point = ChartPoint;
// The trend of one goods over the rows in their shown order: label the
// date, value the line amount zje.
std::vector<Point> trend(const ResultSet& rows, const QString& goods);

// 商品进货月分析 of `year`: spid spmc dw gg zsl zje sl1 je1 ... sl12 je12.
// The supplier filter applies whenever the text is not empty (blanks count).
ResultSet monthly(DbConnection& db, const Filter& f, int year);
// Twelve points of one row, quantities or amounts.
std::vector<Point> monthPoints(const ResultSet& rows, int row, bool quantities);
QString monthCaption(int month);  // "一月" ...

// 供货商串号库存情况: purchase lines of serials the shop still holds (an
// inbound line of the serial with T_SL above 0), 账龄 zl counted to `today`.
ResultSet serialStock(DbConnection& db, const QString& supplier, const QString& text, const QDate& today);
// 供货商串号销售情况: each pair of a moved purchase line and a sale of the
// serial in the period.
ResultSet serialSales(DbConnection& db, const Filter& f);

// 供货商商品销售查询: per supplier and goods bought in the period, the goods'
// sales in the period and its stock now.
ResultSet goodsSales(DbConnection& db, const Filter& f);
// One goods' movements in the period: kind 0 all, 1 purchases, 2 sales.
ResultSet goodsMoves(DbConnection& db, const Filter& f, const QString& goods, int kind);

// 供货商事件跟踪: kind 0 all, 1 purchases, 2 returns, 3 payments.
ResultSet events(DbConnection& db, const Filter& f, int kind);

}  // namespace PurchaseAnalyses
