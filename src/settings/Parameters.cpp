/*
 * Carries the parameter record between the Sys_Setup row and memory: load reads it, save writes it
 * back and then refreshes the session. The session takes only part of it; POSws, POSws_zt,
 * SelectMH and xjyh go to the table alone.
 */
#include "Parameters.h"

#include "money/Accounts.h"
#include "session/Session.h"

namespace Parameters {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

Record load(DbConnection& db)
{
    Record r;
    // The reads below go by position, so a column added or moved here shifts the indexes after it.
    const ResultSet rows = db.select(
        S("select CarID, PurchasePrice_TS, P_MinimumPrice_TS, Fkc, CK_TS, SelectMH, POSws, POSws_zt, SPid, SPidws,"
          " MemberID, SMS_TX, xjyh from Sys_Setup"));
    if (rows.isEmpty()) return r;
    r.CarID = rows.at(0, 0).toString();
    r.PurchasePrice_TS = rows.at(0, 1).toMoney();
    r.P_MinimumPrice_TS = rows.at(0, 2).toBool();
    r.Fkc = rows.at(0, 3).toBool();
    r.CK_TS = rows.at(0, 4).toBool();
    r.SelectMH = rows.at(0, 5).toBool();
    r.POSws = int(rows.at(0, 6).toInt());
    r.POSws_zt = rows.at(0, 7).toBool();
    r.SPid = rows.at(0, 8).toBool();
    r.SPidws = int(rows.at(0, 9).toInt());
    r.MemberID = rows.at(0, 10).toBool();
    r.SMS_TX = rows.at(0, 11).toBool();
    r.xjyh = rows.at(0, 12).toString();
    return r;
}

QStringList accounts(DbConnection& db) { return Accounts::names(db); }

void save(DbConnection& db, const Record& r)
{
    asUnit(db, [&] {
        // The values follow the placeholder numbers, not the order of load's select: POSws_zt is
        // v11, after SMS_TX.
        db.execute(S("update Sys_Setup set CarID = :v0, PurchasePrice_TS = :v1, P_MinimumPrice_TS = :v2, Fkc = :v3,"
                     " CK_TS = :v4, SelectMH = :v5, POSws = :v6, SPid = :v7, SPidws = :v8, MemberID = :v9,"
                     " SMS_TX = :v10, POSws_zt = :v11, xjyh = :v12"),
                   {QString(), r.PurchasePrice_TS, r.P_MinimumPrice_TS, r.Fkc, r.CK_TS, r.SelectMH, r.POSws, r.SPid, 5,
                    r.MemberID, r.SMS_TX, r.POSws_zt, r.xjyh});
    });
    TSysParameter& p = session().SysParameter;
    p.PurchasePrice_TS = r.PurchasePrice_TS;
    p.P_MinimumPrice_TS = r.P_MinimumPrice_TS;
    p.MemberID = r.MemberID;
    p.CK_TS = r.CK_TS;
    p.Fkc = r.Fkc;
    p.SMS_TX = r.SMS_TX;
    // The session holds a number where the record holds a flag: true becomes 5, as written to
    // SPidws above, false 0.
    p.SPid = r.SPid ? 5 : 0;
}

}  // namespace Parameters
