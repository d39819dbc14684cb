/*
 * Builds document numbers of two kinds from what the database already holds. For daily numbers
 * lastTail() finds the highest four-digit tail, formatDaily() adds one, and reserve() steps on
 * until the number is neither posted nor in a set in memory, which the whole program shares under
 * a mutex. release() must give a number back, or it stays blocked until the program ends. Other
 * counters cannot see that set, so checkFree() asks the database again within the posting's
 * transaction. Stamped numbers come from the clock and step by seconds instead.
 */
#include "DocumentNumbers.h"

#include "ProcSupport.h"

#include <QMutex>
#include <QSet>

namespace DocumentNumbers {

// Exchange and LoanReturn must keep the same prefix, since lastTail() counts them as one sequence.
// A value outside the enum gives an empty string.
QString prefixOf(Sequence s)
{
    switch (s) {
    case Sequence::Sale: return QStringLiteral("CK");
    case Sequence::SaleReturn: return QStringLiteral("XT");
    case Sequence::Purchase: return QStringLiteral("RK");
    case Sequence::PurchaseReturn: return QStringLiteral("CT");
    case Sequence::Exchange: return QStringLiteral("HH");
    case Sequence::Loan: return QStringLiteral("JH");
    case Sequence::LoanReturn: return QStringLiteral("HH");
    case Sequence::SaleOrder: return QStringLiteral("XD");
    case Sequence::PurchaseOrder: return QStringLiteral("CD");
    case Sequence::Transfer: return QStringLiteral("DB");
    case Sequence::Damage: return QStringLiteral("BS");
    case Sequence::Overage: return QStringLiteral("BY");
    case Sequence::Split: return QStringLiteral("CF");
    case Sequence::Bundle: return QStringLiteral("KB");
    case Sequence::Repair: return QStringLiteral("WX");
    }
    return QString();
}

// Tails are compared as text, which orders them rightly while they are zero-padded to four digits;
// an empty one sorts below them all. With "CK", 5 March 2024, operator "01" and tails "0012" and
// "0007" the result is "CK2024030501-0013".
QString formatDaily(const QString& prefix, const QDate& date, const QString& operatorCode, const QString& tail1,
                    const QString& tail2)
{
    const QString last = tail1 > tail2 ? tail1 : tail2;
    const int next = last.isEmpty() ? 1 : last.toInt() + 1;
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + operatorCode + QLatin1Char('-')
           + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

// Only the lookup that fits the sequence runs; the lambdas share the half-open range from the
// day's start to the next day's, so times late in the day still count. Note the order of the last
// two arguments: the name comes before the code here, the other way round in nextDaily() and
// reserve(), and the compiler cannot tell two strings apart.
QString lastTail(DbConnection& db, Sequence s, const QDate& date, const QString& operatorName, const QString& operatorCode)
{
    const QString d = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QString next = proc::dayAfter(d);
    auto getid = [&](int zt) {
        const ResultSet rs = db.select(QStringLiteral("exec p_Getid :rq,:zt,:u_name,:s1,:s2"), {d, zt, operatorName, QString(), QString()});
        return rs.isEmpty() ? QString() : rs.at(0, 0).toString();
    };
    auto moves = [&](int zt) {
        return db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from StockChange where Zt = :v0"
                                        " and U_Name = :v1 and Date_Time >= :v2 and Date_Time < :v3"),
                         {zt, operatorName, d, next})
            .toString();
    };
    // Movements whose number has the daily form of the sequence.
    auto dailyMoves = [&](int zt) {
        // For "BS", 5 March 2024 and operator "01" the head is "BS2024030501-", 13 characters, so
        // only ids of 17 characters count. A stocktaking's "BS20240305101530" has 16 and no dash,
        // and its last four digits are a time that must not be taken for a tail.
        const QString head = prefixOf(s) + date.toString(QStringLiteral("yyyyMMdd")) + operatorCode + QLatin1Char('-');
        // The lengths are the program's own numbers, not typed text.
        return db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from StockChange where Zt = :v0"
                                        " and U_Name = :v1 and Date_Time >= :v2 and Date_Time < :v3 and substr(id,1,%1) = :v4"
                                        " and length(id) = %2")
                             .arg(head.size())
                             .arg(head.size() + 4),
                         {zt, operatorName, d, next, head})
            .toString();
    };
    auto held = [&](int zt) {
        return db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from TempSheet where Zt = :v0"
                                        " and Date_Time >= :v1 and Date_Time < :v2"),
                         {zt, d, next})
            .toString();
    };
    switch (s) {
    case Sequence::Sale: return getid(4);
    case Sequence::SaleReturn: return getid(5);
    case Sequence::Purchase: return getid(2);
    case Sequence::PurchaseReturn: return getid(3);
    case Sequence::Split: return getid(11);
    case Sequence::Bundle: return getid(13);
    case Sequence::Exchange:
    case Sequence::LoanReturn: {
        // Exchanges and returns of lent goods share the "HH" numbers: the
        // next one follows the higher of both.
        const QString headers =
            db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from PJ_CK where dj_zt = 1 and U_Name = :v0"
                                     " and Date_Time >= :v1 and Date_Time < :v2 and substr(id,1,2) = 'HH'"),
                      {operatorName, d, next})
                .toString();
        const QString returns = moves(16);
        return headers > returns ? headers : returns;
    }
    case Sequence::Loan: return moves(15);
    case Sequence::Transfer: return dailyMoves(7);
    case Sequence::Damage: return dailyMoves(9);
    case Sequence::Overage: return dailyMoves(10);
    case Sequence::Repair: {
        // Numbers of that day's sheets: the posted, the held, and the
        // lines a sheet left open (a program stopped before it closed), so
        // that a new sheet never shows another's lines.
        const QString head = prefixOf(s) + date.toString(QStringLiteral("yyyyMMdd"));
        // 17 characters are the prefix (2), the date (8), the code (2), the dash and the tail (4).
        // The operator is left out of the condition because the code in a repair number is not an
        // operator's.
        const QString moved = db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from StockChange where Zt = 6"
                                                       " and Date_Time >= :v0 and Date_Time < :v1 and length(id) = 17"),
                                        {d, next})
                                  .toString();
        const QString heldTail = db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from TempSheet where Zt = 6"
                                                          " and Date_Time >= :v0 and Date_Time < :v1 and length(id) = 17"),
                                           {d, next})
                                     .toString();
        QString last = moved > heldTail ? moved : heldTail;
        // These tables are searched by the date inside the number: the first ten characters, such
        // as "WX20240305". Table names cannot be bound as parameters, so they are put into the
        // text from this fixed list.
        for (const char* table : {"T_Table", "T_Table1"}) {
            const QString open = db.scalar(QStringLiteral("select coalesce(max(substr(id,-4)),'') from %1 where substr(id,1,10) = :v0"
                                                          " and length(id) = 17")
                                               .arg(QLatin1String(table)),
                                           {head})
                                     .toString();
            if (open > last) last = open;
        }
        return last;
    }
    case Sequence::SaleOrder: return held(44);
    case Sequence::PurchaseOrder: return held(22);
    }
    return QString();
}

// Looks only at the database and reserves nothing: asked twice before a document is stored, it
// gives the same number twice. reserve() is the one to use for a sheet that stays open.
QString nextDaily(DbConnection& db, Sequence s, const QDate& date, const QString& operatorCode, const QString& operatorName)
{
    return formatDaily(prefixOf(s), date, operatorCode, lastTail(db, s, date, operatorName, operatorCode));
}

namespace {

QMutex reservedMutex;
QSet<QString>& reservedNumbers()
{
    static QSet<QString> s;
    return s;
}

}  // namespace

// Starts after the highest stored tail and moves up one number per round. The tail is taken from
// the candidate before the checks, so each `continue` goes on to the next number: if "-0008" is
// reserved, "-0009" is tried. The first check spares a query for a number already held here.
QString reserve(DbConnection& db, Sequence s, const QDate& date, const QString& operatorCode, const QString& operatorName)
{
    const QString prefix = prefixOf(s);
    QString tail = lastTail(db, s, date, operatorName, operatorCode);
    for (;;) {
        const QString number = formatDaily(prefix, date, operatorCode, tail);
        tail = number.section(QLatin1Char('-'), -1);
        {
            QMutexLocker lock(&reservedMutex);
            if (reservedNumbers().contains(number)) continue;
        }
        // A number of the other form of a shared sequence, or one posted
        // under another operator's name, is passed over too.
        if (isTaken(db, number)) continue;
        // The mutex is not held during the query, so another thread may have taken the number
        // meanwhile; checking again and inserting under one lock closes that gap. The earlier lock
        // ends with its own block, as locking this mutex twice in one thread would hang.
        QMutexLocker lock(&reservedMutex);
        if (reservedNumbers().contains(number)) continue;
        reservedNumbers().insert(number);
        return number;
    }
}

void release(const QString& number)
{
    QMutexLocker lock(&reservedMutex);
    reservedNumbers().remove(number);
}

bool isReserved(const QString& number)
{
    QMutexLocker lock(&reservedMutex);
    return reservedNumbers().contains(number);
}

// Asks the three tables in one statement, with the one value bound to each :v0. Any row found
// means taken; a null scalar means free.
bool isTaken(DbConnection& db, const QString& number)
{
    return !db.scalar(QStringLiteral("select 1 from StockChange where id = :v0"
                                     " union all select 1 from PJ_CK where id = :v0"
                                     " union all select 1 from PJ_RK where id = :v0 LIMIT 1"),
                      {number})
                .isNull();
}

QString numberTakenText(const QString& number)
{
    return QStringLiteral("单号%1已经被其他单据使用，请重新保存！").arg(number);
}

// Must run inside the posting's transaction, since the server's lock lasts only until that ends.
// The lock comes before the lookup, so the counter that waited looks only after the other has
// finished. When lockRows() is empty, only the lookup is made.
void checkFree(DbConnection& db, const QString& number)
{
    // On the server two counters posting under one number wait for each
    // other here, on a transaction lock of the number's key: FNV-1a over the
    // number as the NOCASE columns compare it, in the half of the key space
    // the stock rows' keys leave free.
    if (!db.lockRows().isEmpty()) {
        quint64 h = 14695981039346656037ull;
        for (char c : number.trimmed().toCaseFolded().toUtf8()) {
            h ^= quint8(c);
            h *= 1099511628211ull;
        }
        // Setting the top bit makes the key negative as a signed 64-bit number, so the keys of
        // document numbers stay in the negative half.
        const qint64 key = qint64(h | 0x8000000000000000ull);
        db.scalar(QStringLiteral("select 1 from (select pg_advisory_xact_lock(:v0)) x"), {Value(key)});
    }
    if (isTaken(db, number)) throw DbError(numberTakenText(number));
}

// Tries the current second, then each later one until the lookup finds no row: if
// "SK20240305101559" is used, "SK20240305101600" is next. Nothing is reserved, so the caller has
// to store the document before asking again, or it may get the same number.
QString nextStamped(DbConnection& db, Stamped kind, const QDateTime& now)
{
    QString prefix, lookup;
    QString form = QStringLiteral("yyyyMMddhhmmss");
    switch (kind) {
    case Stamped::HeldSheet:
        prefix = QStringLiteral("T-");
        lookup = QStringLiteral("select 1 from TempSheet where id = :v0 limit 1");
        break;
    case Stamped::Receipt:
        prefix = QStringLiteral("SK");
        lookup = QStringLiteral("select 1 from PJ_CK where id = :v0 limit 1");
        break;
    case Stamped::Payment:
        prefix = QStringLiteral("FK");
        lookup = QStringLiteral("select 1 from PJ_RK where id = :v0 limit 1");
        break;
    case Stamped::Stocktake:
        prefix = QStringLiteral("PD");
        lookup = QStringLiteral("select 1 from StockPD where pd_id = :v0 limit 1");
        break;
    case Stamped::StocktakeDamage:
    case Stamped::StocktakeOverage:
        prefix = kind == Stamped::StocktakeDamage ? QStringLiteral("BS") : QStringLiteral("BY");
        lookup = QStringLiteral("select 1 from StockChange where id = :v0 limit 1");
        break;
    case Stamped::Cash:
        prefix = QStringLiteral("CR");
        lookup = QStringLiteral("select 1 from Xj_Yh_jl where T_ID = :v0 limit 1");
        break;
    case Stamped::CashTransfer:
        prefix = QStringLiteral("ZZ");
        lookup = QStringLiteral("select 1 from Xj_Yh_jl where T_ID = :v0 limit 1");
        break;
    // The prefix stays empty here, so the id is the 14 digits of the time alone.
    case Stamped::PromotionScheme:
        lookup = QStringLiteral("select 1 from cxfa where id = :v0 limit 1");
        break;
    }
    QDateTime t = now;
    // The limit keeps the search from running on without end; 100000 seconds reach almost 28 hours
    // past `now`.
    for (int i = 0; i < 100000; ++i, t = t.addSecs(1)) {
        const QString id = prefix + t.toString(form);
        if (db.scalar(lookup, {id}).isNull()) return id;
    }
    throw DbError(QStringLiteral("无法生成单据号"));
}

}  // namespace DocumentNumbers
