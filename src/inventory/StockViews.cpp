/*
 * Reads stock rows, serial lines and movements for the stock lists, and carries out two
 * corrections: serial line details and average cost. The readers put their SQL together from text
 * and a Params list; the small helpers number each placeholder by the list's current size, so text
 * and values must grow in step. buildDistribution() is the one reader that writes, since it fills
 * a work table per operator before selecting from it. The two corrections check the operator's
 * right first, then change the data and add the UseLog line inside one Posting::run.
 */
#include "StockViews.h"

#include "db/PostingUnit.h"
#include "db/ProcSupport.h"
#include "db/StockBatches.h"
#include "db/WorkTables.h"
#include "session/Rights.h"

#include <QDateTime>

#include <algorithm>

namespace StockViews {

namespace {

// Gives the same layout as the first ten characters of Date_Time, so bounds made with it compare
// correctly as text.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The date of a "yyyy-mm-dd ..." text, read by hand: the format parser is
// too slow for the tens of thousands of lines of the serial list.
QDate datePart(const QString& v)
{
    // The length test has to come first, because the two dash tests read positions 4 and 7.
    if (v.size() < 10 || v[4] != QLatin1Char('-') || v[7] != QLatin1Char('-')) return {};
    bool y = false, m = false, d = false;
    const QStringView t(v);
    // A part that is no number leaves its flag false, and a day that does not exist, such as
    // 2024-02-30, makes the QDate itself invalid; the caller sees an invalid date in both cases.
    const QDate date(t.left(4).toInt(&y), t.mid(5, 2).toInt(&m), t.mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

// Appends a condition starting with "and", so the SQL must already have a where clause with
// something in it. An empty warehouse adds nothing and means all of them.
void addWarehouse(QString& sql, Params& p, const QString& column, const QString& warehouse)
{
    if (warehouse.isEmpty()) return;
    sql += QStringLiteral(" and ") + column + QStringLiteral(" = :v%1").arg(p.size());
    p.push_back(warehouse);
}

// Unlike addWarehouse(), an empty list does not mean everything: it becomes "in (null)", which is
// true for no row. With one value already bound, two entries give "in (:v1,:v2)".
void addList(QString& sql, Params& p, const QString& column, const QStringList& values)
{
    sql += QStringLiteral(" and ") + column + QStringLiteral(" in (");
    for (int i = 0; i < values.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += QStringLiteral(":v%1").arg(p.size());
        p.push_back(values[i]);
    }
    if (values.isEmpty()) sql += QStringLiteral("null");
    sql += QLatin1Char(')');
}

// Both callers run this inside their Posting::run, next to the change it describes; moved outside,
// a change could be kept without its log line.
void writeLog(DbConnection& db, const QString& useName, const QString& text)
{
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), useName, text});
}

}  // namespace

ResultSet stockByGoods(DbConnection& db, const StockFilter& f)
{
    return db.select(QStringLiteral("exec p_S_Stock1 :Part_SL,:W_Name,:P_ID,:SelectID,:Chain_ID"),
                     {f.hideZero ? 1 : 0, f.warehouse, f.text.trimmed(), f.categories, f.chainId});
}

// buildDistribution() drops and recreates the table of this name on each call, so a later call
// with the same operator code replaces the earlier contents.
QString distributionTable(const QString& operatorCode) { return operatorWorkTable(operatorCode, QStringLiteral("KC")); }

// Positions count from 1 in the order of the warehouse list: position 2 with "sl" gives F_2_sl.
// Using the position keeps warehouse names out of the column names.
QString distributionField(int position, const char* suffix)
{
    return QStringLiteral("F_%1_").arg(position) + QString::fromLatin1(suffix);
}

// Rebuilds the operator's work table with one row per goods, five columns per warehouse and the
// totals, then returns the rows matching the text. The result has 7 goods columns, 5 per warehouse
// and 4 closing ones, so two warehouses give 21. The order of the warehouses decides which F_
// columns belong to which, so a caller must read the result with the same list.
ResultSet buildDistribution(DbConnection& db, const QString& operatorCode, const QStringList& warehouses, const QString& text)
{
    const QString t = distributionTable(operatorCode);
    // The order must match the sfx array below, as both are walked with the same index.
    static const char* const kSuffixes[] = {"sl", "cb", "cbzj", "xsj", "xszj"};
    // Warehouses joined in the one filling statement; more than these (the
    // engine caps the tables of a join) are filled a warehouse at a time.
    constexpr int kJoined = 30;
    // With 35 warehouses, 1 to 30 go into the joined insert and 31 to 35 are filled by the updates
    // further down.
    const int joined = std::min<int>(int(warehouses.size()), kJoined);
    QStringList fields{QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit"), QStringLiteral("P_Type"),
                       QStringLiteral("NoteName"), QStringLiteral("P_NameShort"), QStringLiteral("P_tm")};
    for (int w = 1; w <= warehouses.size(); ++w)
        for (const char* s : kSuffixes) fields << distributionField(w, s);
    fields << QStringLiteral("sl") << QStringLiteral("cbzj") << QStringLiteral("xszj") << QStringLiteral("P_RetailPrice");
    asUnit(db, [&] {
        db.execute(QStringLiteral("drop table if exists ") + t);
        QString cols;
        for (int w = 1; w <= warehouses.size(); ++w)
            for (const char* s : kSuffixes) cols += QStringLiteral(", ") + distributionField(w, s) + QStringLiteral(" MONEY default 0");
        // P_ID is the primary key, so the filling insert may yield only one row per goods; a join
        // that matched twice would make it fail. The money columns default to 0, which the totals
        // rely on where no stock row fills them.
        db.execute(QStringLiteral("create table ") + t
                   + QStringLiteral("(P_ID varchar(50) collate nocase primary key, P_Name varchar(250), P_Unit varchar(50),"
                                    " P_Type varchar(50), NoteName varchar(50), P_NameShort varchar(100), P_tm varchar(20)")
                   + cols
                   + QStringLiteral(", sl MONEY default 0, cbzj MONEY default 0, xszj MONEY default 0, P_RetailPrice MONEY default 0)"));
        // Every goods with its stock row in each warehouse (one at most, by
        // goods and warehouse) joined in, and the totals over them.
        QStringList into{fields.mid(0, 7)}, values, sl, cbzj, xszj;
        QString joins;
        Params p;
        for (int w = 1; w <= joined; ++w) {
            const QString s = QStringLiteral("s%1").arg(w);
            // The tests on warehouse and Part_SL belong in the join condition. In a where clause
            // they would drop the goods that have no stock in this warehouse, which should appear
            // with zeros.
            joins += QStringLiteral(" left join Stock %1 on %1.P_ID = b.P_ID and %1.W_Name = :v%2 and %1.Part_SL is not null").arg(s).arg(p.size());
            p.push_back(warehouses[w - 1]);
            const QString found = QStringLiteral("case when ") + s + QStringLiteral(".P_ID is not null then ");
            // A stock row with Part_SL 3 and Part_CB 2, for goods with retail price 5, gives 3, 2,
            // 6, 5 and 15. Without a stock row all five are 0, the retail price included.
            const QString sfx[] = {QStringLiteral("coalesce(%1.Part_SL, 0)").arg(s), found + s + QStringLiteral(".Part_CB else 0 end"),
                                   found + QStringLiteral("mmul(%1.Part_SL, %1.Part_CB) else 0 end").arg(s),
                                   found + QStringLiteral("coalesce(b.P_RetailPrice, 0) else 0 end"),
                                   found + QStringLiteral("mmul(%1.Part_SL, coalesce(b.P_RetailPrice, 0)) else 0 end").arg(s)};
            // Column names and expressions are added in pairs, because the insert matches them by
            // position only.
            for (int k = 0; k < 5; ++k) {
                into << distributionField(w, kSuffixes[k]);
                values << sfx[k] + QStringLiteral(" as ") + distributionField(w, kSuffixes[k]);
            }
            sl << distributionField(w, "sl");
            cbzj << distributionField(w, "cbzj");
            xszj << distributionField(w, "xszj");
        }
        // Comes after the warehouse columns because the inner select also puts it there, and x.*
        // hands the columns over in that order.
        into << QStringLiteral("P_RetailPrice");
        QString outer = QStringLiteral("x.*");
        // The totals can be added here only if every warehouse is in the join. With none at all
        // the sums would be empty text, so the columns are left out and keep their default 0; with
        // more than kJoined they wait for the last update.
        if (joined > 0 && joined == warehouses.size()) {
            into << QStringLiteral("sl") << QStringLiteral("cbzj") << QStringLiteral("xszj");
            outer += QStringLiteral(", ") + sl.join(QLatin1Char('+')) + QStringLiteral(", ") + cbzj.join(QLatin1Char('+')) + QStringLiteral(", ")
                     + xszj.join(QLatin1Char('+'));
        }
        db.execute(QStringLiteral("insert into ") + t + QLatin1Char('(') + into.join(QStringLiteral(", ")) + QStringLiteral(") select ")
                       + outer
                       + QStringLiteral(" from (select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_Tm")
                       + (values.isEmpty() ? QString() : QStringLiteral(", ") + values.join(QStringLiteral(", ")))
                       + QStringLiteral(", coalesce(b.P_RetailPrice, 0) as P_RetailPrice"
                                        " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications")
                       + joins + QStringLiteral(") x"),
                   p);
        // Leaves only the lambda; the select after the unit still runs.
        if (joined == warehouses.size()) return;
        for (int w = joined + 1; w <= warehouses.size(); ++w) {
            const auto f = [w](const char* s) { return distributionField(w, s); };
            // Goods without a stock row in this warehouse are not touched and keep the zeros from
            // the table's defaults. P_RetailPrice is read from the work table, where the insert
            // has already turned null into 0.
            db.execute(QStringLiteral("update ") + t + QStringLiteral(" set ") + f("sl") + QStringLiteral(" = s.Part_SL, ") + f("cb")
                           + QStringLiteral(" = s.Part_CB, ") + f("cbzj") + QStringLiteral(" = mmul(s.Part_SL, s.Part_CB), ") + f("xsj")
                           + QStringLiteral(" = ") + t + QStringLiteral(".P_RetailPrice, ") + f("xszj") + QStringLiteral(" = mmul(s.Part_SL, ")
                           + t + QStringLiteral(".P_RetailPrice) from Stock s where s.P_ID = ") + t
                           + QStringLiteral(".P_ID and s.W_Name = :v0 and s.Part_SL is not null"),
                       {warehouses[w - 1]});
            sl << f("sl");
            cbzj << f("cbzj");
            xszj << f("xszj");
        }
        // Must follow the loop, since it adds up the columns of the joined and the later
        // warehouses alike.
        db.execute(QStringLiteral("update ") + t + QStringLiteral(" set sl = ") + sl.join(QLatin1Char('+')) + QStringLiteral(", cbzj = ")
                   + cbzj.join(QLatin1Char('+')) + QStringLiteral(", xszj = ") + xszj.join(QLatin1Char('+')));
    });
    // The columns named: a search kept from a table of other columns would
    // give the rows that table's columns.
    QString sql = QStringLiteral("select ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" from ") + t;
    Params p;
    const QString typed = text.trimmed();
    // The text narrows only the rows returned; the work table holds all goods whatever was typed.
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" where 1=1");
        proc::addContains(sql, p, {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort"), QStringLiteral("P_tm")},
                          typed);
    }
    return db.select(sql + QStringLiteral(" order by P_ID"), p);
}

// An empty warehouse list gives no rows, and a warehouse without stock rows is missing from the
// result instead of showing zeros.
ResultSet warehouseTotals(DbConnection& db, const QStringList& warehouses)
{
    QString sql = QStringLiteral(
        "select s.W_Name as w_name, mvalue(sum(s.Part_SL)) as zsl, mvalue(sum(mmul(s.Part_SL, s.Part_CB))) as zcb,"
        " mvalue(sum(mmul(s.Part_SL, b.P_RetailPrice))) as zje from Stock s join PartBasic b on b.P_ID = s.P_ID where 1=1");
    Params p;
    addList(sql, p, QStringLiteral("s.W_Name"), warehouses);
    return db.select(sql + QStringLiteral(" group by s.W_Name order by s.W_Name"), p);
}

// The inner join to Part_Class leaves out goods whose P_Specifications has no class row.
// warehouseTotals() does count them, so the sums of the two lists can differ.
ResultSet categoryTotals(DbConnection& db, const QString& categories)
{
    QString sql = QStringLiteral(
        "select b.P_Specifications, c.NoteName, mvalue(sum(s.Part_SL)) as zsl, mvalue(sum(mmul(s.Part_SL, s.Part_CB))) as zcb,"
        " mvalue(sum(mmul(s.Part_SL, b.P_RetailPrice))) as zje"
        " from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications where 1=1");
    Params p;
    proc::addCodeList(sql, p, QStringLiteral("b.P_Specifications"), categories);
    return db.select(sql + QStringLiteral(" group by b.P_Specifications, c.NoteName order by b.P_Specifications"), p);
}

// Returns the serial lines still in stock, with their age in days in zl. The source of the lines
// depends on the text: without one the query starts from the warehouses, with one it starts from
// the lines that can match. No order is requested, so callers must not count on one.
ResultSet serialsInStock(DbConnection& db, const QString& warehouse, const QString& text, const QString& categories, const QDate& today)
{
    const QString typed = text.trimmed();
    Params p;
    // Every line in stock with a serial, warehouse by warehouse through the
    // partial in-stock index (the warehouses held, from the stock rows,
    // come first: the cross join keeps that order, so the planner does not
    // walk every line of the stocked kinds through the kind index instead).
    QString from = QStringLiteral("(select distinct W_Name from Stock) w cross join StockChange s");
    // Ties the lines to the warehouse that drives the cross join; without it each line would come
    // once per warehouse.
    QString driven = QStringLiteral("s.W_Name = w.W_Name and ");
    if (!typed.isEmpty()) {
        // The source used for a typed text has no w, so the condition naming it must go.
        driven.clear();
        // The lines the text can match (by serial, or by goods), found through
        // the serial and goods indexes before the stock test reads them.
        from = QStringLiteral("(select Auto_ID from StockChange where ch like :v0 escape '\\'"
                              " union select Auto_ID from StockChange where P_ID in (select P_ID from PartBasic where 1=1");
        // Has to be the first value pushed, as the text above refers to it as :v0; the later
        // helpers number on from there.
        p.push_back(proc::containsPattern(typed));
        proc::addContains(from, p, {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort"), QStringLiteral("P_Tm")},
                          typed);
        from += QStringLiteral(")) m join StockChange s on s.Auto_ID = m.Auto_ID");
    }
    QString sql = QStringLiteral(
        "select s.id, s.Ztsm as ztsm, s.P_ID, b.P_Name as p_name, mvalue(mmul(s.Dj, coalesce(s.dzl,0))) as sj, s.Date_Time, b.P_Unit,"
        " s.Dj as dj, s.U_Name, s.W_Name, s.Personnel_Name, s.Settlement, s.bz,"
        " mvalue(mmul(mmul(s.Dj, abs(s.Sl)), coalesce(s.dzl,0))) as zje, b.p_gn, '' as zl, mvalue(abs(s.Sl)) as sl,"
        " s.ys as YS, s.pz as PZ, s.ch as CH, s.Auto_ID from ")
        + from + QStringLiteral(" join PartBasic b on b.P_ID = s.P_ID where ") + driven + QStringLiteral("s.ch <> '' and ")
        + StockBatches::inStockSql(QStringLiteral("s"));
    addWarehouse(sql, p, QStringLiteral("s.W_Name"), warehouse);
    proc::addCodeList(sql, p, QStringLiteral("b.P_Specifications"), categories);
    proc::addContains(sql, p, {QStringLiteral("s.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("s.ch"), QStringLiteral("b.P_NameShort"),
                               QStringLiteral("b.P_Tm")},
                      typed);
    ResultSet rs = db.select(sql, p);
    const int dateAt = rs.indexOf(QStringLiteral("Date_Time")), zlAt = rs.indexOf(QStringLiteral("zl"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QDate d = datePart(rs.at(r, dateAt).toString());
        // The first day counts as 1: a line of 2024-03-01 seen on 2024-03-05 gives 4 + 1 = 5. An
        // unreadable date leaves the column empty.
        rs.row(r)[size_t(zlAt)] = d.isValid() ? QString::number(d.daysTo(today) + 1) : QString();
    }
    return rs;
}

// Shows movements whether or not the goods are still in stock, with Sl and the amount keeping
// their sign. A text is matched against serials alone; without one every movement with a known
// goods is returned, including lines that have no serial.
ResultSet serialMovements(DbConnection& db, const QString& text)
{
    QString sql = QStringLiteral(
        "select s.P_ID as p_id, b.P_Name as p_name, s.id, s.Ztsm as ztsm, b.P_Unit, s.W_Name as w_name, s.ch, s.ys, s.pz, s.Dj as dj,"
        " s.Sl as sl, s.dzl, mvalue(mmul(mmul(s.Dj, s.Sl), coalesce(s.dzl,0))) as zje, s.Personnel_Name, s.U_Name, s.Date_Time, s.bz,"
        " s.DW_Name as dw_name from ");
    Params p;
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return db.select(sql + QStringLiteral("StockChange s join PartBasic b on b.P_ID = s.P_ID"));
    // The matching serials through the serial index, then their lines.
    p.push_back(proc::containsPattern(typed));
    return db.select(sql + QStringLiteral("(select Auto_ID from StockChange where ch like :v0 escape '\\') m"
                                          " join StockChange s on s.Auto_ID = m.Auto_ID join PartBasic b on b.P_ID = s.P_ID"),
                     p);
}

// Lists the goods' serial lines in stock from the oldest on, with Auto_ID settling equal times.
// The goods takes :v0, so a warehouse becomes :v1.
ResultSet serialBatches(DbConnection& db, const QString& goods, const QString& warehouse)
{
    QString sql = QStringLiteral(
        "select s.id, s.Date_Time, s.T_P_Unit, s.T_P_Tm, s.Dj, s.dzl, mvalue(abs(s.Sl)) as sl,"
        " mvalue(abs(mmul(mmul(s.Dj, coalesce(s.dzl,0)), s.Sl))) as zje, s.W_Name, s.Useful_Life, s.Zt as zt, s.T_SL as t_sl, s.ch, s.ys, s.pz"
        " from StockChange s where s.P_ID = :v0 and coalesce(s.ch,'') <> '' and ")
        + StockBatches::inStockSql(QStringLiteral("s"));
    Params p{goods};
    addWarehouse(sql, p, QStringLiteral("s.W_Name"), warehouse);
    return db.select(sql + QStringLiteral(" order by s.Date_Time, s.Auto_ID"), p);
}

// The positions are not the Zt numbers of StockChange: 调拔单 stands at index 6, while transfers are
// stored as kinds 7 and 8.
QStringList movementKinds()
{
    return {QStringLiteral("所有单据"), QStringLiteral("期初建账"), QStringLiteral("进货单"), QStringLiteral("进货退货单"),
            QStringLiteral("销售单"),   QStringLiteral("销售退货单"), QStringLiteral("调拔单"), QStringLiteral("报损单"),
            QStringLiteral("报溢单"),   QStringLiteral("拆分单"),   QStringLiteral("捆绑单"), QStringLiteral("客户借货"),
            QStringLiteral("客户还货")};
}

// The end date is passed as it is, not as the following day, so how the last day is bounded rests
// with the procedure.
ResultSet movementDetail(DbConnection& db, const QString& warehouse, const QString& goods, const QDate& from, const QDate& to, int kind,
                         const QString& chainId)
{
    return db.select(QStringLiteral("exec p_S_KcMx :W_Name,:P_ID,:rq1,:rq2,:zt,:Chain_ID"),
                     {warehouse, goods, day(from), day(to), kind, chainId});
}

// The sum over no rows is null, which coalesce turns into 0 for goods without stock.
Money stockQuantity(DbConnection& db, const QString& goods, const QString& warehouse)
{
    QString sql = QStringLiteral("select mvalue(coalesce(sum(Part_SL),0)) from Stock where P_ID = :v0");
    Params p{goods};
    addWarehouse(sql, p, QStringLiteral("W_Name"), warehouse);
    return db.scalar(sql, p).toMoney();
}

ResultSet goodsSpread(DbConnection& db, const QString& goods, const QStringList& warehouses)
{
    QString sql = QStringLiteral(
        "select W_Name as w_name, Part_SL, Part_CB, mvalue(mmul(Part_CB, Part_SL)) as zje from Stock where P_ID = :v0");
    Params p{goods};
    addList(sql, p, QStringLiteral("W_Name"), warehouses);
    return db.select(sql + QStringLiteral(" order by W_Name"), p);
}

// Works out the same three figures for today, this month and this year. On 2024-03-15 the periods
// start on 03-15, 03-01 and 01-01, and all end before 03-16.
GoodsSales goodsSales(DbConnection& db, const QString& goods, const QString& chainId, const QDate& today)
{
    const auto figures = [&](const QDate& from) {
        // With Dj 100, dzl 0.9, Cb 60 and Sl 2, the second figure is 180 and the third (90 - 60) x
        // 2 = 60. A null dzl counts as 0, not as full price. Having no group by, the query returns
        // one row even when nothing matches, so row 0 can be read.
        const ResultSet rs = db.select(
            QStringLiteral("select mvalue(coalesce(sum(Unit_SL),0)), mvalue(coalesce(sum(mmul(mmul(Dj, Sl), coalesce(dzl,0))),0)),"
                           " mvalue(coalesce(sum(mmul(mmul(Dj, coalesce(dzl,0)) - coalesce(Cb,0), Sl)),0))"
                           " from StockChange where P_ID = :v0 and Zt in (4,5) and Chain_ID = :v1 and Date_Time >= :v2 and Date_Time < :v3"),
            {goods, chainId, day(from), day(today.addDays(1))});
        return SalesFigures{rs.at(0, 0).toMoney(), rs.at(0, 1).toMoney(), rs.at(0, 2).toMoney()};
    };
    return {figures(today), figures(QDate(today.year(), today.month(), 1)), figures(QDate(today.year(), 1, 1))};
}

// Names the goods when all its lines are edited, otherwise the one serial. Only the cost texts
// appear; changes of colour or configuration are not mentioned.
QString serialEditLog(const SerialEdit& e)
{
    return (e.allOfGoods ? QStringLiteral("[修改串号信息]商品：") + e.goods : QStringLiteral("[修改串号信息]串号：") + e.serial)
           + QStringLiteral(" 由") + e.oldCostText + QStringLiteral("调整至") + e.costText + QStringLiteral("元");
}

// Sets colour, configuration and cost on one line or on all serial lines of a goods in stock. If
// the right is missing, nothing is written and r goes back as the check left it. On success
// r.number holds the count of changed lines as text.
Posting::PostResult editSerialInfo(DbConnection& db, const SerialEdit& e)
{
    Posting::PostResult r;
    if (!Rights::postingAllowed(db, e.operatorName, Rights::Kc, 17, r)) return r;
    int changed = 0;
    const bool done = Posting::run(db, r, [&] {
        // The wide form reaches the goods' lines in every warehouse but only those in stock with a
        // serial. The narrow form relies on Auto_ID alone and makes neither test.
        if (e.allOfGoods)
            changed = db.execute(QStringLiteral("update StockChange set ys = :v0, pz = :v1, Dj = :v2 where P_ID = :v3 and coalesce(ch,'') <> '' and ")
                                     + StockBatches::inStockSql(),
                                 {e.colour, e.config, e.cost, e.goods});
        else
            changed = db.execute(QStringLiteral("update StockChange set ys = :v0, pz = :v1, Dj = :v2 where Auto_ID = :v3"),
                                 {e.colour, e.config, e.cost, e.autoId});
        writeLog(db, e.operatorName, serialEditLog(e));
        r.useLog = serialEditLog(e);
    });
    r.posted = done;
    if (done) r.number = QString::number(changed);
    return r;
}

// Uses the caller's texts as given, while the amounts stored by changeAverageCost() come from the
// Money fields.
QString costChangeLog(const CostChange& c)
{
    return QStringLiteral("[调整均价]商品编码：") + c.goods + QStringLiteral(" 由") + c.oldCostLabel + QStringLiteral("调整至") + c.newCostText
           + QStringLiteral("元");
}

// Changes Part_CB of one goods in one warehouse and keeps a record of it in CB_Change and UseLog,
// all in one unit so that neither record exists without the change.
Posting::PostResult changeAverageCost(DbConnection& db, const CostChange& c)
{
    Posting::PostResult r;
    if (!Rights::postingAllowed(db, c.operatorName, Rights::Other, 5, r)) return r;
    // Rounded once, before any write, so that the stock row and CB_Change hold the same amount:
    // 12.344 becomes 12.34 in both.
    const Money cost = c.newCost.rounded(2);
    const bool done = Posting::run(db, r, [&] {
        // Taken before the update, so the stock row is claimed before its cost is touched.
        Posting::lockStock(db, {{c.goods, c.warehouse}});
        db.execute(QStringLiteral("update Stock set Part_CB = :v0 where P_ID = :v1 and W_Name = :v2"), {cost, c.goods, c.warehouse});
        // Y_CB receives the cost before and H_CB the cost after. The old cost and the quantity are
        // the caller's values; they are not read from Stock here.
        db.execute(QStringLiteral("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                   {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), c.goods, c.oldCost, cost, c.quantity,
                    c.operatorName, c.warehouse});
        writeLog(db, c.operatorName, costChangeLog(c));
    });
    r.posted = done;
    if (done) r.useLog = costChangeLog(c);
    return r;
}

}  // namespace StockViews
