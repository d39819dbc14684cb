/*
 * Keeps one operator's price edits in a work table until they are saved to PartBasic. build must
 * have run first, because the searches, the edits and save all expect the table to exist. Edits
 * change the work table alone, and save carries them over goods by goods. Nothing is held in
 * memory between calls: the table, found again each time from the operator's code, is the shared
 * state.
 */
#include "PriceSheet.h"

#include "db/WorkTables.h"

namespace PriceSheet {

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

QString columnsList() { return priceColumns().join(QLatin1Char(',')); }

// Ends in a comma, so a column list has to follow directly; the searches append columnsList().
const QString kSelect = S("select P_id as P_ID, P_Name, P_NameShort, P_Unit, P_Tm, P_Specifications, Lately_PurchasePrice, ");
}  // namespace

const QStringList& priceColumns()
{
    // The order is binding: updateRow pairs prices[i] with entry i, so a change here must go with
    // the Prices array and its callers.
    static const QStringList c{S("P_PurchasePrice1"), S("P_PurchasePrice2"), S("P_PurchasePrice3"),
                               S("P_TradePrice1"),    S("P_TradePrice2"),    S("P_TradePrice3"),
                               S("P_RetailPrice"),    S("P_Member_Price"),   S("P_MinimumPrice")};
    return c;
}

QString workTable(const QString& useId) { return operatorWorkTable(useId, S("_Sptj")); }

int build(DbConnection& db, const QString& useId)
{
    const QString t = workTable(useId);
    int rows = 0;
    asUnit(db, [&] {
        db.execute(S("drop table if exists ") + t);
        QString cols;
        for (const QString& c : priceColumns()) cols += S(", ") + c + S(" MONEY");
        db.execute(S("create table ") + t
                   + S("(P_id varchar(100) collate nocase primary key, P_Name varchar(200), P_NameShort varchar(200),"
                       " P_Unit varchar(50), P_Tm varchar(50), P_Specifications varchar(50) collate nocase,"
                       " Lately_PurchasePrice MONEY")
                   + cols + S(")"));
        // Each price is written with a leading comma because the fixed part of the select ends
        // without one. Insert list and select both follow priceColumns(), which keeps each price
        // in its own column. P_Specifications receives the category's name, or an empty text when
        // no class matches.
        QString picked;
        for (const QString& c : priceColumns()) picked += S(", b.") + c;
        rows = db.execute(S("insert into ") + t + S("(P_id, P_Name, P_NameShort, P_Unit, P_Tm, P_Specifications, Lately_PurchasePrice, ")
                          + columnsList() + S(") select b.P_ID, b.P_Name, b.P_NameShort, b.P_Unit, b.P_Tm, coalesce(c.NoteName, ''),"
                                              " b.Lately_PurchasePrice")
                          + picked
                          + S(" from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                              " where coalesce(b.P_StopUse, 0) = 0"));
    });
    return rows;
}

ResultSet search(DbConnection& db, const QString& useId, const QString& text)
{
    const QString t = workTable(useId);
    const QString like = text.trimmed();
    if (like.isEmpty()) return db.select(kSelect + columnsList() + S(" from ") + t + S(" order by P_id"));
    return db.select(kSelect + columnsList() + S(" from ") + t
                         + S(" where P_id like :v0 or P_Name like :v0 or P_NameShort like :v0 or P_Tm like :v0 order by P_id"),
                     {S("%") + like + S("%")});
}

ResultSet inCategories(DbConnection& db, const QString& useId, const QStringList& names)
{
    const QString t = workTable(useId);
    // Without names there would be no markers for the "in" list; this gives the same columns with
    // no rows.
    if (names.isEmpty()) return db.select(kSelect + columnsList() + S(" from ") + t + S(" where 1 = 0"));
    QStringList marks;
    Params p;
    for (int i = 0; i < names.size(); ++i) {
        marks << S(":v%1").arg(i);
        p.push_back(names[i]);
    }
    return db.select(kSelect + columnsList() + S(" from ") + t + S(" where P_Specifications in (") + marks.join(QLatin1Char(','))
                         + S(") order by P_id"),
                     p);
}

void updateRow(DbConnection& db, const QString& useId, const QString& goods, const Prices& prices)
{
    const QString t = workTable(useId);
    QStringList sets;
    Params p;
    for (int i = 0; i < 9; ++i) {
        sets << priceColumns()[i] + S(" = :v%1").arg(i);
        p.push_back(prices[size_t(i)]);
    }
    // The nine prices take :v0 to :v8, so the goods code has to be pushed tenth to become :v9.
    p.push_back(goods);
    db.execute(S("update ") + t + S(" set ") + sets.join(S(", ")) + S(" where P_id = :v9"), p);
}

void updatePrice(DbConnection& db, const QString& useId, const QString& goods, const QString& column, Money value)
{
    const QString t = workTable(useId);
    // Only a name found in the fixed list gets into the SQL text, since a column name cannot be
    // bound as a parameter.
    const int i = int(priceColumns().indexOf(column));
    if (i < 0) throw DbError(S("没有这个价格：") + column);
    db.execute(S("update ") + t + S(" set ") + priceColumns()[i] + S(" = :v0 where P_id = :v1"), {value, goods});
}

ResultSet categories(DbConnection& db)
{
    return db.select(S("select Child_Num, NoteName, Father_Num from Part_Class order by ID"));
}

void save(DbConnection& db, const QString& useId, const QStringList& goods)
{
    const QString t = workTable(useId);
    QStringList sets;
    // One subselect per price, tied to the PartBasic row being updated. The "exists" condition
    // below matters: for goods without a work-table row the subselects would give null and wipe
    // all nine prices.
    for (const QString& c : priceColumns()) sets << c + S(" = (select w.") + c + S(" from ") + t + S(" w where w.P_id = PartBasic.P_ID)");
    const QString sql = S("update PartBasic set ") + sets.join(S(", ")) + S(" where P_ID = :v0 and exists (select 1 from ") + t
                        + S(" w where w.P_id = PartBasic.P_ID)");
    asUnit(db, [&] {
        for (const QString& g : goods) db.execute(sql, {g});
    });
}

}  // namespace PriceSheet
