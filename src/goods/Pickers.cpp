/*
 * Finds goods, serials and prices for a sheet that is being filled, and carries the chosen goods
 * into it in two steps. The searches and price lookups only read, and the side decides which
 * procedure, movement kinds or price columns they use. What the operator picked is first staged as
 * lines in T_Table1 under the document's id; saving then turns the staged lines into lines of
 * T_Table, or leaves them to the caller. Staging and saving each run as one unit of work, and the
 * document id is the link between them.
 */
#include "Pickers.h"

#include "kit/SheetLines.h"
#include "db/AccountBalance.h"
#include "db/ProcSupport.h"
#include "db/StockBatches.h"

#define S(x) QStringLiteral(x)

namespace Pickers {

ResultSet searchGoods(DbConnection& db, Side side, const Fields& f, const QString& categoryList, const QString& text,
                      bool hideZero)
{
    const QString typed = text.trimmed();
    switch (side) {
    case Side::Sale:
        // Return mode exists on the sale side alone. Neither this call nor the purchase one takes
        // a warehouse, so hideZero has no effect on them.
        if (returnMode(f)) return db.select(S("exec p_SelectSpxx :v0,:v1,:v2,:v3"), {0, categoryList, typed, 1});
        // The procedure's flag runs the other way round from hideZero: 1 asks for goods without
        // stock as well.
        return db.select(S("exec p_S_SelectSP1_XS :v0,:v1,:v2,:v3"), {categoryList, typed, f.WName, hideZero ? 0 : 1});
    case Side::Purchase: return db.select(S("exec p_SelectSpxx :v0,:v1,:v2,:v3"), {0, categoryList, typed, 0});
    case Side::StockOut:
        return db.select(S("exec p_S_SelectSP1 :v0,:v1,:v2,:v3"), {categoryList, typed, f.WName, hideZero ? 0 : 1});
    }
    return ResultSet();
}

ResultSet partnerGoods(DbConnection& db, Side side, const QString& partner, const QString& categoryList, const QString& text)
{
    // Sales are kind 4 and deliveries kind 2; stock out shares the supplier's kind with the
    // purchase side. These two values take :v0 and :v1, and the helpers below add theirs after
    // them.
    Params p{side == Side::Sale ? 4 : 2, partner};
    QString sql = S("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, b.P_Specifications, c.NoteName as cx, b.p_pz, b.p_gn,"
                    " b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_TradePrice1, b.P_TradePrice2,"
                    " b.P_TradePrice3, b.P_RetailPrice, b.Lately_PurchasePrice, b.P_Address, b.P_StockUp, b.P_StockDown,"
                    " b.P_BZ, b.P_Tm as P_tm, b.P_Tm1 as P_tm1, b.P_A_Unit, b.Unit_Connec, m.rq"
                    " from (select P_ID, max(Date_Time) as rq from StockChange where Zt = :v0 and DW_ID = :v1 group by P_ID) m"
                    " join PartBasic b on b.P_ID = m.P_ID left join Part_Class c on c.Child_Num = b.P_Specifications"
                    " where coalesce(b.P_StopUse,0) = 0");
    // Both helpers extend the where clause and the parameters together, so they must run before
    // the order by is appended.
    proc::addCodeList(sql, p, S("b.P_Specifications"), categoryList);
    proc::addContains(sql, p, {S("b.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("b.P_Tm"), S("b.P_Tm1")}, text.trimmed());
    sql += S(" order by b.P_ID");
    return db.select(sql, p);
}

ResultSet goodsHistory(DbConnection& db, Side side, const QString& goods)
{
    // Sales and returns from customers are 4 and 5, purchases 2, returns to suppliers 3.
    const QString kinds = side == Side::Sale ? S("4,5") : side == Side::Purchase ? S("2") : S("3");
    // The kinds are the program's own constants.
    return db.select(S("select P_ID, Date_Time, W_Name, Dj as dj, Sl as sl, mmul(Dj, Sl) as zje from StockChange"
                                       " where P_ID = :v0 and Zt in (")
                                         + kinds + S(") order by Date_Time desc, Auto_ID desc"),
                                     {goods});
}

ResultSet stagedLines(DbConnection& db, const QString& docId) { return db.select(S("exec p_SelectSP :v0"), {docId}); }

std::vector<SerialRow> serialsInStock(DbConnection& db, const QString& goods, const QString& warehouse, Money price)
{
    const ResultSet rs = db.select(S("select s.ch, s.ys, s.pz from StockChange s where s.P_ID = :v0 and s.W_Name = :v1"
                                     " and coalesce(s.ch,'') <> '' and ")
                                       + StockBatches::inStockSql(S("s")) + S(" order by s.Auto_ID"),
                                   {goods, warehouse});
    std::vector<SerialRow> rows;
    rows.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        SerialRow row;
        row.ch = rs.at(r, 0).toString();
        row.ys = rs.at(r, 1).toString();
        row.pz = rs.at(r, 2).toString();
        // The price is the caller's, not one read from the movement; xz and sold stay false, so
        // the row starts unticked and stage treats it as goods leaving the warehouse.
        row.dj = price;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SerialRow> serialsSold(DbConnection& db, const QString& goods)
{
    // T_SL above 0 marks a sale that has not been taken back. The warehouse plays no part, since a
    // serial may come back to another one.
    const ResultSet rs = db.select(S("select ch, Dj, dzl, ys, pz, DW_ID, DW_Name from StockChange where P_ID = :v0 and Zt = 4"
                                     " and coalesce(ch,'') <> '' and T_SL > 0 order by Auto_ID desc"),
                                   {goods});
    std::vector<SerialRow> rows;
    rows.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        SerialRow row;
        row.ch = rs.at(r, 0).toString();
        row.dj = rs.at(r, 1).toMoney();
        // A sale without a stored dzl counts as 1; left at zero it would be staged with the
        // returned line.
        row.dzl = rs.at(r, 2).isNull() ? Money(1) : rs.at(r, 2).toMoney();
        row.ys = rs.at(r, 3).toString();
        row.pz = rs.at(r, 4).toString();
        row.dwId = rs.at(r, 5).toString();
        row.dwName = rs.at(r, 6).toString();
        row.sold = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString otherCustomerQuestion(const SerialRow& row, const QString& customerId)
{
    // The ids are compared, not the names; the name only appears in the question.
    if (!row.sold || row.dwId == customerId) return QString();
    return S("该串号销售给客户[") + row.dwName + S("]，不是本单客户，是否继续？");
}

bool hasSerialHistory(DbConnection& db, const QString& goods)
{
    return !db.scalar(S("select 1 from StockChange where P_ID = :v0 and Zt = 2 and coalesce(ch,'') <> '' limit 1"), {goods}).isNull();
}

std::vector<PriceEntry> priceEntries(DbConnection& db, Side side, const QString& goods, const QString& customer)
{
    const ResultSet rs = db.select(S("select P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice, P_PurchasePrice1,"
                                     " P_PurchasePrice2, P_PurchasePrice3, Lately_PurchasePrice from PartBasic where P_ID = :v0"),
                                   {goods});
    // The argument is the column's position in the select above, so the two must change together.
    // Unknown goods give zero prices instead of a read from an empty result.
    auto price = [&](int c) { return rs.rowCount() ? rs.at(0, c).toMoney() : Money(); };
    switch (side) {
    case Side::Sale:
        return {{S("批发价格1"), price(0)},
                {S("批发价格2"), price(1)},
                {S("批发价格3"), price(2)},
                {S("零售价格"), price(3)},
                {S("最近售价"), AccountBalance::Get_khxsje(db, customer, goods)}};
    case Side::Purchase:
        return {{S("计划进价1"), price(4)}, {S("计划进价2"), price(5)}, {S("计划进价3"), price(6)}, {S("最近进价"), price(7)}};
    case Side::StockOut: return {{S("计划进价1"), price(4)}, {S("计划进价2"), price(5)}, {S("计划进价3"), price(6)}};
    }
    return {};
}

Money purchaseStartPrice(const ResultSet& goodsRows, int row)
{
    const Money last = goodsRows.at(row, S("Lately_PurchasePrice")).toMoney();
    // The planned price steps in only when the last price is zero and the list has that column:
    // last 0 and planned 12.5 give 12.5, but a list without the column gives 0.
    if (!last.isZero() || goodsRows.indexOf(S("P_PurchasePrice1")) < 0) return last;
    return goodsRows.at(row, S("P_PurchasePrice1")).toMoney();
}

Money levelPrice(DbConnection& db, const QString& goods, int level, const QString& customer)
{
    // Level 4 depends on the customer and is not a PartBasic column, so it is answered before the
    // table of columns is used.
    if (level == 4) return AccountBalance::Get_khxsje(db, customer, goods);
    static const char* const cols[] = {"P_RetailPrice", "P_TradePrice1", "P_TradePrice2", "P_TradePrice3"};
    // Any other level outside 0 to 3 falls back to the retail price, which also keeps the index
    // inside the array.
    const int c = level >= 0 && level <= 3 ? level : 0;
    return db.scalar(S("select ") + QString::fromLatin1(cols[c]) + S(" from PartBasic where P_ID = :v0"), {goods}).toMoney();
}

Money stockOutPrice(DbConnection& db, const QString& goods, int mode, const QString& warehouse)
{
    switch (mode) {
    case 0: return db.scalar(S("select Lately_PurchasePrice from PartBasic where P_ID = :v0"), {goods}).toMoney();
    case 1: return db.scalar(S("select P_RetailPrice from PartBasic where P_ID = :v0"), {goods}).toMoney();
    // Only this mode needs the warehouse, because cost is kept per goods and warehouse while the
    // other prices belong to the goods.
    case 4: return db.scalar(S("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1"), {goods, warehouse}).toMoney();
    default: return Money();
    }
}

namespace {

void insertStaged(DbConnection& db, const Fields& f, const Picked& p, Money sl, Money dj, Money dzl, const QString& ch,
                  const QString& ys, const QString& pz)
{
    // The values go by position into the thirteen parameters; goods, unit and note come from the
    // pick and are the same on each of its lines, while quantity, price, dzl and the serial's
    // details vary.
    db.execute(S("exec p_Insert_Table1 :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12"),
               {f.DocID, p.goods, sl, dj, f.UseName, p.note, p.unit, QString(), QString(), dzl, ch, ys, pz});
}

}  // namespace

int stage(DbConnection& db, const Fields& f, const Picked& p)
{
    int n = 0;
    asUnit(db, [&] {
        // Once the serial part holds rows, the typed quantity is ignored: with no row ticked
        // nothing is staged and the result is 0. A shown but empty serial part falls through to
        // the single line below.
        if (p.serialPart && !p.serials.empty()) {
            for (const SerialRow& row : p.serials) {
                if (!row.xz) continue;
                // Without the price right the price box decides the price of
                // what leaves the warehouse; a serial taken back keeps what
                // was paid for it.
                const Money dj = row.sold || p.priceBoxEnabled ? row.dj : p.price;
                // A serial taken back also keeps the dzl of its sale: sold at 900 with dzl 0.9, it
                // is staged with 900 and 0.9 whatever the dialog shows.
                const Money dzl = row.sold ? row.dzl : p.dzl;
                insertStaged(db, f, p, SheetLines::serialQuantity(false), dj, dzl, row.ch, row.ys, row.pz);
                ++n;
            }
            return;
        }
        // The fraction is cut off, so a typed 2.7 is staged as 2.
        insertStaged(db, f, p, SheetLines::wholePart(p.quantity), p.price, p.dzl, QString(), QString(), QString());
        ++n;
    });
    return n;
}

SaveOutcome save(DbConnection& db, const QString& docId, int tag)
{
    // Tested before the unit of work starts, so an empty document changes nothing and the caller
    // can show nothingStagedText.
    if (!SheetLines::hasStaged(db, docId)) return SaveOutcome::NothingStaged;
    asUnit(db, [&] {
        if (tag == 0) {
            db.execute(S("exec p_S_Table :v0"), {docId});
        } else if (tag == 10) {
            // Goods taken back enter the sheet with the opposite sign, a staged 1 becoming -1.
            // Ordering by Auto_ID keeps the lines in the order they were picked, and a null serial
            // is stored as empty text.
            db.execute(S("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,CH,YS,PZ)"
                         " select id,P_ID,-sl,dj,U_Name,bz,T_P_Unit,T_P_Tm,Useful_Life,dzl,coalesce(ch,''),ys,pz"
                         " from T_Table1 where id = :v0 order by Auto_ID"),
                       {docId});
            // Must stay in the same unit as the copy: if either fails alone, the lines would be
            // lost or could be copied a second time.
            SheetLines::dropStaged(db, docId);
        }
    });
    // Also the answer for the other tags, where the lines are still staged and the caller has to
    // deal with them.
    return SaveOutcome::Saved;
}

QString nothingStagedText() { return S("还没有选择商品，请先选择商品再保存！"); }
QString exitQuestion() { return S("已经选择了商品，是否要退出?"); }

}  // namespace Pickers
