#include "PostingUnit.h"

#include <QDebug>
#include <QThread>
#include <algorithm>

namespace Posting {

namespace {

QString folded(const QString& s) { return s.trimmed().toCaseFolded(); }

// A key of the server's transaction locks for one stock row: FNV-1a over
// the goods code and the warehouse as the NOCASE columns compare them, the
// same on every counter.
qint64 stockLockKey(const StockKey& k)
{
    quint64 h = 14695981039346656037ull;
    const QByteArray bytes = folded(k.goods).toUtf8() + '\0' + folded(k.warehouse).toUtf8();
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    // The stock keys keep to one half of the key space.
    return qint64(h & 0x7fffffffffffffffull);
}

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
        db.scalar(QStringLiteral("select 1 from (select pg_advisory_xact_lock(:v0)) x"), {Value(stockLockKey(k))});
        db.select(QStringLiteral("select id from Stock where P_ID = :v0 and W_Name = :v1") + lock, {k.goods, k.warehouse});
    }
}

std::vector<StockKey> sheetStock(DbConnection& db, const QString& sheetId, const QString& warehouse)
{
    std::vector<StockKey> keys;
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

void recheck(const Preparation& p, const Answers& a)
{
    if (!p.ok()) throw Refused(p.refusal, p.refusalLine);
    if (!p.questions.isEmpty() && !a.confirmed) throw Refused(p.questions.first());
}

bool mayRetry(const std::exception& e)
{
    const auto* d = dynamic_cast<const DbError*>(&e);
    return d && d->code() == 5;  // SQLITE_BUSY; on the server a deadlock, a lock time-out or a serialisation failure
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
