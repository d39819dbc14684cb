#include "StockBatches.h"

#include "ProcSupport.h"

#include <QStringList>

namespace StockBatches {

namespace {

constexpr int kBatchKinds[] = {1, 2, 5, 8, 10, 12, 16};

const QString kBatchWhere = inStockSql();

// The quantity a line moves in base units.
Money baseQuantity(const Value& unitSl, const Value& sl)
{
    const Money u = abs(unitSl.toMoney());
    return u.isZero() ? abs(sl.toMoney()) : u;
}

// A lookup's text, with the server's row lock inside a transaction there:
// the plain text is made once, not on every line.
QString withLock(DbConnection& db, const QString& plain)
{
    const QString lock = db.lockRows();
    return lock.isEmpty() ? plain : plain + lock;
}

}  // namespace

bool isBatchKind(int zt)
{
    for (int k : kBatchKinds)
        if (k == zt) return true;
    return false;
}

bool inStock(int zt, Money remaining) { return remaining > Money() && isBatchKind(zt); }

// Written as comparisons joined by "or" rather than "Zt in (...)": SQLite
// builds a temporary table for a list of more than two values each time the
// condition is evaluated, and this one is evaluated for the partial indexes
// on every movement written.
QString batchKindSql(const QString& alias)
{
    const QString column = (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("Zt = ");
    QStringList kinds;
    for (int k : kBatchKinds) kinds << column + QString::number(k);
    return QLatin1Char('(') + kinds.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString inStockSql(const QString& alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return prefix + QStringLiteral("T_SL > 0 and ") + batchKindSql(alias);
}

Money UpdataStock(DbConnection& db, const QString& goods, const QString& warehouse, Money quantity, Money unitFactor)
{
    Money cost;
    Money left = quantity;
    while (left > Money()) {
        static const QString oldest =
            QStringLiteral("select Dj, T_SL, Auto_ID from StockChange where P_ID = :v0 and W_Name = :v1 and coalesce(ch,'') = '' and ")
            + kBatchWhere + QStringLiteral(" order by Auto_ID limit 1");
        const ResultSet rs = db.select(withLock(db, oldest), {goods, warehouse});
        if (rs.isEmpty()) break;
        const Money dj = rs.at(0, 0).toMoney();
        const Money tsl = rs.at(0, 1).toMoney();
        const int64_t autoId = rs.at(0, 2).toInt();
        if (tsl >= left) {
            db.execute(QStringLiteral("update StockChange set T_SL = T_SL - :v0 where Auto_ID = :v1"), {left, autoId});
            cost += unitFactor.isZero() ? left * dj : (left * dj) / unitFactor;
            left = Money();
        } else {
            db.execute(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = :v0"), {autoId});
            cost += unitFactor.isZero() ? dj * tsl : (dj / unitFactor) * tsl;
            left -= tsl;
        }
    }
    return cost;
}

Money restore(DbConnection& db, const QString& goods, const QString& warehouse, const QString& serial, Money quantity,
              const QString& exceptDocument)
{
    if (quantity <= Money()) return Money();
    // Batches with room left, oldest first.
    const ResultSet rs = db.select(
        QStringLiteral("select Auto_ID, T_SL, Sl, Unit_SL from StockChange where P_ID = :v0 and W_Name = :v1"
                       " and coalesce(ch,'') = :v2 and id <> :v3 and ") + batchKindSql() + QStringLiteral(" order by Auto_ID")
            + db.lockRows(),
        {goods, warehouse, serial, exceptDocument});
    Money left = quantity;
    for (int r = 0; r < rs.rowCount() && left > Money(); ++r) {
        const Money tsl = rs.at(r, 1).toMoney();
        const Money cap = std::max(abs(rs.at(r, 2).toMoney()), abs(rs.at(r, 3).toMoney()));
        if (tsl >= cap) continue;
        const Money add = std::min(cap - tsl, left);
        db.execute(QStringLiteral("update StockChange set T_SL = T_SL + :v0 where Auto_ID = :v1"), {add, rs.at(r, 0)});
        left -= add;
    }
    return left;
}

void UpateStockChange(DbConnection& db, const QString& documentId)
{
    const ResultSet rs = db.select(
        QStringLiteral("select Auto_ID, P_ID, Sl, Unit_SL, coalesce(ch,''), W_Name, Zt, coalesce(wx_zt,0) from StockChange"
                       " where id = :v0 order by Auto_ID"),
        {documentId});
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int zt = int(rs.at(r, 6).toInt());
        if (rs.at(r, 7).toInt() == 1) continue;  // labour lines carry no stock
        if (proc::isOutboundKind(zt)) {
            const QString serial = rs.at(r, 4).toString();
            if (!serial.trimmed().isEmpty()) {
                // A serial goes back to the batch it left: the latest one
                // carrying it before the outbound line (a serial returned
                // and sold again came from the return's batch).
                const ResultSet from = db.select(
                    QStringLiteral("select Auto_ID from StockChange where P_ID = :v0 and W_Name = :v1 and ch = :v2 and Auto_ID < :v3"
                                   " and id <> :v4 and ") + batchKindSql() + QStringLiteral(" order by Auto_ID desc limit 1"),
                    {rs.at(r, 1), rs.at(r, 5), serial, rs.at(r, 0), documentId});
                if (!from.isEmpty()) {
                    db.execute(QStringLiteral("update StockChange set T_SL = :v0 where Auto_ID = :v1"), {Money(1), from.at(0, 0)});
                    continue;
                }
            }
            restore(db, rs.at(r, 1).toString(), rs.at(r, 5).toString(), serial, baseQuantity(rs.at(r, 3), rs.at(r, 2)), documentId);
        } else if (isBatchKind(zt)) {
            db.execute(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = :v0"), {rs.at(r, 0)});
        }
    }
}

std::optional<SerialBatch> serialInStock(DbConnection& db, const QString& serial, const QString& goods,
                                         const QString& warehouse)
{
    static const QString batch =
        QStringLiteral("select Auto_ID, Zt, Dj, Cb, T_SL from StockChange where ch = :v0 and P_ID = :v1 and W_Name = :v2 and ")
        + kBatchWhere + QStringLiteral(" order by Auto_ID limit 1");
    const ResultSet rs = db.select(withLock(db, batch), {serial, goods, warehouse});
    if (rs.isEmpty()) return std::nullopt;
    SerialBatch b;
    b.autoId = rs.at(0, 0).toInt();
    b.zt = int(rs.at(0, 1).toInt());
    b.dj = rs.at(0, 2).toMoney();
    b.cb = rs.at(0, 3).toMoney();
    b.tsl = rs.at(0, 4).toMoney();
    return b;
}

void takeSerialOut(DbConnection& db, const QString& serial, const QString& goods, const QString& warehouse)
{
    // One statement through the index of lines in stock (as fast with a
    // long history): the rows it changes are the serial's batches in stock.
    static const QString take =
        QStringLiteral("update StockChange set T_SL = 0 where ch = :v0 and P_ID = :v1 and W_Name = :v2 and ") + kBatchWhere;
    const int taken = db.execute(take, {serial, goods, warehouse});
    if (taken == 0) throw DbError(QStringLiteral("串号[%1]不在仓库[%2]的库存中，不能出库。").arg(serial, warehouse));
}

Money batchTotal(DbConnection& db, const QString& goods, const QString& warehouse)
{
    return db.scalar(QStringLiteral("select mvalue(coalesce(sum(T_SL),0)) from StockChange where P_ID = :v0 and W_Name = :v1 and ")
                         + kBatchWhere,
                     {goods, warehouse})
        .toMoney();
}

}  // namespace StockBatches
