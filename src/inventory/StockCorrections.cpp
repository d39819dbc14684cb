/*
 * Replaces a serial on its movement lines and turns stock alarms into held purchase documents. A
 * serial change is checked once for a quick answer and again inside the unit of work, where the
 * log row, the new serial and the operation log are written together. The alarm side runs from
 * list(), whose rows carry the limits and the total, to generate(), which reads them by column
 * name and the exact "lx" text; renaming either in one place breaks the other. nextNumber()
 * supplies the two document numbers before any line is written.
 */
#include "StockCorrections.h"

#include "db/PostingUnit.h"
#include "db/ProcSupport.h"
#include "session/Rights.h"

namespace {

// Year first and zero-padded, so stamps compare as text in the order of time; the date range in
// SerialChange::list() relies on it.
QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

void writeLog(DbConnection& db, const QString& useName, const QString& text, const QDateTime& now)
{
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"), {stamp(now), useName, text});
}

constexpr int kDocumentsLength = 200;  // chbg.dj_bz

}  // namespace

namespace SerialChange {

// Goods, name and colour come from the serial's first line by Auto_ID, while `documents` gets one
// entry per line, so a document with two such lines appears twice. The join leaves out lines whose
// goods have no PartBasic row; isFree() has no join and still counts them.
Lookup lookup(DbConnection& db, const QString& serial)
{
    Lookup l;
    const QString s = serial.trimmed();
    if (s.isEmpty()) return l;
    const ResultSet rs = db.select(QStringLiteral("select s.id, s.P_ID, b.P_Name, s.ys from StockChange s join PartBasic b on b.P_ID = s.P_ID"
                                                  " where s.ch = :v0 order by s.Auto_ID"),
                                   {s});
    if (rs.isEmpty()) return l;
    l.found = true;
    l.serial = s;
    l.goods = rs.at(0, 1).toString();
    l.name = rs.at(0, 2).toString();
    l.colour = rs.at(0, 3).toString();
    for (int r = 0; r < rs.rowCount(); ++r) l.documents += rs.at(r, 0).toString() + QLatin1Char(';');
    return l;
}

// Because of the coalesce, an empty serial matches the lines that carry none, so callers rule out
// an empty one first, as change() does.
bool isFree(DbConnection& db, const QString& serial)
{
    return db.scalar(QStringLiteral("select 1 from StockChange where coalesce(ch,'') = :v0 limit 1"), {serial.trimmed()}).isNull();
}

Posting::PostResult change(DbConnection& db, const Change& c, const QDateTime& now)
{
    Posting::PostResult r;
    if (!Rights::postingAllowed(db, c.operatorName, Rights::Kc, 16, r)) return r;
    const QString oldSerial = c.oldSerial.trimmed(), newSerial = c.newSerial.trimmed();
    // Run twice, and each run fills `l` afresh. An unchanged serial is refused too: once the old
    // one is found, isFree() finds the same lines for the new one.
    const auto checks = [&](Lookup& l) -> QString {
        if (oldSerial.isEmpty()) return QStringLiteral("请输入要更换的串号！");
        // A serial is never changed into none.
        if (newSerial.isEmpty()) return QStringLiteral("更换后的串号已经存在，请重新输入！");
        l = lookup(db, oldSerial);
        if (!l.found) return QStringLiteral("要更换的串号不存在，请重新输入！");
        if (!isFree(db, newSerial)) return QStringLiteral("更换后的串号已经存在，请重新输入！");
        return {};
    };
    Lookup l;
    // This first pass gives its refusal before the unit of work is opened; a database error ends
    // up in the result instead of reaching the caller.
    try {
        r.refusal = checks(l);
    } catch (const std::exception& e) {
        Posting::failed(r, e);
        return r;
    }
    if (!r.refusal.isEmpty()) return r;
    const QString log = QStringLiteral("操作员：") + c.operatorName + QStringLiteral("更换串号：原始串号[") + oldSerial + QStringLiteral("]新串号[")
                        + newSerial + QStringLiteral("]");
    r.posted = Posting::run(db, r, [&] {
        // Another user may have changed either serial since the first pass. The throw leaves the
        // unit before its first write, and `l` now holds the documents as they are at this moment.
        const QString again = checks(l);
        if (!again.isEmpty()) throw Posting::Refused(again);
        // The list of documents has to fit its column on both engines.
        if (l.documents.size() > kDocumentsLength) throw DbError(QStringLiteral("影响单据太多，无法保存串号变更记录。"));
        db.execute(QStringLiteral("insert into chbg(rq,P_ID,ch1,ch2,ys,pz,u_name,bz,dj_bz) values(:v0,:v1,:v2,:v3,:v4,'',:v5,:v6,:v7)"),
                   {stamp(now), l.goods, oldSerial, newSerial, l.colour, c.operatorName, c.remark.trimmed(), l.documents});
        // The match is on the serial alone, so every movement line with the old serial changes,
        // whatever its document or goods.
        db.execute(QStringLiteral("update StockChange set ch = :v0 where ch = :v1"), {newSerial, oldSerial});
        writeLog(db, c.operatorName, log, now);
    });
    if (r.posted) r.useLog = log;
    return r;
}

// The end day is included by comparing with the start of the day after: up to 2024-05-03 means
// below "2024-05-04", which still takes "2024-05-03 23:59:59".
ResultSet list(DbConnection& db, const QDate& from, const QDate& to, const QString& text)
{
    QString sql = QStringLiteral(
        "select c.id, c.rq, c.ch1, c.ch2, c.P_ID, b.P_Name as p_name, b.P_Unit, c.ys, c.pz, c.u_name as U_Name, c.bz, c.dj_bz"
        " from chbg c join PartBasic b on b.P_ID = c.P_ID where c.rq >= :v0 and c.rq < :v1");
    Params p{from.toString(QStringLiteral("yyyy-MM-dd")), to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    proc::addContains(sql, p, {QStringLiteral("c.ch1"), QStringLiteral("c.ch2"), QStringLiteral("c.P_ID"), QStringLiteral("b.P_Name"),
                               QStringLiteral("b.P_NameShort")},
                      text.trimmed());
    return db.select(sql + QStringLiteral(" order by c.id"), p);
}

// Takes away the log row alone; the serials on the movement lines stay as changed.
void removeLog(DbConnection& db, int64_t id) { db.execute(QStringLiteral("delete from chbg where id = :v0"), {id}); }

}  // namespace SerialChange

namespace StockAlarms {

// The total runs over all warehouses: 4 in one and 8 in another make 12, which is above an upper
// limit of 10 although neither warehouse is. A limit of 0 or null counts as not set, so goods with
// negative stock and no lower limit raise no alarm. Both halves of the union share one parameter
// list.
ResultSet list(DbConnection& db, Type type, const QString& text)
{
    Params p;
    const QString typed = text.trimmed();
    const auto part = [&](bool upper) {
        QString sql = QStringLiteral(
                          "select b.P_ID as p_id, b.P_Name as p_name, b.P_Unit, b.P_Type, mvalue(t.sl) as sl, mvalue(b.P_StockUp) as P_StockUp,"
                          " mvalue(b.P_StockDown) as P_StockDown, '")
                      + (upper ? QStringLiteral("超出上限") : QStringLiteral("超出下限"))
                      + QStringLiteral("' as lx, mvalue(b.Lately_PurchasePrice) as Lately_PurchasePrice, b.P_Tm as P_TM"
                                       " from (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) t join PartBasic b on b.P_ID = t.P_ID where ")
                      + (upper ? QStringLiteral("t.sl > coalesce(b.P_StockUp,0) and coalesce(b.P_StockUp,0) <> 0")
                               : QStringLiteral("t.sl < coalesce(b.P_StockDown,0) and coalesce(b.P_StockDown,0) <> 0"));
        proc::addContains(sql, p, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort")}, typed);
        return sql;
    };
    QString sql;
    if (type == Type::Upper) sql = part(true);
    else if (type == Type::Lower) sql = part(false);
    else sql = part(true) + QStringLiteral(" union all ") + part(false);
    return db.select(sql + QStringLiteral(" order by lx, p_id"), p);
}

// A value of 0 switches the alarm off for that side, since list() skips limits of 0.
void setLimit(DbConnection& db, const QString& goods, bool upper, int64_t value)
{
    db.execute(upper ? QStringLiteral("update PartBasic set P_StockUp = :v0 where P_ID = :v1")
                     : QStringLiteral("update PartBasic set P_StockDown = :v0 where P_ID = :v1"),
               {Money::fromUnits(value), goods});
}

// The digits before the dash end in seconds, so two numbers of one day rarely share a prefix; the
// sequence is therefore sought by kind and Date_Time, not by prefix. In "RK2024050709-0003" the
// prefix and dash fill positions 0 to 12 and mid(13, 4) gives "0003", so the next number ends in
// "0004".
QString nextNumber(DbConnection& db, int kind, const QDateTime& now)
{
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString after = now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    int highest = 0;
    for (const char* table : {"StockChange", "TempSheet"}) {
        const ResultSet rs = db.select(QStringLiteral("select distinct id from ") + QString::fromLatin1(table)
                                           + QStringLiteral(" where Zt = :v0 and Date_Time >= :v1 and Date_Time < :v2"),
                                       {kind, today, after});
        for (int r = 0; r < rs.rowCount(); ++r) {
            bool ok = false;
            const int seq = rs.at(r, 0).toString().mid(13, 4).toInt(&ok);
            // Ids of another shape, where these four characters are no number, do not take part in
            // the count.
            if (ok) highest = std::max(highest, seq);
        }
    }
    return (kind == 2 ? QStringLiteral("RK") : QStringLiteral("CT")) + now.toString(QStringLiteral("yyyyMMddss")) + QLatin1Char('-')
           + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

// Both numbers are set even when the alarms hold rows of one side only; the other number is then
// carried by no TempSheet line.
Generated generate(DbConnection& db, const ResultSet& alarms, const QString& chainId, const QDateTime& now)
{
    Generated g;
    try {
        g.receipt = nextNumber(db, 2, now);
        g.purchaseReturn = nextNumber(db, 3, now);
    } catch (const std::exception& e) {
        Posting::failed(g.result, e);
        return g;
    }
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    g.result.posted = Posting::run(db, g.result, [&] {
        for (int r = 0; r < alarms.rowCount(); ++r) {
            const bool upper = alarms.at(r, "lx").toString() == QStringLiteral("超出上限");
            const Money sl = alarms.at(r, "sl").toMoney();
            // The quantity brings the total back to the limit and is positive both ways for rows
            // from list(): 12 against an upper limit of 10 returns 2, and 2 against a lower limit
            // of 5 buys 3.
            const Money qty = upper ? sl - alarms.at(r, "P_StockUp").toMoney() : alarms.at(r, "P_StockDown").toMoney() - sl;
            // Date_Time gets the bare day, which is still inside the range nextNumber() searches,
            // so a second run on the same day counts on from these documents.
            db.execute(QStringLiteral(
                           "insert into TempSheet(id,Zt,sl,P_ID,dj,dzl,W_Name,Provide_id,Provide_Name,InvoiceNO,bz,Personnel_Name,Date_Time,"
                           "Savezt,T_P_Unit,T_P_Tm,Chain_ID) values(:v0,:v1,:v2,:v3,:v4,:v5,'','','','','','',:v6,0,:v7,:v8,:v9)"),
                       {upper ? g.purchaseReturn : g.receipt, upper ? 3 : 2, qty, alarms.at(r, "p_id"), alarms.at(r, "Lately_PurchasePrice").toMoney(),
                        Money(1), today, alarms.at(r, "P_Unit"), alarms.at(r, "P_TM"), chainId});
        }
    });
    return g;
}

}  // namespace StockAlarms
