/*
 * Accounts are rows of Settlement identified by name, and other tables refer to them by that name,
 * so changing it means rewriting those tables as well. The saves trim the name, refuse an empty
 * one before touching the database, and do the duplicate test and the writes in one unit. A rename
 * has a fixed sequence: update the account row, note the stored balances, rewrite the name
 * columns, put the balances back.
 */
#include "Accounts.h"

namespace Accounts {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Document tables whose rows store the account's balance after them; the
// rename keeps those figures.
const char* const kBalanceTables[] = {"PJ_CK", "PJ_RK"};

}  // namespace

const QStringList& nameColumns()
{
    // editAccount splits each entry at its dot and puts both parts into SQL text, so they must be
    // plain identifiers. A table left out here would keep the old name after a rename.
    static const QStringList c{S("StockChange.Settlement"), S("Del_pj.Settlement"), S("Del_StockChange.Settlement"),
                               S("Fy_Sr_jl.Settlement"),    S("GhsFk.Settlement"),  S("KhFk.Settlement"),
                               S("PJ_CK.Settlement"),       S("PJ_RK.Settlement"),  S("Xj_Yh_jl.mc"),
                               S("M_Money.Settlement")};
    return c;
}

ResultSet listAccounts(DbConnection& db) { return db.select(S("select Settlement, S_Money, dqje from Settlement")); }

bool usedByMovements(DbConnection& db, const QString& name)
{
    // One hit is enough, so the read stops there; no row comes back as a null scalar, which means
    // unused.
    return !db.scalar(S("select 1 from StockChange where Settlement = :v0 limit 1"), {name}).isNull();
}

QString checkName(const QString& name) { return name.trimmed().isEmpty() ? S("付款方式不能为空！") : QString(); }

SaveResult addAccount(DbConnection& db, const QString& name, Money opening)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return SaveResult::Empty;
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        // The count uses the trimmed name, as the insert does; leaving the lambda here ends the
        // unit with nothing written.
        if (db.scalar(S("select count(*) from Settlement where Settlement = :v0"), {n}).toInt() > 0) {
            result = SaveResult::NameExists;
            return;
        }
        db.execute(S("insert into Settlement(Settlement, S_Money, dqje) values(:v0, :v1, :v2)"), {n, opening, opening});
    });
    return result;
}

SaveResult editAccount(DbConnection& db, const QString& oldName, const QString& name, Money opening)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) return SaveResult::Empty;
    SaveResult result = SaveResult::Saved;
    asUnit(db, [&] {
        // The old name is excluded, so saving an account under its unchanged name is not taken for
        // a duplicate.
        if (db.scalar(S("select count(*) from Settlement where Settlement = :v0 and Settlement <> :v1"), {n, oldName}).toInt() > 0) {
            result = SaveResult::NameExists;
            return;
        }
        db.execute(S("update Settlement set Settlement = :v0, S_Money = :v1, dqje = :v2 where Settlement = :v3"),
                   {n, opening, opening, oldName});
        if (n == oldName) return;
        // The running-total triggers move each renamed document's amount to
        // the new name; on the sale and purchase headers they also write the
        // balance after the document again, which the rename must not change.
        db.executeScript(S("create temp table if not exists Rename_Balance(tb integer, r integer, dqje MONEY, primary key(tb, r))"));
        // The temporary table lives as long as the connection, so rows of an earlier rename must
        // go first.
        db.execute(S("delete from temp.Rename_Balance"));
        // The loop index is stored as tb because the same rowid can occur in both tables. This
        // must run while the documents still carry the old name.
        for (int t = 0; t < 2; ++t)
            db.execute(QStringLiteral("insert into temp.Rename_Balance(tb, r, dqje) select %1, rowid, dqje from %2 where Settlement = :v0")
                           .arg(t)
                           .arg(QLatin1String(kBalanceTables[t])),
                       {oldName});
        for (const QString& tc : nameColumns()) {
            const int dot = tc.indexOf(QLatin1Char('.'));
            // Table and column names come from the fixed list above.
            db.execute(QStringLiteral("update %1 set %2 = :v0 where %2 = :v1").arg(tc.left(dot), tc.mid(dot + 1)), {n, oldName});
        }
        // The documents are found again by rowid, since their name has changed by now. The where
        // clause keeps documents outside the rename from getting a null dqje.
        for (int t = 0; t < 2; ++t)
            db.execute(QStringLiteral("update %1 set dqje = (select b.dqje from temp.Rename_Balance b where b.tb = %2 and b.r = %1.rowid)"
                                      " where rowid in (select r from temp.Rename_Balance where tb = %2)")
                           .arg(QLatin1String(kBalanceTables[t]))
                           .arg(t));
        db.execute(S("delete from temp.Rename_Balance"));
    });
    return result;
}

bool deleteAccount(DbConnection& db, const QString& name)
{
    bool deleted = false;
    asUnit(db, [&] {
        // Tested in the same unit as the delete; on this exit `deleted` stays false.
        if (usedByMovements(db, name)) return;
        db.execute(S("delete from Settlement where Settlement = :v0"), {name});
        deleted = true;
    });
    return deleted;
}

QStringList names(DbConnection& db, bool sorted)
{
    QStringList out;
    const ResultSet rs = db.select(sorted ? QStringLiteral("select Settlement from Settlement order by Settlement")
                                          : QStringLiteral("select Settlement from Settlement"));
    for (int r = 0; r < rs.rowCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

}  // namespace Accounts
