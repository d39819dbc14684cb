/*
 * Reads the codes of one master table and gives the highest plus one, padded with zeros.
 */
#include "NextCode.h"

#include <algorithm>
#include <limits>

namespace NextCode {

QString next(DbConnection& db, Codes codes)
{
    QString sql;
    switch (codes) {
    case Codes::Goods: sql = QStringLiteral("select P_ID from PartBasic"); break;
    case Codes::Employees: sql = QStringLiteral("select Personnel_id from PersonnelBasic"); break;
    case Codes::Customers: sql = QStringLiteral("select C_id from CustomerBasic"); break;
    }
    const ResultSet rs = db.select(sql);
    // Starting at 0 gives 00001 for an empty table and for one with negative codes only.
    qint64 highest = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString code = rs.at(r, 0).toString().trimmed();
        if (code.isEmpty()) continue;
        bool ok = false;
        const qint64 n = code.toLongLong(&ok);
        // The value is held in 64 bits, so adding one at the 32-bit limit cannot overflow.
        if (!ok || n > std::numeric_limits<int32_t>::max() || n < std::numeric_limits<int32_t>::min()) return QString();
        highest = std::max(highest, n);
    }
    return QStringLiteral("%1").arg(highest + 1, 5, 10, QLatin1Char('0'));
}

}  // namespace NextCode
