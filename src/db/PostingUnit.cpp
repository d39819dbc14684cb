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

// Keys a lock statement takes at most: a sheet of a few lines takes its
// locks in one statement, a stocktaking of thousands in a few (the server
// binds at most 65,535 values to a statement).
constexpr size_t kKeysAStatement = 500;

// The transaction locks of these keys of a class, taken one after the other
// in the order given.
void advisoryLocks(DbConnection& db, int lockClass, const std::vector<qint32>& keys)
{
    for (size_t from = 0; from < keys.size(); from += kKeysAStatement) {
        const size_t count = std::min(kKeysAStatement, keys.size() - from);
        QString rows;
        Params params{Value(int64_t(lockClass))};
        for (size_t i = 1; i <= count; ++i) {
            const QString n = QString::number(i);
            rows += (i > 1 ? QStringLiteral(", (") : QStringLiteral("(")) + n + QStringLiteral(", cast(:v") + n
                    + QStringLiteral(" as integer))");
            params.push_back(Value(int64_t(keys[from + i - 1])));
        }
        db.scalar(QStringLiteral("select count(*) from (select pg_advisory_xact_lock(cast(:v0 as integer), k) from (values ") + rows
                      + QStringLiteral(") as t(n, k) order by n) x"),
                  params);
    }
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
    if (keys.empty()) return;
    // First every key's transaction lock, one after the other in the keys'
    // order, then the rows that exist, a statement for many keys each time.
    // Whoever changes a stock row holds its key's lock first, so a row is
    // never waited for by a unit that has not all its keys already.
    std::vector<qint32> lockKeys;
    for (const StockKey& k : keys) lockKeys.push_back(stockLockKey(k));
    advisoryLocks(db, kStockLockClass, lockKeys);
    for (size_t from = 0; from < keys.size(); from += kKeysAStatement) {
        const size_t count = std::min(kKeysAStatement, keys.size() - from);
        QString rows;
        Params params;
        for (size_t i = 0; i < count; ++i) {
            const QString g = QString::number(2 * i), w = QString::number(2 * i + 1);
            rows += (i ? QStringLiteral(" or (P_ID = :v") : QStringLiteral("(P_ID = :v")) + g + QStringLiteral(" and W_Name = :v") + w
                    + QLatin1Char(')');
            params.push_back(keys[from + i].goods);
            params.push_back(keys[from + i].warehouse);
        }
        db.select(QStringLiteral("select id from Stock where ") + rows + QStringLiteral(" order by P_ID, W_Name") + lock, params);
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
    if (ids.isEmpty()) return;
    // The server takes the rows in id order, many in a statement.
    const QString head = QStringLiteral("select id from ")
                         + (table == Headers::Sales ? QStringLiteral("PJ_CK") : QStringLiteral("PJ_RK")) + QStringLiteral(" where id in (");
    for (qsizetype from = 0; from < ids.size(); from += qsizetype(kKeysAStatement)) {
        const qsizetype count = std::min(qsizetype(kKeysAStatement), ids.size() - from);
        QString in;
        Params params;
        for (qsizetype i = 0; i < count; ++i) {
            in += (i ? QStringLiteral(", :v") : QStringLiteral(":v")) + QString::number(i);
            params.push_back(ids[from + i]);
        }
        db.select(head + in + QStringLiteral(") order by id") + lock, params);
    }
}

void lockAccounts(DbConnection& db, QStringList names)
{
    if (db.lockRows().isEmpty()) return;
    for (QString& n : names) n = folded(n);
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    std::vector<qint32> keys;
    for (const QString& n : names) keys.push_back(fnv(n.toUtf8()));
    advisoryLocks(db, kAccountLockClass, keys);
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
