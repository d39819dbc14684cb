/*
 * Creates the indexes and triggers of an account set and keeps two running totals, one of money
 * per account and one of quantities per goods and warehouse. The trigger texts are generated from
 * small tables of movers and kinds, and ensure runs them, filling a totals table from the history
 * only when that table did not exist before. A stamp hashed from the program's texts and the set's
 * catalog tells whether the objects still match. The bulk deletes at the end take triggers away
 * for a while and bring the totals in line by grouped statements instead.
 */
#include "ProcedureObjects.h"

#include "StockBatches.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace ProcedureObjects {

namespace {

// Indexes. The partial index on stock batches holds only the lines still
// in stock (StockBatches::inStockSql, filled in for %1), so first-in-first-out and serial lookups stay as fast with a
// long history as with a short one.
const char* kIndexes = R"SQL(
create unique index if not exists ix_Stock_goods on Stock(P_ID, W_Name);
create index if not exists ix_StockChange_id on StockChange(id);
create index if not exists ix_StockChange_goods_time on StockChange(P_ID, Date_Time);
create index if not exists ix_StockChange_ch on StockChange(ch);
create index if not exists ix_StockChange_user on StockChange(U_Name, Zt, Date_Time);
create index if not exists ix_StockChange_dw on StockChange(DW_Name, Zt);
create index if not exists ix_StockChange_batch on StockChange(P_ID, W_Name, Auto_ID)
  where %1;
create index if not exists ix_StockChange_instock on StockChange(W_Name, ch)
  where %1 and ch <> '';
create index if not exists ix_PJ_CK_user on PJ_CK(U_Name, Date_Time);
create index if not exists ix_PJ_CK_settlement on PJ_CK(Settlement);
create index if not exists ix_PJ_RK_user on PJ_RK(U_Name, Date_Time);
create index if not exists ix_PJ_RK_settlement on PJ_RK(Settlement);
create index if not exists ix_T_Table_id on T_Table(id);
create index if not exists ix_T_Table1_id on T_Table1(id);
create index if not exists ix_TempSheet_id on TempSheet(id);
create index if not exists ix_TempSheet_zt on TempSheet(Zt, Date_Time);
create index if not exists ix_T_OpenTempSP_id on T_OpenTempSP(id, U_Name);
create index if not exists ix_CfKb_item on CfKb(P_ID_1, ZT);
create index if not exists ix_Part_Class_child on Part_Class(Child_Num);
create index if not exists ix_Xj_Yh_jl_mc on Xj_Yh_jl(mc);
create index if not exists ix_Fy_Sr_jl_settlement on Fy_Sr_jl(Settlement);
create index if not exists ix_M_Money_settlement on M_Money(Settlement);
)SQL";

// Running totals per account of every movement of money except the opening
// amount (which stays in Settlement.S_Money). Kept by the triggers below on
// every insert, update and delete of the tables that move money.
const char* kTotals = R"SQL(
create table if not exists Settlement_Total(Settlement varchar(100) collate nocase primary key, je MONEY not null default 0);
)SQL";

// One upsert on the primary key: no statement of a trigger reads the table
// it inserts into, so none needs a temporary table for its rows.
QString addTo(const QString& account, const QString& amount)
{
    // A null account adds nothing, and a null amount counts as 0. The first movement of an account
    // inserts its row; later ones add to it, so a total of 100 and an amount of -30 leave 70.
    return QStringLiteral(
               "insert into Settlement_Total(Settlement, je) select %1, coalesce(%2, 0) where %1 is not null"
               " on conflict(Settlement) do update set je = je + excluded.je;")
        .arg(account, amount);
}

// The balance of the account of a header row after it.
QString balanceOf(const QString& account)
{
    // Inside a trigger this must come after addTo, so that the sum already includes the new row.
    // Both parts fall back to 0, so an account without a Settlement row or without movements still
    // gives a number.
    return QStringLiteral(
               "coalesce((select sum(S_Money) from Settlement where Settlement = %1), 0)"
               " + coalesce((select je from Settlement_Total where Settlement = %1), 0)")
        .arg(account);
}

// One table that moves money. The sign belongs to the amount expression, so the code that builds
// triggers from it only has to add the new row and take off the old one.
struct Mover {
    const char* table;
    const char* account;  // column with the account name
    const char* amount;   // signed amount the row adds to its account (row prefix "R.")
};

// Money paid out is negative here. In Fy_Sr_jl the sign hangs on zt: 0 subtracts je, 1 adds it,
// and another value or null counts as 0. rebuildTotals and fullBalance repeat these signs in their
// own SQL and have to change together with this list.
const Mover kMovers[] = {
    {"PJ_CK", "Settlement", "R.SS"},
    {"PJ_RK", "Settlement", "-R.SF"},
    {"Xj_Yh_jl", "mc", "R.je"},
    {"Fy_Sr_jl", "Settlement", "(case R.zt when 0 then -R.je when 1 then R.je else 0 end)"},
    {"M_Money", "Settlement", "R.M_M_Money"},
};

QString amountOf(const Mover& m, const char* row)
{
    // Puts the trigger's row name in place of the prefix: with "old", "-R.SF" becomes "-old.SF".
    return QString::fromLatin1(m.amount).replace(QStringLiteral("R."), QString::fromLatin1(row) + QLatin1Char('.'));
}

// Builds three triggers for each mover: insert adds the new amount, update takes off the old one
// and adds the new one, delete takes off the old one. Each create follows a drop of the same name,
// so running the text again replaces the triggers.
QString triggersText()
{
    QString sql;
    for (const Mover& m : kMovers) {
        const QString t = QString::fromLatin1(m.table);
        const QString acc = QString::fromLatin1(m.account);
        const QString newAcc = QStringLiteral("new.") + acc;
        const QString oldAcc = QStringLiteral("old.") + acc;
        // withoutTotalTriggers derives the same names again to drop them. A name changed only here
        // would be passed over by its "if exists", and the trigger would stay active.
        const QString ins = t == QLatin1String("PJ_CK")   ? QStringLiteral("insert_CK_dqje")
                            : t == QLatin1String("PJ_RK") ? QStringLiteral("insert_RK_dqje")
                                                          : QStringLiteral("%1_total_insert").arg(t);
        const QString upd = t == QLatin1String("PJ_CK")   ? QStringLiteral("update_CK_dqje")
                            : t == QLatin1String("PJ_RK") ? QStringLiteral("update_RK_dqje")
                                                          : QStringLiteral("%1_total_update").arg(t);
        const bool header = t == QLatin1String("PJ_CK") || t == QLatin1String("PJ_RK");
        // Only PJ_CK and PJ_RK store the balance in the row itself. Writing dqje does not set off
        // the update trigger, which listens only to the money and account columns. Headers saved
        // earlier keep the balance they were given.
        const QString store = header ? QStringLiteral(" update %1 set dqje = %2 where rowid = new.rowid;").arg(t, balanceOf(newAcc))
                                     : QString();
        // The columns whose change alters the amount. Fy_Sr_jl needs zt as well as je, because zt
        // decides the sign.
        const QString moneyCol = t == QLatin1String("PJ_CK")   ? QStringLiteral("SS")
                                 : t == QLatin1String("PJ_RK") ? QStringLiteral("SF")
                                 : t == QLatin1String("M_Money") ? QStringLiteral("M_M_Money")
                                 : t == QLatin1String("Fy_Sr_jl") ? QStringLiteral("je, zt")
                                                                 : QStringLiteral("je");
        sql += QStringLiteral("drop trigger if exists %1; create trigger %1 after insert on %2 for each row begin %3%4 end;")
                   .arg(ins, t, addTo(newAcc, amountOf(m, "new")), store);
        // The old amount leaves the old account before the new one enters the new account, so a
        // row moved from one account to another corrects both, and SS going from 100 to 80 on one
        // account changes its total by -20. The parentheses in "-(%1)" matter: without them
        // "-old.SF" would turn into "--old.SF", which SQL reads as a comment.
        sql += QStringLiteral("drop trigger if exists %1; create trigger %1 after update of %2, %3 on %4 for each row begin"
                              " %5 %6%7 end;")
                   .arg(upd, moneyCol, acc, t, addTo(oldAcc, QStringLiteral("-(%1)").arg(amountOf(m, "old"))),
                        addTo(newAcc, amountOf(m, "new")), store);
        sql += QStringLiteral("drop trigger if exists %1_total_delete; create trigger %1_total_delete after delete on %1"
                              " for each row begin %2 end;")
                   .arg(t, addTo(oldAcc, QStringLiteral("-(%1)").arg(amountOf(m, "old"))));
    }
    return sql;
}

void createTriggers(DbConnection& db) { db.executeScript(triggersText()); }

// Rebuilds the running totals from the history (once, when the totals
// table is new, so that an account set with documents starts right).
void rebuildTotals(DbConnection& db)
{
    // The old totals are cleared first, so a second run does not count twice. Grouping ignores
    // case because the primary key does: "Cash" and "cash" as separate groups would collide on
    // insert.
    db.executeScript(QStringLiteral(
        "delete from Settlement_Total;"
        "insert into Settlement_Total(Settlement, je)"
        " select acc, sum(je) from ("
        "  select Settlement acc, coalesce(SS,0) je from PJ_CK where Settlement is not null"
        "  union all select Settlement, -coalesce(SF,0) from PJ_RK where Settlement is not null"
        "  union all select mc, coalesce(je,0) from Xj_Yh_jl where mc is not null"
        "  union all select Settlement, case zt when 0 then -coalesce(je,0) when 1 then coalesce(je,0) else 0 end"
        "   from Fy_Sr_jl where Settlement is not null"
        "  union all select Settlement, coalesce(M_M_Money,0) from M_Money where Settlement is not null"
        " ) group by acc collate nocase;"));
}

// Running totals per goods and warehouse of every movement's quantity in
// and out, in the sets the stock movement summary backs out of the current
// stock (kinds 1, 2, 5, 8, 10, 12, 13 in by absolute value; 3, 7, 9, 11,
// 14 out by absolute value, 4 as stored). With them the summary of an early
// period reads the movements up to the period instead of all after it.
// Rows without goods or warehouse are kept under ''.
// The kinds are compared one by one ("or"), not with "in (...)": SQLite
// builds a temporary table for a longer list each time a trigger evaluates it.
const char* kMoveIn = "case when %2 then abs(coalesce(%1.Sl,0)) else 0 end";
// Feeds csl, as kMoveIn feeds rsl. Kind 4 keeps its stored sign, so a quantity of -5 lowers csl by
// 5, while -5 of kind 3 counts as 5 out.
const char* kMoveOut = "case when %2 then abs(coalesce(%1.Sl,0)) when %1.Zt = 4 then coalesce(%1.Sl,0) else 0 end";
constexpr int kMoveInKinds[] = {1, 2, 5, 8, 10, 12, 13};
constexpr int kMoveOutKinds[] = {3, 7, 9, 11, 14};
// Must remain the union of the in kinds, the out kinds and 4. The insert and delete triggers, the
// rebuild and deleteMovements filter by this list, so a kind missing here would be left out there
// but still be counted by the update trigger.
constexpr int kMoveKinds[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14};

template <size_t N>
QString anyKind(const char* row, const int (&kinds)[N])
{
    // Kinds 3 and 7 on row "new" give "(new.Zt = 3 or new.Zt = 7)". The outer parentheses keep the
    // "or" terms together when a caller adds an "and" condition.
    QStringList terms;
    for (int k : kinds) terms << QStringLiteral("%1.Zt = %2").arg(QString::fromLatin1(row)).arg(k);
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString moveIn(const char* row) { return QString::fromLatin1(kMoveIn).arg(QString::fromLatin1(row), anyKind(row, kMoveInKinds)); }
QString moveOut(const char* row) { return QString::fromLatin1(kMoveOut).arg(QString::fromLatin1(row), anyKind(row, kMoveOutKinds)); }

QString moveTotalsText()
{
    const auto in = [](const char* row) { return moveIn(row); };
    const auto out = [](const char* row) { return moveOut(row); };
    // One upsert that adds a row's quantities with "+" or takes them off with "-". The coalesce to
    // '' is needed because both key columns are not null.
    const auto change = [&](const char* row, const char* sign) {
        return QStringLiteral(
                   "insert into StockChange_Total(P_ID, W_Name, rsl, csl) values(coalesce(%1.P_ID,''), coalesce(%1.W_Name,''), %2(%3), %2(%4))"
                   " on conflict(P_ID, W_Name) do update set rsl = rsl + excluded.rsl, csl = csl + excluded.csl;")
            .arg(QString::fromLatin1(row), QString::fromLatin1(sign), in(row), out(row));
    };
    // The update trigger has no "when", since a row may change from a counted kind to an uncounted
    // one or back; an uncounted kind simply contributes 0. Changing Sl from 5 to 8 on kind 1
    // subtracts 5 and adds 8, so rsl grows by 3.
    return QStringLiteral(
               "drop trigger if exists StockChange_total_insert;"
               " create trigger StockChange_total_insert after insert on StockChange for each row when %1 begin %2 end;"
               "drop trigger if exists StockChange_total_delete;"
               " create trigger StockChange_total_delete after delete on StockChange for each row when %4 begin %3 end;"
               "drop trigger if exists StockChange_total_update;"
               " create trigger StockChange_total_update after update of Zt, Sl, P_ID, W_Name on StockChange for each row"
               " begin %3 %2 end;")
        .arg(anyKind("new", kMoveKinds), change("new", "+"), change("old", "-"), anyKind("old", kMoveKinds));
}

void rebuildMoveTotals(DbConnection& db)
{
    // Grouping uses the same '' substitute and the same disregard of case as the primary key, so
    // each group becomes exactly one row.
    db.executeScript(QStringLiteral(
                         "delete from StockChange_Total;"
                         "insert into StockChange_Total(P_ID, W_Name, rsl, csl)"
                         " select coalesce(s.P_ID,''), coalesce(s.W_Name,''), sum(%1), sum(%2) from StockChange s"
                         " where %3 group by coalesce(s.P_ID,'') collate nocase, coalesce(s.W_Name,'') collate nocase;")
                         .arg(moveIn("s"), moveOut("s"), anyKind("s", kMoveKinds)));
}

}  // namespace

// Safe to repeat on a set that already has the objects: tables and indexes are made only if
// absent, triggers are replaced, and existing totals are left as they are.
void ensure(DbConnection& db)
{
    db.executeScript(QString::fromUtf8(kIndexes).arg(StockBatches::inStockSql()));
    // Has to be asked before the create below, because "if not exists" does not tell whether the
    // table was made just now.
    const bool freshMoves =
        db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='StockChange_Total'")).toInt() == 0;
    db.executeScript(QStringLiteral(
        "create table if not exists StockChange_Total(P_ID varchar(50) collate nocase not null, W_Name varchar(50) collate nocase not null,"
        " rsl MONEY not null default 0, csl MONEY not null default 0, primary key(P_ID, W_Name));"));
    db.executeScript(moveTotalsText());
    // A new table starts empty while StockChange may already hold rows; without this the triggers
    // would count only what comes later.
    if (freshMoves) rebuildMoveTotals(db);
    const bool fresh = db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='Settlement_Total'"))
                           .toInt() == 0;
    // The table must exist before rebuildTotals writes to it, and its absence was noted above for
    // the same reason as with the movement totals.
    db.executeScript(QString::fromUtf8(kTotals));
    createTriggers(db);
    if (fresh) rebuildTotals(db);
}

QString definitions()
{
    return QString::fromUtf8(kIndexes).arg(StockBatches::inStockSql()) + QString::fromUtf8(kTotals) + moveTotalsText() +
           triggersText();
}

namespace {

// The stamp of a set's objects: the program's definitions together with
// the indexes and triggers the set's catalog holds, so that one dropped,
// added or changed since the stamp was written no longer matches.
int stampOf(DbConnection& db, const QString& programDefinitions)
{
    // The fixed order makes the stamp independent of the order in which the catalog lists its
    // entries. The indexes SQLite makes by itself for keys have a null sql, read here as ''.
    const ResultSet rs = db.select(QStringLiteral(
        "select type, name, coalesce(sql, '') from sqlite_master where type in ('index', 'trigger') order by type, name"));
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(programDefinitions.toUtf8());
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            // A separator before each field keeps different splits apart: "ab","c" and "a","bc"
            // would otherwise hash alike.
            h.addData(QByteArrayView("\x1f", 1));
            h.addData(rs.at(r, c).toString().toUtf8());
        }
    const QByteArray d = h.result();
    // Takes the first four bytes of the digest and clears the top bit, because user_version is a
    // signed 32-bit number: 0x80000005 becomes 5.
    const int v = int(qFromBigEndian<quint32>(d.constData()) & 0x7fffffff);
    // 0 is what a database without a stamp reports, so a hash that comes out as 0 is stored as 1.
    return v == 0 ? 1 : v;
}

}  // namespace

bool isCurrent(DbConnection& db, const QString& programDefinitions)
{
    // The server's objects have no stamp: they are made again each time.
    if (db.isServer()) return false;
    const int stored = db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    // An unstamped set is answered by the first test, without reading the catalog.
    return stored != 0 && stored == stampOf(db, programDefinitions);
}

// Call it after the objects are in place: the stamp covers the catalog as it stands now, so an
// index or trigger made later would make isCurrent return false.
void writeStamp(DbConnection& db, const QString& programDefinitions)
{
    if (db.isServer()) return;
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(stampOf(db, programDefinitions)));
}

void withoutTotalTriggers(DbConnection& db, const std::function<void()>& body)
{
    QString drop;
    for (const Mover& m : kMovers) {
        const QString t = QString::fromLatin1(m.table);
        const QString ins = t == QLatin1String("PJ_CK")   ? QStringLiteral("insert_CK_dqje")
                            : t == QLatin1String("PJ_RK") ? QStringLiteral("insert_RK_dqje")
                                                          : QStringLiteral("%1_total_insert").arg(t);
        const QString upd = t == QLatin1String("PJ_CK")   ? QStringLiteral("update_CK_dqje")
                            : t == QLatin1String("PJ_RK") ? QStringLiteral("update_RK_dqje")
                                                          : QStringLiteral("%1_total_update").arg(t);
        drop += QStringLiteral("drop trigger if exists %1; drop trigger if exists %2; drop trigger if exists %3_total_delete;")
                    .arg(ins, upd, t);
    }
    drop += QStringLiteral(
        "drop trigger if exists StockChange_total_insert; drop trigger if exists StockChange_total_delete;"
        " drop trigger if exists StockChange_total_update;");
    db.executeScript(drop);
    // Nothing is caught here. If body throws, the steps below are skipped, and the triggers come
    // back only through the rollback of the caller's transaction.
    body();
    createTriggers(db);
    db.executeScript(moveTotalsText());
    // Rows removed by body were not taken off the totals, so both are summed afresh from the rows
    // that remain.
    rebuildTotals(db);
    rebuildMoveTotals(db);
}

void deleteMovements(DbConnection& db, const QString& where, const Params& params)
{
    // Runs while the rows still exist, since their sums are needed. Two rows of kind 1 with 5 and
    // 3 and one of kind 3 with 2 change rsl by -8 and csl by -2. The parentheses around the
    // caller's condition keep an "or" in it from bypassing the kind filter.
    db.execute(QStringLiteral(
                   "insert into StockChange_Total(P_ID, W_Name, rsl, csl)"
                   " select coalesce(s.P_ID,''), coalesce(s.W_Name,''), mvalue(-sum(%1)), mvalue(-sum(%2)) from StockChange s"
                   " where %3 and (%4) group by coalesce(s.P_ID,'') collate nocase, coalesce(s.W_Name,'') collate nocase"
                   " on conflict(P_ID, W_Name) do update set rsl = rsl + excluded.rsl, csl = csl + excluded.csl")
                   .arg(moveIn("s"), moveOut("s"), anyKind("s", kMoveKinds), where),
               params);
    // With the delete trigger in place each row would be taken off a second time.
    db.executeScript(QStringLiteral("drop trigger if exists StockChange_total_delete;"));
    // Uses the same condition and params as the sum above, so both statements have to select the
    // same rows. Kinds outside the totals are deleted too and change no total.
    db.execute(QStringLiteral("delete from StockChange where ") + where, params);
    // Puts the delete trigger back; the insert and update triggers are replaced by the same text
    // on the way.
    db.executeScript(moveTotalsText());
}

Money fullBalance(DbConnection& db, const QString& account, Money base)
{
    // Reads the source tables and never Settlement_Total, so a wrong running total cannot hide
    // itself. Opening 100, receipts 50, payments 30 and expenses 10 give 110 before base. The
    // outer select has no "from", so there is one row even for an unknown account.
    const ResultSet rs = db.select(QStringLiteral(
        "select mvalue(coalesce((select sum(S_Money) from Settlement where Settlement = :v0), 0)"
        " + coalesce((select sum(SS) from PJ_CK where Settlement = :v0), 0)"
        " - coalesce((select sum(SF) from PJ_RK where Settlement = :v0), 0)"
        " + coalesce((select sum(je) from Xj_Yh_jl where mc = :v0), 0)"
        " - coalesce((select sum(je) from Fy_Sr_jl where Settlement = :v0 and zt = 0), 0)"
        " + coalesce((select sum(je) from Fy_Sr_jl where Settlement = :v0 and zt = 1), 0)"
        " + coalesce((select sum(M_M_Money) from M_Money where Settlement = :v0), 0))"),
        {account});
    return rs.at(0, 0).toMoney() + base;
}

}  // namespace ProcedureObjects

QStringList ProcedureObjects::ownTables() { return {QStringLiteral("Settlement_Total"), QStringLiteral("StockChange_Total")}; }
