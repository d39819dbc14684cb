/*
 * Reads and writes the rows of Chain with bound SQL values. Both saves pass through checkRecord
 * before the database is touched, and the writes then run inside asUnit, so that a lookup and the
 * write depending on it belong together. Refusals travel back as enum values, which saveMessage
 * and removeMessage turn into the user's text; success gives an empty text.
 */
#include "Branches.h"

namespace Branches {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// The order of the tests decides which refusal is reported: a record with neither id nor name
// gives EmptyId. The id is trimmed before the comparison, so " 01 " with Chain_Stop set is refused
// as the head office too.
SaveResult checkRecord(const Record& r)
{
    if (r.Chain_id.trimmed().isEmpty()) return SaveResult::EmptyId;
    if (r.Chain_Name.trimmed().isEmpty()) return SaveResult::EmptyName;
    if (r.Chain_Stop && r.Chain_id.trimmed() == headOffice()) return SaveResult::HeadOfficeStopped;
    return SaveResult::Saved;
}
}  // namespace

ResultSet list(DbConnection& db, bool withStopped)
{
    const QString sql = S("select Chain_ID, Chain_Name, Chain_Tel, Chain_Address, Chain_Stop, Chain_bz from Chain");
    if (withStopped) return db.select(sql + S(" order by Chain_ID"));
    // A NULL Chain_Stop counts as not stopped; without coalesce the comparison would drop such a
    // row.
    return db.select(sql + S(" where coalesce(Chain_Stop, 0) = 0 order by Chain_ID"));
}

Record load(DbConnection& db, const QString& id)
{
    Record r;
    const ResultSet rs = db.select(
        S("select Chain_id, Chain_Name, Chain_Tel, Chain_Address, Chain_bz, Chain_Stop from Chain where Chain_id = :v0"), {id});
    // An unknown id yields a default Record, recognisable by its empty Chain_id.
    if (rs.rowCount() == 0) return r;
    r.Chain_id = rs.at(0, 0).toString();
    r.Chain_Name = rs.at(0, 1).toString();
    r.Chain_Tel = rs.at(0, 2).toString();
    r.Chain_Address = rs.at(0, 3).toString();
    // Remark before stop flag here, the reverse of list(), so the column indexes of the two are
    // not interchangeable.
    r.Chain_bz = rs.at(0, 4).toString();
    r.Chain_Stop = rs.at(0, 5).toBool();
    return r;
}

QString saveMessage(SaveResult r)
{
    switch (r) {
    case SaveResult::EmptyId: return S("分店编号不能为空，请重新输入！");
    case SaveResult::EmptyName: return S("分店名称不能为空，请重新输入！");
    case SaveResult::IdExists: return S("分店编号已经存在，请重新输入！");
    case SaveResult::HeadOfficeStopped: return S("总店不能停止使用！");
    case SaveResult::Saved: break;
    }
    return {};
}

SaveResult add(DbConnection& db, const Record& r)
{
    SaveResult result = checkRecord(r);
    if (result != SaveResult::Saved) return result;
    const QString id = r.Chain_id.trimmed();
    asUnit(db, [&] {
        // This return leaves only the lambda: the unit ends with nothing written, and the captured
        // result carries IdExists out to the caller.
        if (!db.scalar(S("select 1 from Chain where Chain_id = :v0"), {id}).isNull()) {
            result = SaveResult::IdExists;
            return;
        }
        db.execute(S("insert into Chain(Chain_id, Chain_Name, Chain_Tel, Chain_Address, Chain_bz, Chain_Stop)"
                     " values(:v0, :v1, :v2, :v3, :v4, :v5)"),
                   {id, r.Chain_Name.trimmed(), r.Chain_Tel, r.Chain_Address, r.Chain_bz, r.Chain_Stop});
    });
    return result;
}

SaveResult update(DbConnection& db, const Record& r, const QString& oldName)
{
    const SaveResult result = checkRecord(r);
    if (result != SaveResult::Saved) return result;
    const QString name = r.Chain_Name.trimmed();
    asUnit(db, [&] {
        db.execute(S("update Chain set Chain_Name = :v0, Chain_Tel = :v1, Chain_Address = :v2, Chain_bz = :v3, Chain_Stop = :v4"
                     " where Chain_id = :v5"),
                   {name, r.Chain_Tel, r.Chain_Address, r.Chain_bz, r.Chain_Stop, r.Chain_id.trimmed()});
        // Staff and operators are matched by the name as stored before the edit, so oldName must
        // be exactly that text. It runs in the same unit as the Chain update, otherwise a failure
        // between them could leave records under a name no branch has.
        db.execute(S("update PersonnelBasic set Chain_Name = :v0 where Chain_Name = :v1"), {name, oldName});
        db.execute(S("update Users set Chain_Name = :v0 where Chain_Name = :v1"), {name, oldName});
    });
    return result;
}

QString removeMessage(RemoveResult r)
{
    switch (r) {
    case RemoveResult::HeadOffice: return S("该分店为系统默认不能被删除！");
    case RemoveResult::InUse: return S("该分店已经在使用不能被删除！");
    case RemoveResult::Removed: break;
    }
    return {};
}

RemoveResult check(DbConnection& db, const QString& id)
{
    if (id == headOffice()) return RemoveResult::HeadOffice;
    // One movement line is enough to refuse, hence the limit.
    if (!db.scalar(S("select 1 from StockChange where Chain_ID = :v0 limit 1"), {id}).isNull()) return RemoveResult::InUse;
    return RemoveResult::Removed;
}

RemoveResult remove(DbConnection& db, const QString& id)
{
    RemoveResult result = RemoveResult::Removed;
    asUnit(db, [&] {
        // Asked again inside the unit, so the delete does not rely on an answer the caller got
        // earlier.
        result = check(db, id);
        if (result == RemoveResult::Removed) db.execute(S("delete from Chain where Chain_id = :v0"), {id});
    });
    return result;
}

}  // namespace Branches
