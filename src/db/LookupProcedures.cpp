// Read-only procedures: goods lists of the pickers, serial and sheet checks,
// stock queries, partners, the POS front end's lookups and the single-login
// marker. Every typed text is a bound value; "contains" searches it
// literally.

#include "CategoryRows.h"
#include "NocaseCodes.h"
#include "ProcSupport.h"
#include "StockBatches.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

using namespace proc;

namespace {

const QStringList kGoodsText{QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"),
                             QStringLiteral("b.P_Type"), QStringLiteral("b.P_Tm")};

const char* kGoodsCols =
    "b.P_ID, b.P_Name, b.P_NameShort, b.P_Type, b.P_Specifications, b.P_Tm, b.P_Brand, b.P_Unit, b.P_Tm1, b.P_Tm1 as P_Tm1_1,"
    " b.Kc_SP, b.P_A_Unit, b.Unit_Connec, b.Unit_Connec_BZ, b.P_Costing, b.P_StockUp, b.P_StockDown, b.P_Useful_Life,"
    " b.P_Address, b.P_BZ, b.P_StopUse, b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_TradePrice1,"
    " b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice, b.P_MinimumPrice, b.P_Member_Price, b.Lately_PurchasePrice,"
    " c.NoteName as cx, b.tc, b.Tc_Money, b.p_pz, b.p_gn, b.bxq";

DbOutcome p_SelectSpxx(DbConnection& db, const Params& a)
{
    // P_StopUse, P_Specifications, P_ID, Kc_SP
    Params p;
    QString sql = QStringLiteral("select ") + QString::fromLatin1(kGoodsCols)
                  + QStringLiteral(" from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications where b.P_ID <> ''");
    if (integer(a, 0) == 0) sql += QStringLiteral(" and coalesce(b.P_StopUse,0) = 0");
    addCodeList(sql, p, QStringLiteral("b.P_Specifications"), text(a, 1));
    addContains(sql, p, kGoodsText, text(a, 2));
    if (!a.at(3).isEmpty() && integer(a, 3) == 0) sql += QStringLiteral(" and coalesce(b.Kc_SP,0) = 0");
    sql += QStringLiteral(" order by b.P_ID");
    return rowsOutcome(db.select(sql, p));
}

const char* kStockGoodsCols =
    "b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Specifications, %1 as Part_SL, %2 as Part_CB, c.NoteName as cx, b.P_Brand,"
    " b.P_Address, b.P_RetailPrice, b.P_PurchasePrice1, b.P_PurchasePrice2, b.P_PurchasePrice3, b.P_Tm as P_tm, b.P_A_Unit,"
    " b.Unit_Connec, b.P_Tm1 as P_tm1, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice as P_RetailPrice_1,"
    " b.Unit_Connec_BZ, b.Lately_PurchasePrice, b.p_pz, b.p_gn";

ResultSet stockGoods(DbConnection& db, const Params& a, bool withServices)
{
    // P_Specifications, P_ID, W_Name, yckc
    Params p{a.at(2)};
    QString sql = QStringLiteral("select ") + QString::fromLatin1(kStockGoodsCols).arg(QStringLiteral("s.Part_SL"), QStringLiteral("s.Part_CB"))
                  + QStringLiteral(" from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
                                   " where s.W_Name = :v0 and coalesce(b.P_StopUse,0) = 0 and coalesce(b.Kc_SP,0) = 0");
    if (integer(a, 3) == 0) sql += QStringLiteral(" and coalesce(s.Part_SL,0) <> 0");
    addCodeList(sql, p, QStringLiteral("b.P_Specifications"), text(a, 0));
    addContains(sql, p, kGoodsText, text(a, 1));
    sql += QStringLiteral(" order by b.P_ID");
    ResultSet rs = db.select(sql, p);
    if (withServices) {
        Params q{Value(Money()), Value(Money())};
        QString s2 = QStringLiteral("select ") + QString::fromLatin1(kStockGoodsCols).arg(QStringLiteral(":v0"), QStringLiteral(":v1"))
                     + QStringLiteral(" from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                                      " where coalesce(b.P_StopUse,0) = 0 and b.Kc_SP = 1");
        addCodeList(s2, q, QStringLiteral("b.P_Specifications"), text(a, 0));
        addContains(s2, q, kGoodsText, text(a, 1));
        s2 += QStringLiteral(" order by b.P_ID");
        const ResultSet more = db.select(s2, q);
        for (int r = 0; r < more.rowCount(); ++r) {
            std::vector<Value> row = more.row(r);
            row[5] = Value(Money());
            row[6] = Value(Money());
            rs.addRow(std::move(row));
        }
    }
    return rs;
}

DbOutcome p_S_SelectSP1(DbConnection& db, const Params& a) { return rowsOutcome(stockGoods(db, a, false)); }
DbOutcome p_S_SelectSP1_XS(DbConnection& db, const Params& a) { return rowsOutcome(stockGoods(db, a, true)); }

DbOutcome p_SelectCFsp(DbConnection& db, const Params& a)
{
    // W_Name, P_ID: goods with or without a stock row in the warehouse
    Params p{a.at(0)};
    QString sql = QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_NameShort, b.P_Type, b.P_Unit, b.P_Brand, s.Part_SL, b.P_RetailPrice, b.P_Costing,"
        " s.Part_CB, b.P_Address from PartBasic b left join Stock s on s.P_ID = b.P_ID and s.W_Name = :v0"
        " where coalesce(b.P_StopUse,0) = 0");
    addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")},
                text(a, 1));
    sql += QStringLiteral(" order by b.P_ID");
    return rowsOutcome(db.select(sql, p));
}

// In-stock serials of a warehouse containing the typed fragment.
DbOutcome p_S_SpTm(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select b.P_ID, b.Lately_PurchasePrice, b.P_Unit, b.P_A_Unit, b.P_Tm, b.P_Tm1, b.Unit_Connec, b.P_RetailPrice,"
                       " b.P_Useful_Life, b.P_Name as P_name, b.P_Type, b.P_Brand, s.ch, s.ys, s.Dj as dj, s.pz"
                       " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                       " where s.W_Name = :v0 and ") + StockBatches::inStockSql(QStringLiteral("s")) + QStringLiteral(" and s.ch <> ''"
                       " and s.ch like :v1 escape '\\' order by s.Auto_ID"),
        {a.at(1), containsPattern(text(a, 0))}));
}

DbOutcome p_Select_Table_CH(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select distinct t.CH as ch from T_Table t where t.id = :v0 and coalesce(t.CH,'') <> ''"
                       " and exists(select 1 from StockChange s where s.ch = t.CH and ") + StockBatches::inStockSql(QStringLiteral("s")) + QStringLiteral(")"),
        {a.at(0)}));
}

ResultSet shortStock(DbConnection& db, const QString& id, const QString& ware, Money factor)
{
    return db.select(QStringLiteral(
                                   "select t.P_ID, s.Part_SL, mvalue(t.tsl) as tsl from (select P_ID, mmul(sum(SL), :v0) as tsl from T_Table"
                                   " where id = :v1 group by P_ID) t join PartBasic b on b.P_ID = t.P_ID"
                                   " join Stock s on s.P_ID = t.P_ID and s.W_Name = :v2"
                                   " where coalesce(b.Kc_SP,0) = 0 and coalesce(s.Part_SL,0) < t.tsl order by t.P_ID"),
                               {Value(factor), id, ware});
}

DbOutcome p_S_StockSL(DbConnection& db, const Params& a) { return rowsOutcome(shortStock(db, text(a, 0), text(a, 1), Money(1))); }
DbOutcome p_S_StockKbSL(DbConnection& db, const Params& a)
{
    return rowsOutcome(shortStock(db, text(a, 0), text(a, 1), money(a, 2)));
}

DbOutcome p_S_MinimumPrice(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select t.P_ID, b.P_Name, t.DJ as dj, b.P_MinimumPrice from T_Table t join PartBasic b on b.P_ID = t.P_ID"
                       " where t.id = :v0 and t.SL > 0 and t.DJ < coalesce(b.P_MinimumPrice,0) order by t.Auto_ID"),
        {a.at(0)}));
}

DbOutcome p_PurchasePrice(DbConnection& db, const Params& a)
{
    // A difference equal to the tolerance does not warn.
    return rowsOutcome(db.select(
        QStringLiteral("select b.P_Name, b.Lately_PurchasePrice, t.DJ as dj from T_Table t join PartBasic b on b.P_ID = t.P_ID"
                       " where t.id = :v0 and abs(t.DJ - coalesce(b.Lately_PurchasePrice,0)) > :v1 order by t.Auto_ID"),
        {a.at(0), Value(money(a, 1))}));
}

// "2箱1个": whole auxiliary units and the rest in base units, appended to
// `out` in UTF-8 (the units as their cells' bytes).
void appendUnitText(std::string& out, Money total, Money connec, QByteArrayView unit, QByteArrayView auxUnit)
{
    const auto number = [&out](int64_t n) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out.append(digits, size_t(end - digits));
    };
    const int64_t c = connec.roundToUnits();
    if (c == 0 || c == 1) {
        number(total.roundToUnits());
    } else {
        const int64_t whole = total.raw() / Money::Scale;
        const int64_t rest = whole % c;
        number((total - Money::fromUnits(rest)).raw() / (c * Money::Scale));
        out.append(auxUnit.data(), size_t(auxUnit.size()));
        number(rest);
    }
    out.append(unit.data(), size_t(unit.size()));
}

// The stock rows summed per goods code, the rows of a code together
// however they spell it. Read in code order (as SQLite gives them) each
// code's rows come one after another and the goods, asked for in code
// order too, are met in step with them; in any other order a look-up
// finds them.
class StockByCode {
public:
    struct Sum {
        bool anySl = false;  // a null adds nothing; the quantity of none but nulls is null
        Money sl, je;
    };

    // The sum that a stock row of `code` adds to.
    Sum& of(QByteArrayView code)
    {
        if (!sums_.empty()) {
            const QByteArrayView last = codes_[sums_.size() - 1];
            if (sameNocase(code, last)) return sums_.back();
            if (runsOrdered_ && compareNocase(code, last) < 0) runsOrdered_ = false;
        }
        codes_.add(code);
        return sums_.emplace_back();
    }

    // The sum of the goods `code`, or null when it has no stock row.
    const Sum* find(QByteArrayView code)
    {
        if (goodsOrdered_) {
            if (compareNocase(code, lastGoods_) < 0) goodsOrdered_ = false;
            else lastGoods_.assign(code.data(), size_t(code.size()));
        }
        if (runsOrdered_ && goodsOrdered_) {
            while (next_ < sums_.size() && compareNocase(codes_[next_], code) < 0) ++next_;
            return next_ < sums_.size() && sameNocase(codes_[next_], code) ? &sums_[next_] : nullptr;
        }
        if (!looked_) index();
        const int k = lookup_.find(code);
        return k < 0 ? nullptr : &sums_[first_[size_t(k)]];
    }
    // Whether every goods asked for came in code order.
    bool goodsInOrder() const { return goodsOrdered_; }

private:
    // Every run numbered by its code, the later runs of a code added into
    // its first.
    void index()
    {
        looked_ = true;
        for (size_t r = 0; r < sums_.size(); ++r) {
            bool added = false;
            const int k = lookup_.insert(codes_[r], &added);
            if (added) {
                first_.push_back(r);
                continue;
            }
            Sum& into = sums_[first_[size_t(k)]];
            const Sum& s = sums_[r];
            into.anySl = into.anySl || s.anySl;
            into.sl += s.sl;
            into.je += s.je;
        }
    }

    std::vector<Sum> sums_;       // one a run of rows of one code
    ByteList codes_;              // each run's code as its first row spells it
    bool runsOrdered_ = true;     // the runs in code order
    bool goodsOrdered_ = true;    // the goods asked for so far in code order
    size_t next_ = 0;             // the first run a goods asked for next may be
    std::string lastGoods_;
    bool looked_ = false;
    NocaseCodes lookup_;
    std::vector<size_t> first_;   // the first run of each code number
};

DbOutcome p_S_Stock1(DbConnection& db, const Params& a)
{
    // Part_SL, W_Name, P_ID, SelectID, Chain_ID
    // The stock rows are summed per goods here, read in code order through
    // the covering index Stock(P_ID, W_Name, Part_SL, Part_CB), each
    // product rounded as mmul rounds it; the goods (their texts, the
    // filters on them and the retail price, applied once to the goods'
    // total quantity) are read afterwards and met in step with the sums
    // while they come in code order, only those with a stock row made into
    // rows, and their categories joined from one read of the few
    // categories. A code is matched with latin letters folded, as the
    // tables compare codes.
    StockByCode stock;
    {
        Params p;
        // On the server, where a read arrives whole, the server sums them
        // per goods first and sends a row per goods.
        const bool grouped = db.isServer();
        QString sql = grouped ? QStringLiteral("select P_ID, mvalue(sum(Part_SL)), mvalue(sum(mmul(Part_SL, Part_CB))) from Stock"
                                               " where P_ID is not null")
                              : QStringLiteral("select P_ID, Part_SL, Part_CB from Stock where P_ID is not null");
        if (!text(a, 1).isEmpty()) {
            sql += QStringLiteral(" and W_Name = :v%1").arg(p.size());
            p.push_back(a.at(1));
        }
        if (integer(a, 0) != 0) sql += QStringLiteral(" and coalesce(Part_SL,0) <> 0");
        sql += grouped ? QStringLiteral(" group by P_ID") : QStringLiteral(" order by P_ID");
        db.eachRow(sql, p, [&](const RowCursor& c) {
            StockByCode::Sum& s = stock.of(c.utf8(0));
            const Value sl = c.value(1);
            if (sl.isNull()) return;
            s.anySl = true;
            s.sl += sl.toMoney();
            if (const Value cb = c.value(2); !cb.isNull()) s.je += grouped ? cb.toMoney() : sl.toMoney() * cb.toMoney();
        });
    }
    const CategoryRows categories(db);

    // SQLite reads the goods in the order they are kept, mostly that of
    // their codes; the rows are put in code order afterwards when they are
    // not (the server orders them itself).
    Params p;
    QString sql = QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_Unit, b.P_Specifications, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec, b.P_RetailPrice,"
        " b.P_Brand from PartBasic b where 1=1");
    addCodeList(sql, p, QStringLiteral("b.P_Specifications"), text(a, 3));
    addContains(sql, p, kGoodsText, text(a, 2));
    if (db.isServer()) sql += QStringLiteral(" order by b.P_ID");
    const auto M = QStringLiteral("MONEY");
    const auto T = QStringLiteral("TEXT");
    ResultSet out({{QStringLiteral("P_ID"), T}, {QStringLiteral("P_Name"), T}, {QStringLiteral("P_Unit"), T},
                   {QStringLiteral("NoteName"), T}, {QStringLiteral("P_Type"), T}, {QStringLiteral("zsl"), M},
                   {QStringLiteral("zje"), M}, {QStringLiteral("P_A_Unit"), T}, {QStringLiteral("Unit_Connec_BZ"), T},
                   {QStringLiteral("cb"), M}, {QStringLiteral("Unit_SL"), T}, {QStringLiteral("P_RetailPrice"), M},
                   {QStringLiteral("xsze"), M}, {QStringLiteral("P_Brand"), T}});
    constexpr size_t kNoteName = 3;
    // The goods' texts (every one a text column) and the unit quantities
    // made of them: equal ones shared.
    constexpr int kUnitSl = 10;
    TextCells texts(kUnitSl + 1);
    // A cell read once: only an empty one may be a null.
    const auto shown = [&](const RowCursor& c, int col, QByteArrayView* bytes = nullptr) {
        const QByteArrayView t = c.utf8(col);
        if (t.isEmpty() && c.isNull(col)) return Value();
        if (bytes) *bytes = t;
        return Value(texts.text(col, t.data(), t.size()));
    };
    std::string unitSl;
    // Each row's code, to put the rows in code order when they came in
    // another.
    ByteList rowCodes;
    db.eachRow(sql, p, [&](const RowCursor& c) {
        const QByteArrayView code = c.utf8(0);
        if (code.isEmpty() && c.isNull(0)) return;  // a null code joins no stock row
        const StockByCode::Sum* s = stock.find(code);
        if (!s) return;
        // Left joined: a goods of no known category has none; one whose
        // code names several rows comes once with each, in their order.
        const QByteArrayView category = c.utf8(3);
        const int k = categories.codeOf(category, category.isEmpty() && c.isNull(3));
        const size_t copies = k < 0 ? 1 : categories.rowsOf(k).size();
        for (size_t i = 0; i < copies; ++i) rowCodes.add(code);
        const Money zsl = s->sl, zje = s->je;
        QByteArrayView unit, auxUnit;
        auto& row = out.newRow();
        row.push_back(c.value(0));
        row.push_back(c.value(1));
        row.push_back(shown(c, 2, &unit));
        row.push_back(k < 0 ? Value() : categories.name(categories.rowsOf(k).front()));
        row.push_back(shown(c, 4));
        row.push_back(Value(zsl));
        row.push_back(Value(zje));
        row.push_back(shown(c, 5, &auxUnit));
        row.push_back(shown(c, 6));
        row.push_back(Value(zsl.isZero() ? Money() : zje / zsl));
        unitSl.clear();
        appendUnitText(unitSl, zsl, c.money(7), unit, auxUnit);
        row.push_back(Value(texts.text(kUnitSl, unitSl.data(), qsizetype(unitSl.size()))));
        const Value price = c.value(8);
        row.push_back(price);
        row.push_back(price.isNull() || !s->anySl ? Value() : Value(price.toMoney() * zsl));
        row.push_back(shown(c, 9));
        const int first = out.rowCount() - 1;
        for (size_t i = 1; i < copies; ++i) {
            auto& more = out.newRow();
            const auto& like = out.row(first);
            for (size_t col = 0; col < like.size(); ++col)
                more.push_back(col == kNoteName ? categories.name(categories.rowsOf(k)[i]) : like[col]);
        }
    });
    if (db.isServer() || stock.goodsInOrder()) return rowsOutcome(std::move(out));
    std::vector<uint32_t> order(rowCodes.size());
    for (size_t r = 0; r < order.size(); ++r) order[r] = uint32_t(r);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return compareNocase(rowCodes[x], rowCodes[y]) < 0; });
    ResultSet sorted(out.columns());
    sorted.reserve(order.size());
    for (const uint32_t r : order) {
        auto& to = sorted.newRow();
        for (Value& v : out.row(int(r))) to.push_back(std::move(v));
    }
    return rowsOutcome(std::move(sorted));
}

DbOutcome p_S_KcMx(DbConnection& db, const Params& a)
{
    // W_Name, P_ID, rq1, rq2, zt, Chain_ID
    Params p{a.at(1), Value(text(a, 2).left(10)), Value(dayAfter(text(a, 3)))};
    QString sql = QStringLiteral(
        "select s.id, s.Zt as zt, s.Ztsm as ztsm, s.P_ID, b.P_Name as p_name, mmul(s.Dj, s.dzl) as sj, s.KC_sl, s.Cb, s.Date_Time,"
        " b.P_Unit, s.U_Name, s.W_Name, s.Personnel_Name, s.Settlement, s.bz, mmul(mmul(s.Dj, abs(s.Sl)), s.dzl) as zje, s.ch,"
        " mvalue(case when s.Zt in (1,2,5,8,10,12,13,16) then abs(s.Sl) else 0 end) as rsl,"
        " mvalue(case when s.Zt in (3,6,7,9,11,14) then abs(s.Sl) when s.Zt = 4 then s.Sl when s.Zt = 15 then abs(s.Unit_SL)"
        " else 0 end) as csl"
        " from StockChange s left join PartBasic b on b.P_ID = s.P_ID"
        " where s.P_ID = :v0 and s.Date_Time >= :v1 and s.Date_Time < :v2");
    if (!text(a, 0).isEmpty()) {
        sql += QStringLiteral(" and s.W_Name = :v%1").arg(p.size());
        p.push_back(a.at(0));
    }
    const int zt = int(integer(a, 4));
    static const char* const kinds[] = {"", "(1)", "(2)", "(3)", "(4)", "(5)", "(7,8)", "(9)", "(10)", "(11,12)", "(13,14)", "(15)", "(16)"};
    if (zt >= 1 && zt <= 12) sql += QStringLiteral(" and s.Zt in ") + QString::fromLatin1(kinds[zt]);
    sql += QStringLiteral(" order by s.Date_Time, s.Auto_ID");
    return rowsOutcome(db.select(sql, p));
}

// The movements p_S_Stock3 counts: one warehouse, or the warehouses of a
// branch when no warehouse is given; labour lines never.
void stock3Movements(QString& sql, Params& p, const QString& ware, const QString& chain)
{
    sql += QStringLiteral(" and coalesce(s.wx_zt,0) <> 1");
    if (!ware.isEmpty()) {
        sql += QStringLiteral(" and s.W_Name = :v%1").arg(p.size());
        p.push_back(ware);
    } else if (!chain.isEmpty() && chain != QLatin1String("01")) {
        sql += QStringLiteral(" and s.W_Name in (select w.W_Name from WareBasic w where w.Chain_ID = :v%1)").arg(p.size());
        p.push_back(chain);
    }
}

// Movement summary per goods for the programs that share the database:
// period sums per kind and the closing stock derived backwards from the
// current stock, the opening from the closing.
DbOutcome p_S_Stock3(DbConnection& db, const Params& a)
{
    // W_Name, P_ID, rq1, rq2, rq3, Chain_ID
    const QString ware = text(a, 0), chain = text(a, 5);
    const QString from = text(a, 2).left(10), afterTo = dayAfter(text(a, 3)), afterToday = dayAfter(text(a, 4));

    // Goods with a stock row, and their current stock.
    Params gp;
    QString gsql = QStringLiteral(
        "select s.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, mvalue(sum(s.Part_SL)), mvalue(sum(mmul(s.Part_SL, s.Part_CB)))"
        " from Stock s join PartBasic b on b.P_ID = s.P_ID where coalesce(s.P_ID,'') <> ''");
    if (!ware.isEmpty()) {
        gsql += QStringLiteral(" and s.W_Name = :v%1").arg(gp.size());
        gp.push_back(ware);
    }
    addContains(gsql, gp, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Type"),
                           QStringLiteral("b.P_Brand"), QStringLiteral("b.P_Tm")},
                text(a, 1));
    gsql += QStringLiteral(" group by s.P_ID order by s.P_ID");
    const ResultSet goods = db.select(gsql, gp);

    // The period's sums: [kind][0] quantity, [kind][1] amount; sales and
    // returns also at cost.
    struct Period { Money sl[15], je[15], xsCb, xtCb; };
    QHash<QString, Period> period;
    {
        Params p{Value(from), Value(afterTo)};
        QString sql = QStringLiteral(
            "select s.P_ID, s.Zt, mvalue(sum(s.Unit_SL)), mvalue(sum(abs(s.Unit_SL))), mvalue(sum(mmul(s.Sl, s.Dj))), mvalue(sum(mmul(abs(s.Sl), s.Dj))),"
            " mvalue(sum(mmul(mmul(s.Dj, s.Sl), s.dzl))), mvalue(sum(mmul(s.Cb, s.Sl)))"
            " from StockChange s where s.Date_Time >= :v0 and s.Date_Time < :v1 and s.Zt between 2 and 14 and s.Zt <> 6");
        stock3Movements(sql, p, ware, chain);
        sql += QStringLiteral(" group by s.P_ID, s.Zt");
        const ResultSet rs = db.select(sql, p);
        for (int r = 0; r < rs.rowCount(); ++r) {
            Period& e = period[rs.at(r, 0).toString().toLower()];
            const int zt = int(rs.at(r, 1).toInt());
            const auto m = [&](int c) { return rs.at(r, c).toMoney(); };
            switch (zt) {
            case 2: case 8: case 10: case 12: case 13: e.sl[zt] += m(2); e.je[zt] += m(4); break;
            case 4: e.sl[zt] += m(2); e.je[zt] += m(6); e.xsCb += m(7); break;
            default: e.sl[zt] += m(3); e.je[zt] += m(5); break;  // 3, 5, 7, 9, 11, 14
            }
            if (zt == 5) e.xtCb += m(5);
        }
    }

    // What moved after the period up to today, in and out.
    struct Later { Money inSl, inJe, outSl, outJe; };
    QHash<QString, Later> later;
    if (afterTo < afterToday) {
        Params p{Value(afterTo), Value(afterToday)};
        QString sql = QStringLiteral(
            "select s.P_ID,"
            " mvalue(sum(case when s.Zt in (1,2,5,8,10,12,13) then abs(s.Sl) else 0 end)),"
            " mvalue(sum(case when s.Zt in (1,2,5,8,10,12,13) then mmul(s.Dj, abs(s.Sl)) else 0 end)),"
            " mvalue(sum(case when s.Zt in (3,7,9,11,14) then abs(s.Sl) when s.Zt = 4 then s.Sl else 0 end)),"
            " mvalue(sum(case when s.Zt in (3,6,7,9,11,14) then mmul(s.Cb, abs(s.Sl)) when s.Zt = 4 then mmul(s.Cb, s.Sl) else 0 end))"
            " from StockChange s where s.Date_Time >= :v0 and s.Date_Time < :v1");
        stock3Movements(sql, p, ware, chain);
        sql += QStringLiteral(" group by s.P_ID");
        const ResultSet rs = db.select(sql, p);
        for (int r = 0; r < rs.rowCount(); ++r)
            later.insert(rs.at(r, 0).toString().toLower(),
                         {rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney(), rs.at(r, 3).toMoney(), rs.at(r, 4).toMoney()});
    }

    static const char* const kNames[] = {
        "p_id", "p_name", "P_Unit", "P_Type", "P_A_Unit", "Unit_Connec_BZ",
        "qcsl", "qcje", "cg_sl", "cg_je", "ct_sl", "ct_je", "xs_sl", "xs_je", "xt_sl", "xt_je", "dc_sl", "dc_je", "dr_sl", "dr_je",
        "bs_sl", "bs_je", "by_sl", "by_je", "xs_cb", "xt_cb", "cf_slc", "cf_cbc", "cf_slr", "cf_cbr", "kb_slr", "kb_cbr",
        "kb_slc", "kb_cbc", "rksl", "rkje", "cksl", "ckje", "qmsl", "qmje"};
    std::vector<Column> cols;
    for (int i = 0; i < int(std::size(kNames)); ++i)
        cols.push_back({QString::fromLatin1(kNames[i]), i < 6 ? QStringLiteral("TEXT") : QStringLiteral("MONEY")});
    ResultSet out(cols);
    out.reserve(size_t(goods.rowCount()));
    for (int r = 0; r < goods.rowCount(); ++r) {
        const QString key = goods.at(r, 0).toString().toLower();
        const Period e = period.value(key);
        const Later l = later.value(key);
        const Money qmsl = goods.at(r, 6).toMoney() - l.inSl + l.outSl;
        const Money qmje = goods.at(r, 7).toMoney() - l.inJe + l.outJe;
        const auto& sl = e.sl;
        const auto& je = e.je;
        const Money qcsl = qmsl - sl[2] + sl[3] + sl[4] - sl[5] + sl[7] - sl[8] + sl[9] - sl[10];
        const Money qcje = qmje - je[2] + je[3] + e.xsCb - e.xtCb + je[7] - je[8] + je[9] - je[10];
        std::vector<Value> row{goods.at(r, 0), goods.at(r, 1), goods.at(r, 2), goods.at(r, 3), goods.at(r, 4), goods.at(r, 5)};
        for (Money v : {qcsl, qcje, sl[2], je[2], sl[3], je[3], sl[4], je[4], sl[5], je[5], sl[7], je[7], sl[8], je[8],
                        sl[9], je[9], sl[10], je[10], e.xsCb, e.xtCb, sl[11], je[11], sl[12], je[12], sl[13], je[13],
                        sl[14], je[14],
                        sl[2] + sl[5] + sl[8] + sl[10] + sl[12] + sl[13], je[2] + je[5] + je[8] + je[10] + je[12] + je[13],
                        sl[3] + sl[4] + sl[7] + sl[9] + sl[11] + sl[14], je[3] + je[4] + je[7] + je[9] + je[11] + je[14],
                        qmsl, qmje})
            row.push_back(Value(v));
        out.addRow(std::move(row));
    }
    return rowsOutcome(std::move(out));
}

DbOutcome p_S_Customer(DbConnection& db, const Params& a)
{
    Params p;
    QString sql = QStringLiteral(
        "select t.NoteName, c.C_id as C_ID, c.C_Name, c.C_NameShort, c.C_Type, c.C_Linkman, c.C_Tel, c.C_Address, c.C_ZT, c.C_Stop,"
        " c.C_Money, c.C_Birthday, c.C_BZ, c.Customer_Qcje, c.xszk, c.C_Personnel_Name"
        " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type where coalesce(c.C_Stop,0) = 0");
    addContains(sql, p, {QStringLiteral("c.C_id"), QStringLiteral("c.C_Name"), QStringLiteral("c.C_NameShort")}, text(a, 0));
    addCodeList(sql, p, QStringLiteral("c.C_Type"), text(a, 1));
    sql += QStringLiteral(" order by c.C_id");
    return rowsOutcome(db.select(sql, p));
}

DbOutcome p_S_SelectGhs(DbConnection& db, const Params& a)
{
    // Stopped suppliers are listed too (their editor shows them).
    Params p;
    QString sql = QStringLiteral(
        "select Provide_id, Provide_Name, Provide_NameShort, Provide_Linkman, Provide_Tel, Provide_Address, Provide_BZ,"
        " Provide_Money, Provide_Stop, Provide_Qcje, mr from ProvideBasic where 1=1");
    addContains(sql, p, {QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort")},
                text(a, 0));
    sql += QStringLiteral(" order by Provide_id");
    return rowsOutcome(db.select(sql, p));
}

DbOutcome partnerLines(DbConnection& db, const Params& a)
{
    return rowsOutcome(
        db.select(QStringLiteral("select s.P_ID, b.P_Name, s.Date_Time, s.Dj as DJ, s.Sl as SL,"
                                 " mmul(mmul(s.Dj, abs(s.Sl)), coalesce(s.dzl, :v0)) as ZJE, s.bz"
                                 " from StockChange s left join PartBasic b on b.P_ID = s.P_ID"
                                 " where s.DW_Name = :v1 and s.Zt = :v2 order by s.Date_Time desc, s.Auto_ID desc"),
                  {Value(Money(1)), a.at(0), Value(integer(a, 1))}));
}

DbOutcome p_POSOpenCH(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, s.Dj as Part_CB, s.Sl as Part_SL, b.P_Address,"
                       " b.P_A_Unit, b.Unit_Connec, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice,"
                       " b.P_Member_Price, b.P_Tm as P_tm, b.P_Tm1 as P_tm1, s.ch, s.ys, s.pz"
                       " from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                       " where s.ch = :v0 and s.W_Name = :v1 and s.ch <> '' and ") + StockBatches::inStockSql(QStringLiteral("s"))
            + QStringLiteral(" and coalesce(b.P_StopUse,0) = 0 order by s.Auto_ID"),
        {a.at(0), a.at(1)}));
}

DbOutcome p_POSOpenSp(DbConnection& db, const Params& a)
{
    // P_ID, SelectMH, W_Name
    Params p{a.at(2)};
    QString sql = QStringLiteral(
        "select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, s.Part_SL, s.Part_CB, b.P_Address, b.P_A_Unit, b.Unit_Connec,"
        " b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, b.P_RetailPrice, b.P_Member_Price, b.P_Tm as P_tm, b.P_Tm1 as P_tm1"
        " from Stock s join PartBasic b on b.P_ID = s.P_ID where s.W_Name = :v0 and coalesce(b.P_StopUse,0) = 0");
    const QString t = text(a, 0);
    if (integer(a, 1) == 0) {
        addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")}, t);
    } else {
        // The scanned code: the goods code itself, or a barcode containing it.
        const QString pat = containsPattern(t);
        sql += QStringLiteral(" and (b.P_ID = :v1 or b.P_Tm like :v2 escape '\\' or b.P_Tm1 like :v3 escape '\\')");
        p.push_back(t);
        p.push_back(pat);
        p.push_back(pat);
    }
    sql += QStringLiteral(" order by b.P_ID");
    return rowsOutcome(db.select(sql, p));
}

DbOutcome p_OpenMember(DbConnection& db, const Params& a)
{
    return rowsOutcome(db.select(
        QStringLiteral("select m.M_ID, m.M_Name, m.M_NameShort, m.M_Type, m.M_Integral, m.M_Money, m.M_Consume, m.M_Pass, t.Dzl as dzl,"
                       " m.M_Tel, t.M_T_Jf from Member m left join Member_Type t on t.M_T_Name = m.M_Type"
                       " where m.M_ID = :v0 and coalesce(m.M_State,0) = 0"),
        {a.at(0)}));
}


}  // namespace

void registerLookupProcedures(ProcedureRegistry& reg)
{
    addReading(reg, "p_SelectSpxx", "P_StopUse,P_Specifications,P_ID,Kc_SP", p_SelectSpxx);
    addReading(reg, "p_S_SelectSP1", "P_Specifications,P_ID,W_Name,yckc", p_S_SelectSP1);
    addReading(reg, "p_S_SelectSP1_XS", "P_Specifications,P_ID,W_Name,yckc", p_S_SelectSP1_XS);
    addReading(reg, "p_SelectCFsp", "W_Name,P_ID", p_SelectCFsp);
    addReading(reg, "p_S_SpTm", "P_Tm,W_Name", p_S_SpTm);
    addReading(reg, "p_Select_Table_CH", "id", p_Select_Table_CH);
    addReading(reg, "p_S_StockSL", "id,W_Name", p_S_StockSL);
    addReading(reg, "p_S_StockKbSL", "id,W_Name,sl", p_S_StockKbSL);
    addReading(reg, "p_S_MinimumPrice", "id", p_S_MinimumPrice);
    addReading(reg, "p_PurchasePrice", "id,PurchasePrice_TS", p_PurchasePrice);
    addReading(reg, "p_S_Stock1", "Part_SL,W_Name,P_ID,SelectID,Chain_ID", p_S_Stock1, 4);
    addReading(reg, "p_S_KcMx", "W_Name,P_ID,rq1,rq2,zt,Chain_ID", p_S_KcMx, 5);
    addReading(reg, "p_S_Stock3", "W_Name,P_ID,rq1,rq2,rq3,Chain_ID", p_S_Stock3);
    addReading(reg, "p_S_Customer", "C_ID,C_Type", p_S_Customer);
    addReading(reg, "p_S_SelectGhs", "Provide_id", p_S_SelectGhs);
    addReading(reg, "p_S_KHSP", "dw_name,zt", partnerLines);
    addReading(reg, "p_S_GHSSP", "dw_name,zt", partnerLines);
    addReading(reg, "p_POSOpenCH", "P_ID,W_Name", p_POSOpenCH);
    addReading(reg, "p_POSOpenSp", "P_ID,SelectMH,W_Name", p_POSOpenSp);
    addReading(reg, "p_OpenMember", "M_ID", p_OpenMember);
}
