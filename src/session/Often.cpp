/*
 * Keeps two kinds of rows in the table Often, told apart by zt: shortcuts (1) and recent
 * operations (2). Each statement filters on zt or writes it, so changing one kind leaves the other
 * alone. The rowid serves as the order of both, and writes that need several statements go through
 * asUnit.
 */
#include "Often.h"

namespace Often {

void AddRecentOperation(DbConnection& db, const QString& form, const QString& sender, const QString& caption)
{
    try {
        asUnit(db, [&] {
            db.execute(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)"),
                       {Value(form), Value(sender), Value(2), Value(caption)});
            // Runs after the insert so that the new row counts: with 20 rows stored there are now
            // 21, and the one with the lowest rowid goes. Other hub keys are not touched.
            db.execute(QStringLiteral("delete from Often where zt=2 and Form=:v0 and rowid not in "
                                      "(select rowid from Often where zt=2 and Form=:v0 order by rowid desc limit :v1)"),
                       {Value(form), Value(kRecentPerHub)});
        });
    } catch (...) {
        // A recent operation is a convenience: its failure must not keep
        // the screen from opening.
    }
}

std::vector<OftenRow> shortcuts(DbConnection& db)
{
    std::vector<OftenRow> out;
    const ResultSet rs = db.select(QStringLiteral("select rowid as id,Form,Sender,Caption from Often where zt=1 order by rowid"));
    for (int i = 0; i < rs.rowCount(); ++i) {
        // Cells are read by position, so this order must follow the column list of the select.
        const auto& r = rs.row(i);
        OftenRow o;
        o.id = r[0].toInt();
        o.Form = r[1].toString();
        o.Sender = r[2].toString();
        o.Caption = r[3].toString();
        out.push_back(o);
    }
    return out;
}

void saveShortcuts(DbConnection& db, const std::vector<OftenRow>& rows)
{
    asUnit(db, [&] {
        // The rows are written anew and get new rowids; the id in each OftenRow is ignored, and an
        // empty list leaves no shortcuts.
        db.execute(QStringLiteral("delete from Often where zt=1"));
        for (const auto& r : rows)
            db.execute(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)"),
                       {Value(r.Form), Value(r.Sender), Value(1), Value(r.Caption)});
    });
}

void clearRecent(DbConnection& db) { db.execute(QStringLiteral("delete from Often where zt=2")); }

}  // namespace Often
