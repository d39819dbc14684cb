/*
 * Keeps the goods records in PartBasic together with their units, setup lists, stock view and
 * category tree, using the connection the caller passes in. The editor's path is checkRecord, then
 * saveRecord, which does not repeat those checks and itself refuses only a code that already
 * exists. Saving and deleting run several statements inside asUnit, so they succeed or fail as a
 * whole. Column names put into SQL text come from fixed lists in the code, while the values are
 * bound as parameters. The order of priceColumns() is shared by the price names, the record's
 * prices and the batch price rules.
 */
#include "Goods.h"

#include "db/NextCode.h"
#include "db/ProcSupport.h"
#include "session/CategoryTree.h"
#include "session/Login.h"

#include <limits>

namespace Goods {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The result is spliced into SQL as a column name, so it has to stay one of these fixed words.
const char* listColumn(SetupList which)
{
    switch (which) {
    case SetupList::Configuration: return "p_pz";
    case SetupList::Function: return "p_gn";
    case SetupList::Colour: return "p_ys";
    }
    return "p_pz";
}

// Splits at any style of line break: "a\r\nb\rc" gives a, b, c. "\r\n" is replaced first, as
// otherwise it would turn into two breaks and add an empty entry. Empty lines in the middle are
// kept as entries.
QStringList lines(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QString s = t;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

}  // namespace

// Position is meaning here: entry i belongs to priceNames()[i] and prices[i] of a record, and
// batch rules use i + 1. Reordering one list alone would put prices in the wrong columns.
const QStringList& priceColumns()
{
    static const QStringList c{S("P_PurchasePrice1"), S("P_PurchasePrice2"), S("P_PurchasePrice3"),
                               S("P_TradePrice1"),    S("P_TradePrice2"),    S("P_TradePrice3"),
                               S("P_RetailPrice"),    S("P_MinimumPrice"),   S("P_Member_Price")};
    return c;
}

const QStringList& priceNames()
{
    static const QStringList n{S("计划进价1"), S("计划进价2"), S("计划进价3"), S("批发价格1"), S("批发价格2"),
                               S("批发价格3"), S("零售价格"),  S("最低售价"),  S("会员售价")};
    return n;
}

const QStringList& costModes()
{
    static const QStringList m{S("加权平均法"), S("先进先出法"), S("手工指定法")};
    return m;
}

// For example 箱, 12 and 瓶 give "1箱=12瓶"; without both units or with a relation of 0 the text is
// empty.
QString unitRelationText(const QString& auxUnit, int relation, const QString& baseUnit)
{
    if (auxUnit.isEmpty() || baseUnit.isEmpty() || relation == 0) return QString();
    return QStringLiteral("1") + auxUnit + QLatin1Char('=') + QString::number(relation) + baseUnit;
}

QString checkListText(const QStringList& chosen)
{
    if (chosen.isEmpty()) return QString();
    return QLatin1Char('[') + chosen.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The reverse of checkListText: "[红,蓝]" selects 红 and 蓝. Whole pieces are compared, so 深红 does not
// select 红. The result follows the order of `items`, and pieces not among them are dropped.
QStringList checkListItems(const QString& text, const QStringList& items)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('['))) t.remove(0, 1);
    if (t.endsWith(QLatin1Char(']'))) t.chop(1);
    const QStringList pieces = t.split(QLatin1Char(','));
    QStringList out;
    for (const QString& item : items)
        if (pieces.contains(item)) out << item;
    return out;
}

// Without automatic codes the result is empty and the user has to type one; checkRecord refuses an
// empty code.
QString nextGoodsCode(DbConnection& db, bool automaticCodes)
{
    return automaticCodes ? NextCode::next(db, NextCode::Codes::Goods) : QString();
}

ResultSet unitList(DbConnection& db) { return db.select(QStringLiteral("select P_Unit from P_Unit")); }

QStringList units(DbConnection& db)
{
    QStringList out;
    const ResultSet rs = db.select(S("select P_Unit from P_Unit"));
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

void addUnit(DbConnection& db, const QString& unit)
{
    // A unit is listed once: a second insert of the same name does nothing.
    db.execute(S("insert into P_Unit(P_Unit) select :v0 where not exists(select 1 from P_Unit where P_Unit = :v0)"), {unit});
}

// Changes the unit list only; goods records hold the unit as text and are not updated here.
void renameUnit(DbConnection& db, const QString& from, const QString& to)
{
    db.execute(S("update P_Unit set P_Unit = :v0 where P_Unit = :v1"), {to, from});
}

void deleteUnit(DbConnection& db, const QString& unit)
{
    db.execute(S("delete from P_Unit where P_Unit = :v0"), {unit});
}

QStringList setupList(DbConnection& db, SetupList which)
{
    return lines(db.scalar(S("select %1 from Sys_Setup").arg(QLatin1String(listColumn(which)))).toString());
}

// Stores the text with "\r\n" line ends and returns the entries as setupList would read them.
QStringList saveSetupList(DbConnection& db, SetupList which, const QString& text)
{
    QString t = text.trimmed();
    // Existing "\r\n" is reduced to "\n" first, or the next step would turn it into "\r\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    db.execute(S("update Sys_Setup set %1 = :v0").arg(QLatin1String(listColumn(which))), {t});
    return lines(t);
}

// Reports the first problem only, with the number of the field it belongs to: 0 code, 1 name, 2
// category, and kFirstPriceBox + i for price i. A price of 0 passes; an empty result means the
// record can be saved.
Refusal checkRecord(const PartBasicRecord& r)
{
    if (r.P_ID.trimmed().isEmpty()) return {S("商品编码不能为空，请重新输入！"), 0};
    if (r.P_Name.trimmed().isEmpty()) return {S("商品名称不能为空，请重新输入！"), 1};
    if (r.P_Specifications.trimmed().isEmpty()) return {S("商品类别不能为空，请重新输入！"), 2};
    for (int i = 0; i < kPriceCount; ++i)
        if (r.prices[size_t(i)] < Money()) return {priceNames()[i] + S("不能小于0！"), kFirstPriceBox + i};
    return {};
}

// Inserts or updates one goods record. An update uses the code only to find the row, so it can
// change neither the code nor Lately_PurchasePrice.
SaveResult saveRecord(DbConnection& db, const PartBasicRecord& r, bool adding, bool wholeCategory)
{
    const QString code = r.P_ID.trimmed();
    const QString category = r.P_Specifications.trimmed();
    const bool aux = !r.P_A_Unit.isEmpty();
    // Every column the editor writes but the code and the last purchase price.
    const QStringList cols{S("P_Name"), S("P_NameShort"), S("P_Type"), S("P_Specifications"), S("P_Tm"), S("P_Brand"),
                           S("P_Unit"), S("P_A_Unit"), S("Unit_Connec"), S("Unit_Connec_BZ"), S("P_Costing"),
                           S("P_StockUp"), S("P_StockDown"), S("P_Useful_Life"), S("P_Address"), S("P_BZ"),
                           S("P_StopUse"), S("P_Tm1"), S("tc"), S("Tc_Money"), S("p_pz"), S("p_gn"), S("Kc_SP"), S("bxq")};
    // Must follow `cols` entry by entry, because columns and values are matched by position alone.
    // Some are derived: the relation text is built from the units, r.bxq fills both P_Useful_Life
    // and bxq, P_Tm1 is emptied without an auxiliary unit, and Tc_Money is zero when tc is 0.
    Params values{r.P_Name.trimmed(),
                  r.P_NameShort,
                  r.P_Type,
                  category,
                  r.P_Tm,
                  r.P_Brand,
                  r.P_Unit,
                  r.P_A_Unit,
                  Money(r.Unit_Connec),
                  unitRelationText(r.P_A_Unit, r.Unit_Connec, r.P_Unit),
                  r.P_Costing,
                  Money(r.P_StockUp),
                  Money(r.P_StockDown),
                  r.bxq,
                  r.P_Address,
                  r.P_BZ,
                  r.P_StopUse,
                  aux ? r.P_Tm1 : QString(),
                  r.tc,
                  r.tc == 0 ? Money() : r.Tc_Money,
                  r.p_pz,
                  r.p_gn,
                  r.Kc_SP,
                  r.bxq};
    // The nine prices follow the 24 columns on both sides, which makes 33 pairs.
    QStringList all = cols + priceColumns();
    for (const Money& m : r.prices) values.push_back(m);
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        if (adding) {
            if (db.scalar(S("select count(*) from PartBasic where P_ID = :v0"), {code}).toInt() > 0) {
                // The return leaves only the lambda; nothing has been written, and the category
                // update below is skipped as well.
                result = SaveResult::CodeExists;
                return;
            }
            // Parameters are numbered in the order they appear.
            Params p{code};
            p.insert(p.end(), values.begin(), values.end());
            // A new record starts with a last purchase price of zero, bound after the code (:v0)
            // and the 33 values, as :v34.
            p.push_back(Money());
            QStringList marks;
            for (size_t i = 0; i < p.size(); ++i) marks << QStringLiteral(":v%1").arg(i);
            db.execute(S("insert into PartBasic(P_ID,") + all.join(QLatin1Char(',')) + S(",Lately_PurchasePrice) values(")
                           + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                       p);
        } else {
            QStringList sets;
            for (int i = 0; i < all.size(); ++i) sets << QStringLiteral("%1 = :v%2").arg(all[i]).arg(i);
            Params p = values;
            // The code comes last, so its marker is :v33, the number after the last column.
            p.push_back(code);
            db.execute(S("update PartBasic set ") + sets.join(S(", ")) + S(" where P_ID = :v%1").arg(all.size()), p);
        }
        // Copies tc and Tc_Money to each goods of the category, in the same unit as the record
        // itself.
        if (wholeCategory)
            db.execute(S("update PartBasic set tc = :v0, Tc_Money = :v1 where P_Specifications = :v2"),
                       {r.tc, r.tc == 0 ? Money() : r.Tc_Money, category});
    });
    return result;
}

ResultSet listGoods(DbConnection& db, bool withDisabled, const QString& categoryList, const QString& search)
{
    return db.select(S("exec p_SelectSpxx :v0,:v1,:v2,:v3"), {withDisabled ? 1 : 0, categoryList, search, 1});
}

// Builds a quoted, comma-separated list of the node and its descendants. The leading comma is
// removed so that no empty entry appears: ",'0101','0102'" under node 01 becomes
// "'0101','0102','01'". A node without descendants gives just its own code.
QString categoryList(const CategoryNode& node)
{
    QString list = CategoryDescendants(node);
    if (list.startsWith(QLatin1Char(','))) list.remove(0, 1);
    const QString own = QLatin1Char('\'') + node.data.Child_Num + QLatin1Char('\'');
    return list.isEmpty() ? own : list + QLatin1Char(',') + own;
}

ResultSet stockOf(DbConnection& db, const QString& goods)
{
    return db.select(S("select id, W_Name, P_ID, Part_SL, Part_CB, mmul(Part_SL, Part_CB) as Part_ZJE from Stock"
                       " where P_ID = :v0 order by id"),
                     {goods});
}

// Only looks and changes nothing; Deleted here means that there is no objection. A StockChange row
// blocks unless its Zt is 1, and an empty Zt blocks too. Past business is checked before open
// sheets, so it is the reason given when both apply.
DeleteResult refusalToDelete(DbConnection& db, const QString& goods)
{
    if (db.scalar(S("select count(*) from StockChange where P_ID = :v0 and coalesce(Zt,0) <> 1"), {goods}).toInt() > 0)
        return DeleteResult::HasBusiness;
    // A query that finds no row yields a null scalar, so a non-null result means the goods is in
    // use.
    if (!db.scalar(S("select 1 from T_Table where P_ID = :v0 limit 1"), {goods}).isNull()
        || !db.scalar(S("select 1 from TempSheet where P_ID = :v0 and coalesce(Savezt,0) = 0 limit 1"), {goods}).isNull())
        return DeleteResult::OnOpenSheet;
    return DeleteResult::Deleted;
}

DeleteResult deleteGoods(DbConnection& db, const QString& goods)
{
    DeleteResult result = DeleteResult::Deleted;
    asUnit(db, [&] {
        // The check runs in the same unit as the deletes, and a refusal leaves before the first of
        // them.
        result = refusalToDelete(db, goods);
        if (result != DeleteResult::Deleted) return;
        db.execute(S("delete from PartBasic where P_ID = :v0"), {goods});
        // After the check, the StockChange rows expected here are those with Zt = 1.
        db.execute(S("delete from StockChange where P_ID = :v0"), {goods});
        db.execute(S("delete from Stock where P_ID = :v0"), {goods});
        // The goods can stand on either side of a CfKb row, so both columns are compared.
        db.execute(S("delete from CfKb where P_ID_1 = :v0 or P_ID_2 = :v0"), {goods});
        db.execute(S("delete from StockPD where P_ID = :v0"), {goods});
        db.execute(S("delete from CB_Change where P_ID = :v0"), {goods});
        db.execute(S("delete from Part_Money where P_ID = :v0"), {goods});
        db.execute(S("delete from Part_Money_mx where p_id = :v0"), {goods});
    });
    return result;
}

// Empty for Deleted, so a caller can show the text whenever there is one.
QString deleteMessage(DeleteResult r)
{
    switch (r) {
    case DeleteResult::HasBusiness: return S("该商品已经发生过业务，不能删除！");
    case DeleteResult::OnOpenSheet: return S("该商品正在未过账的单据中使用，不能删除！");
    case DeleteResult::Deleted: break;
    }
    return QString();
}

// Sets the flag alone. saveRecord writes P_StopUse too, so saving a record loaded before this call
// puts the old flag back.
void setStopUse(DbConnection& db, const QString& goods, bool stopped)
{
    db.execute(S("update PartBasic set P_StopUse = :v0 where P_ID = :v1"), {stopped, goods});
}

// Refills the shared tree from Part_Class; changes to that table show in the tree only after this
// call or another load.
void reloadCategoryTree(DbConnection& db) { goodsCategoryTree().load(db.select(S("select * from Part_Class order by ID"))); }

}  // namespace Goods
