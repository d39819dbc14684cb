/*
 * Maintains the names of income and expense items and keeps the money records in step with them.
 * The records refer to an item by name and kind, not by id, so a rename rewrites them in the same
 * unit, and the usage test before a delete compares names. The kind word selects items, while its
 * number from recordKind selects records.
 */
#include "Items.h"

namespace Items {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Any word other than the income word counts as expense.
int recordKind(const QString& kind) { return kind == incomeKind() ? 1 : 0; }

ResultSet listItems(DbConnection& db, const QString& kind)
{
    return db.select(S("select id, mc, zt, bz from Fy_Sr where zt = :v0"), {kind});
}

QString saveMessage(SaveResult r, const QString& kind)
{
    switch (r) {
    case SaveResult::Empty: return kind + S("名称不能为空！");
    case SaveResult::NameExists: return kind + S("名称已经存在，请重新输入！");
    case SaveResult::Saved: break;
    }
    return QString();
}

SaveResult saveItem(DbConnection& db, const QString& kind, qint64 itemId, const QString& name, const QString& remark)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return SaveResult::Empty;
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        if (itemId == 0) {
            // The same name may exist once as income and once as expense, since the kind is part
            // of this test.
            if (db.scalar(S("select count(*) from Fy_Sr where mc = :v0 and zt = :v1"), {n, kind}).toInt() > 0) {
                result = SaveResult::NameExists;
                return;
            }
            db.execute(S("insert into Fy_Sr(mc, zt, bz) values(:v0, :v1, :v2)"), {n, kind, remark});
            return;
        }
        if (db.scalar(S("select count(*) from Fy_Sr where mc = :v0 and id <> :v1"), {n, itemId}).toInt() > 0) {
            result = SaveResult::NameExists;
            return;
        }
        // The old name must be read before the update overwrites it; it is the link to the
        // records.
        const QString old = db.scalar(S("select mc from Fy_Sr where id = :v0"), {itemId}).toString();
        db.execute(S("update Fy_Sr set mc = :v0, bz = :v1 where id = :v2"), {n, remark, itemId});
        // The kind limits the rewrite, because an item of the other kind may bear the same old
        // name and its records must stay as they are.
        db.execute(S("update Fy_Sr_jl set mc = :v0 where mc = :v1 and zt = :v2"), {n, old, recordKind(kind)});
    });
    return result;
}

bool inUse(DbConnection& db, const QString& kind, const QString& name)
{
    return !db.scalar(S("select 1 from Fy_Sr_jl where mc = :v0 and zt = :v1 limit 1"), {name, recordKind(kind)}).isNull();
}

bool deleteItem(DbConnection& db, const QString& kind, qint64 itemId, const QString& name)
{
    bool deleted = false;
    asUnit(db, [&] {
        // Usage is looked up by `name` but the row is deleted by `itemId`, so the caller must pass
        // both from the same item.
        if (inUse(db, kind, name)) return;
        db.execute(S("delete from Fy_Sr where id = :v0"), {itemId});
        deleted = true;
    });
    return deleted;
}

}  // namespace Items
