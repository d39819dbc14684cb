/*
 * Keeps the warehouse list in WareBasic together with the operator grants in U_Ware, which refer
 * to a warehouse by name and not by id. Because the name is the link, a rename is carried through
 * the tables of nameTables(), and a deletion is refused while inUse finds a Stock row. The writes
 * run inside asUnit, and the session's UseWareList changes only after that call returns, so an
 * exception leaving it does not touch the list.
 */
#include "Warehouses.h"

#include "session/Session.h"

#include <QDateTime>

namespace Warehouses {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

const QStringList& nameTables()
{
    static const QStringList t{S("StockChange"), S("Stock"),   S("CB_Change"), S("Del_pj"),    S("Del_StockChange"),
                               S("PJ_CK"),       S("PJ_RK"),   S("StockPD"),   S("TempSheet"), S("U_Ware"),
                               S("T_OpenTempSP")};
    return t;
}

ResultSet list(DbConnection& db) { return db.select(S("select id, W_Name from WareBasic order by id")); }

SaveResult add(DbConnection& db, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return SaveResult::Empty;
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        if (db.scalar(S("select count(*) from WareBasic where W_Name = :v0"), {n}).toInt() > 0) {
            result = SaveResult::NameExists;
            return;
        }
        // The creation time; a second add within the same second takes the
        // next free second, so that an id names one warehouse.
        QDateTime at = QDateTime::currentDateTime();
        QString id = at.toString(S("yyyyMMddhhmmss"));
        while (db.scalar(S("select count(*) from WareBasic where id = :v0"), {id}).toInt() > 0) {
            // addSecs carries into minutes, hours and days: when 20240131235959 is taken, the next
            // id tried is 20240201000000.
            at = at.addSecs(1);
            id = at.toString(S("yyyyMMddhhmmss"));
        }
        // :v2 is bound once and used twice, so both chain columns get the same value.
        db.execute(S("insert into WareBasic(id, W_Name, Chain_ID, Chain_Name) values(:v0, :v1, :v2, :v2)"), {id, n, QString()});
        db.execute(S("insert into U_Ware(U_Name, W_Name) select U_Name, :v0 from Users"), {n});
    });
    if (result == SaveResult::Saved) session().UseWareList.append(n);
    return result;
}

SaveResult rename(DbConnection& db, const QString& oldName, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return SaveResult::Empty;
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        // Leaving oldName out of the count lets a rename to the same name pass instead of ending
        // as NameExists.
        if (db.scalar(S("select count(*) from WareBasic where W_Name = :v0 and W_Name <> :v1"), {n, oldName}).toInt() > 0) {
            result = SaveResult::NameExists;
            return;
        }
        db.execute(S("update WareBasic set W_Name = :v0, Chain_Name = :v1, Chain_ID = :v1 where W_Name = :v2"),
                   {n, QString(), oldName});
        if (n == oldName) return;
        // Table names come from the fixed list above; the running totals
        // per warehouse follow the movement lines through their trigger.
        for (const QString& t : nameTables())
            db.execute(S("update %1 set W_Name = :v0 where W_Name = :v1").arg(t), {n, oldName});
    });
    if (result == SaveResult::Saved && n != oldName) {
        QStringList& wares = session().UseWareList;
        // The new name joins the list only when the old one was in it, and it goes to the end.
        if (wares.removeAll(oldName) > 0) wares.append(n);
    }
    return result;
}

bool inUse(DbConnection& db, const QString& name)
{
    // One row is enough to decide; a null scalar means that no row matched.
    return !db.scalar(S("select 1 from Stock where W_Name = :v0 limit 1"), {name}).isNull();
}

bool remove(DbConnection& db, const QString& id)
{
    // The name has to be read before the row is deleted, since Stock, U_Ware and the session list
    // are all searched by it.
    const QString name = db.scalar(S("select W_Name from WareBasic where id = :v0"), {id}).toString();
    if (inUse(db, name)) return false;
    asUnit(db, [&] {
        db.execute(S("delete from WareBasic where id = :v0"), {id});
        db.execute(S("delete from U_Ware where W_Name = :v0"), {name});
    });
    session().UseWareList.removeAll(name);
    return true;
}

}  // namespace Warehouses
