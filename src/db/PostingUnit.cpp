#include "PostingUnit.h"

#include <QDebug>
#include <QThread>
#include <algorithm>

namespace Posting {

namespace {

QString folded(const QString& s) { return s.trimmed().toCaseFolded(); }

// The server's transaction locks of stock rows are keyed by two integers,
// a key space apart from the single keys of the login markers: this class,
// and FNV-1a over the goods code and the warehouse as the NOCASE columns
// compare them, the same on every counter. Two rows sharing a key only wait
// for each other.
constexpr int kStockLockClass = 0x53544b;  // "STK"
constexpr int kAccountLockClass = 0x414343;  // "ACC"

qint32 fnv(const QByteArray& bytes)
{
    quint32 h = 2166136261u;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return qint32(h);
}

qint32 stockLockKey(const StockKey& k) { return fnv(folded(k.goods).toUtf8() + '\0' + folded(k.warehouse).toUtf8()); }

}  // namespace

QString busyText() { return QStringLiteral("其他收银台正在处理相同的商品或单据，请稍后再试。"); }

StockRow stockRow(DbConnection& db, const QString& goods, const QString& warehouse)
{
    const ResultSet rs =
        db.select(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :v0 and W_Name = :v1"), {goods, warehouse});
    if (rs.isEmpty()) return {};
    return {true, rs.at(0, 0).toMoney(), rs.at(0, 1).toMoney()};
}

void lockStock(DbConnection& db, std::vector<StockKey> keys)
{
    const QString lock = db.lockRows();
    if (lock.isEmpty()) return;  // SQLite: the writing transaction holds the database
    std::sort(keys.begin(), keys.end(), [](const StockKey& a, const StockKey& b) {
        const int g = folded(a.goods).compare(folded(b.goods));
        return g != 0 ? g < 0 : folded(a.warehouse) < folded(b.warehouse);
    });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const StockKey& a, const StockKey& b) {
                               return folded(a.goods) == folded(b.goods) && folded(a.warehouse) == folded(b.warehouse);
                           }),
               keys.end());
    for (const StockKey& k : keys) {
        db.scalar(QStringLiteral("select 1 from (select pg_advisory_xact_lock(cast(:v0 as integer), cast(:v1 as integer))) x"),
                  {Value(int64_t(kStockLockClass)), Value(int64_t(stockLockKey(k)))});
        db.select(QStringLiteral("select id from Stock where P_ID = :v0 and W_Name = :v1") + lock, {k.goods, k.warehouse});
    }
}

std::vector<StockKey> sheetStock(DbConnection& db, const QString& sheetId, const QString& warehouse)
{
    std::vector<StockKey> keys;
    // lockStock takes nothing on SQLite: the lines are not read for it.
    if (db.lockRows().isEmpty()) return keys;
    const ResultSet rs = db.select(QStringLiteral("select distinct P_ID from T_Table where id = :v0"), {sheetId});
    for (int r = 0; r < rs.rowCount(); ++r) keys.push_back({rs.at(r, 0).toString(), warehouse});
    return keys;
}

void lockHeaders(DbConnection& db, Headers table, QStringList ids)
{
    const QString lock = db.lockRows();
    if (lock.isEmpty()) return;
    ids.removeAll(QString());
    ids.sort(Qt::CaseInsensitive);
    ids.removeDuplicates();
    const QString sql = (table == Headers::Sales ? QStringLiteral("select id from PJ_CK where id = :v0")
                                                 : QStringLiteral("select id from PJ_RK where id = :v0"))
                        + lock;
    for (const QString& id : ids) db.select(sql, {id});
}

void lockAccounts(DbConnection& db, QStringList names)
{
    if (db.lockRows().isEmpty()) return;
    for (QString& n : names) n = folded(n);
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    for (const QString& n : names)
        db.scalar(QStringLiteral("select 1 from (select pg_advisory_xact_lock(cast(:v0 as integer), cast(:v1 as integer))) x"),
                  {Value(int64_t(kAccountLockClass)), Value(int64_t(fnv(n.toUtf8())))});
}

void recheck(const Preparation& p, const Answers& a)
{
    if (!p.ok()) throw Refused(p.refusal, p.refusalLine);
    if (!p.questions.isEmpty() && !a.confirmed) throw Refused(p.questions.first());
}

void checkInUnit(const Preparation& p, const Answers& a, PostResult& r)
{
    if (!r.accept(p, a)) throw Stopped{};
}

bool mayRetry(const std::exception& e)
{
    const auto* d = dynamic_cast<const DbError*>(&e);
    // SQLITE_BUSY and its extended codes; on the server a deadlock, a lock
    // time-out or a serialisation failure.
    return d && (d->code() & 0xff) == 5;
}

void pause(int attempt) { QThread::msleep(unsigned(10 * attempt)); }

void failed(PostResult& r, const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what());
    if (mayRetry(e)) {
        r.error = busyText();
        r.detail = text;
        qWarning().noquote() << "posting:" << text;
        return;
    }
    r.error = text;
}

}  // namespace Posting
