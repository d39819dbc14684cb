/*
 * Finds the latest sale of a handset serial, judges its warranty and keeps the repair cases in
 * FcWx. findSerialSale fills a SerialSale from the stock movements, and its warrantyEnd and status
 * both rest on the free function of the same name. registerCase inserts a case as "正在维修",
 * updateCase then rewrites it by id, and handsetCases lists what the two have written. Dates are
 * stored as yyyy-MM-dd text, which sorts in calendar order, so ranges can be compared as strings.
 */
#include "HandsetRegister.h"

#include "db/ProcSupport.h"

namespace Repairs {

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
}  // namespace

// The time of day is kept: a sale on 2024-01-31 10:00 with 1 month ends on 2024-02-29 10:00.
QDateTime warrantyEnd(const QDateTime& sold, int months) { return QDateTime(sold.date().addMonths(months), sold.time()); }

QDate SerialSale::warrantyEnd() const { return Repairs::warrantyEnd(sold, months).date(); }

QString SerialSale::status(const QDate& today) const
{
    // With that end, 2024-02-29 is still "在保" because midnight comes before 10:00, and 2024-03-01
    // is "过保". A sale at exactly midnight is already "过保" on its end date.
    return QDateTime(today, QTime(0, 0)) < Repairs::warrantyEnd(sold, months) ? S("在保") : S("过保");
}

// A blank serial, or one without a movement of Zt 4, comes back with found still false and the
// other fields at their defaults.
SerialSale findSerialSale(DbConnection& db, const QString& serial)
{
    SerialSale s;
    if (serial.trimmed().isEmpty()) return s;
    const ResultSet rs = db.select(S("select s.P_ID, b.P_Name, b.P_Unit, b.P_Type, b.P_Brand, s.Date_Time, s.ch, s.ys, b.bxq, s.DW_ID"
                                     " from StockChange s join PartBasic b on b.P_ID = s.P_ID where s.Zt = 4 and s.ch = :v0"
                                     " order by s.Date_Time desc LIMIT 1"),
                                   {serial.trimmed()});
    if (rs.isEmpty()) return s;
    s.found = true;
    s.goods = rs.at(0, 0).toString();
    s.name = rs.at(0, 1).toString();
    s.unit = rs.at(0, 2).toString();
    s.type = rs.at(0, 3).toString();
    s.brand = rs.at(0, 4).toString();
    const QString when = rs.at(0, 5).toString();
    // Only the first 19 characters are parsed, so a fraction of a second after them does no harm.
    // Text without a readable time falls back to its date at midnight.
    s.sold = QDateTime::fromString(when.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!s.sold.isValid()) s.sold = QDateTime(QDate::fromString(when.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    s.serial = rs.at(0, 6).toString();
    s.colour = rs.at(0, 7).toString();
    s.months = int(rs.at(0, 8).toInt());
    const QString customerId = rs.at(0, 9).toString();
    // A sale without a customer id, or whose customer is no longer in CustomerBasic, still counts
    // as found; only hasCustomer stays false.
    if (!customerId.isEmpty()) {
        const ResultSet c = db.select(S("select C_Name, C_Linkman, C_Tel from CustomerBasic where C_ID = :v0"), {customerId});
        if (!c.isEmpty()) {
            s.hasCustomer = true;
            s.customerName = c.at(0, 0).toString();
            s.contact = c.at(0, 1).toString();
            s.phone = c.at(0, 2).toString();
        }
    }
    return s;
}

QString registerCase(DbConnection& db, const HandsetCase& c)
{
    if (c.goods.isEmpty()) return S("配件不能为空！");
    db.execute(S("insert into FcWx(DW_Name,Linkman,Tel,P_ID,Date_Time,WX_Date,WX_BZ,WX_ZT,U_Name,CH)"
                 " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)"),
               {c.customerName.trimmed(), c.contact.trimmed(), c.phone.trimmed(), c.goods, dayText(c.date), c.days, c.note,
                S("正在维修"), c.operatorName, c.serial});
    return {};
}

void updateCase(DbConnection& db, int64_t id, const QDate& date, int days, const QString& note, bool finished, const QDate& today)
{
    const QString done = S("维修完成");
    // The stored state has to be read before the update below overwrites it, since it decides
    // whether the completion line is due.
    const bool wasFinished = db.scalar(S("select WX_ZT from FcWx where id = :v0"), {Value(id)}).toString() == done;
    QString text = note;
    // A note "换屏" finished on 2024-03-15 becomes "换屏", CR LF, "2024-03-15; 维修完成". Saving the
    // finished case again adds nothing, but reopening and finishing it once more adds a second
    // line.
    if (finished && !wasFinished) text += S("\r\n") + dayText(today) + S("; 维修完成");
    db.execute(S("update FcWx set Date_Time = :v0, WX_Date = :v1, WX_ZT = :v2, WX_BZ = :v3 where id = :v4"),
               {dayText(date), days, finished ? done : S("正在维修"), text, Value(id)});
}

ResultSet handsetCases(DbConnection& db, const QDate& from, const QDate& to, const QString& customer, const QString& goods)
{
    // Both bounds are plain days, as registerCase and updateCase store them, so the comparison
    // with <= includes the last day.
    Params p{dayText(from), dayText(to)};
    QString sql = S("select f.id, f.DW_Name, f.Linkman, f.Tel, f.P_ID, f.Date_Time, f.WX_Date, f.WX_BZ, f.WX_ZT, f.U_Name, b.P_Name,"
                    " b.P_NameShort, b.P_Unit, b.P_Type, b.P_Specifications, b.P_Brand, b.P_Address, f.CH as ch"
                    " from FcWx f join PartBasic b on b.P_ID = f.P_ID where f.Date_Time >= :v0 and f.Date_Time <= :v1");
    proc::addContains(sql, p, {S("f.DW_Name")}, customer.trimmed());
    proc::addContains(sql, p, {S("f.P_ID"), S("b.P_Name"), S("b.P_NameShort"), S("f.CH")}, goods.trimmed());
    sql += S(" order by f.id desc");
    return db.select(sql, p);
}

}  // namespace Repairs
