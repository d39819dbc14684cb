/*
 * Numbers, checks, saves, lists and deletes quotations, and turns them into repair-order lines.
 * While a sheet is open its lines sit in T_Table under the quotation number; saveQuotation copies
 * them to Quotations with the header repeated on each row. The readers therefore group by id and
 * take max() of a header column to get one row per quotation. Conversion takes one of two paths:
 * moveQuotationLines renumbers the open lines, while quotationToRepairLines copies saved rows back
 * into T_Table.
 */
#include "Quotation.h"

#include "RepairOrder.h"

#include "db/ProcSupport.h"

#include <QTime>

namespace Repairs {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The header columns of a list row and of quotationHead, in this order.
const char* const kHeadColumns =
    "id, max(Date_Time) as Date_Time, max(C_ID) as C_ID, max(C_Name) as C_Name, max(C_Linkman) as C_Linkman,"
    " max(C_Tel) as C_Tel, max(CarNO) as CarNO, max(C_Type) as C_Type, max(Fault) as Fault, max(bz) as bz,"
    " max(Personnel_Name) as Personnel_Name, mvalue(max(PJ_je)) as pj_je, mvalue(max(WX_je)) as wx_je,"
    " mvalue(max(Other_je)) as Other_je,"
    " mvalue(coalesce(max(PJ_je),0) + coalesce(max(WX_je),0) + coalesce(max(Other_je),0)) as zje";

}  // namespace

QString nextQuotationNo(DbConnection& db, const QDate& date, const QDateTime& now)
{
    // The finished number has 17 characters, for instance GJ2024031507-0012: "GJ", the day, the
    // seconds 07, a dash and the sequence, which starts at character 14. The length test in the
    // queries keeps ids of another shape out of the maximum.
    const QString head = QStringLiteral("GJ") + date.toString(QStringLiteral("yyyyMMdd"));
    // The sequence is the four digits after "GJ", the stamp and "-".
    QString last = db.scalar(S("select coalesce(max(substr(id,14,4)),'') from Quotations where substr(Date_Time,1,10) = :v0"
                               " and length(id) = 17"),
                             {dayText(date)})
                       .toString();
    // An open sheet's lines hold their number too.
    for (const char* table : {"T_Table", "T_Table1"}) {
        // These tables are matched by the day inside the number itself, as the first ten
        // characters are "GJ" and the date.
        const QString open = db.scalar(S("select coalesce(max(substr(id,14,4)),'') from %1 where substr(id,1,10) = :v0"
                                         " and length(id) = 17")
                                           .arg(QLatin1String(table)),
                                       {head})
                                 .toString();
        // Comparing as text is enough because a sequence is always four digits with leading zeros,
        // and the empty text of a table without lines sorts before them.
        if (open > last) last = open;
    }
    // With 0012 as the highest the next is 0013; a day without numbers starts at 0001. Nothing is
    // reserved here, so the number is taken only once lines or a quotation are stored under it.
    const int next = last.isEmpty() ? 1 : last.toInt() + 1;
    return head + now.toString(QStringLiteral("ss")) + QLatin1Char('-') + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

QString quotationRefusal(DbConnection& db, const QuotationSheet& sheet)
{
    // A null scalar means that no row came back, so the sheet has neither parts nor labour.
    if (db.scalar(S("select 1 from T_Table where id = :v0 LIMIT 1"), {sheet.id}).isNull())
        return S("请选择待换配件或维修项目！");
    if (sheet.customerId.isEmpty()) return S("请选择客户！");
    if (sheet.handler.trimmed().isEmpty()) return S("请选择经办人！");
    return {};
}

QString saveQuotation(DbConnection& db, const QuotationSheet& sheet)
{
    // Declared outside the unit of work so that the name found inside it can be returned. The
    // sheet's own name stands when the customer is not found.
    QString name = sheet.customerName;
    asUnit(db, [&] {
        const Customer c = customer(db, sheet.customerId);
        if (c.found) name = c.name;
        // Built once before the rows are written; taking the clock for each row could give one
        // quotation several times.
        const QString dateTime = dayText(sheet.date) + QLatin1Char(' ')
                                 + (sheet.time.isEmpty() ? QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) : sheet.time);
        const Totals t = totals(db, sheet.id, sheet.other);
        const QString insert = S(
            "insert into Quotations(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,Personnel_Name,PJ_je,WX_je,"
            "P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT)"
            " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,:v20,:v21,:v22)");
        // These 14 values fill :v0 to :v13 and the 9 values of a line fill :v14 to :v22. A new
        // column has to be added at the same position in the insert, the placeholders and one of
        // these lists.
        const Params head = {sheet.id,     dateTime,     sheet.customerId, name,         sheet.contact, sheet.phone, sheet.plate,
                             sheet.carType, sheet.fault, sheet.other,      sheet.remark, sheet.handler, t.parts,     t.labour};
        auto row = [&](const Params& line) {
            Params p = head;
            p.insert(p.end(), line.begin(), line.end());
            db.execute(insert, p);
        };
        const ResultSet parts = partLines(db, sheet.id);
        for (int r = 0; r < parts.rowCount(); ++r)
            row({parts.at(r, "P_ID"), parts.at(r, "P_Name"), parts.at(r, "P_Unit"), parts.at(r, "dj").toMoney(),
                 parts.at(r, "sl").toMoney(), parts.at(r, "zje").toMoney(), Value(parts.at(r, "Replace_ZT").toBool()),
                 parts.at(r, "bz"), kWxPart});
        const ResultSet labour = labourLines(db, sheet.id);
        // Labour has no unit and always counts as confirmed. Its amount is the stored fee, which
        // may have been set by hand and need not equal price times hours.
        for (int r = 0; r < labour.rowCount(); ++r)
            row({labour.at(r, "P_ID"), labour.at(r, "R_Name"), QString(), labour.at(r, "dj").toMoney(), labour.at(r, "sl").toMoney(),
                 labour.at(r, "ze").toMoney(), Value(true), labour.at(r, "bz"), kWxLabour});
    });
    return name;
}

void moveQuotationLines(DbConnection& db, const QString& quotationId, const QString& repairId)
{
    // The rows are updated in place and keep their Auto_ID, so the lines show in the same order
    // under the new number.
    db.execute(S("update T_Table set id = :v0 where id = :v1"), {repairId, quotationId});
}

void quotationToRepairLines(DbConnection& db, const QString& quotationId, const QString& repairId, const QString& userName)
{
    // A missing WX_ZT becomes 0, a part line. The amount goes to ze for both kinds, though totals
    // reads ze only for labour and multiplies price by quantity for parts. One statement does the
    // copy; openQuotation runs it in the same unit as its clearing of old lines.
    db.execute(S("insert into T_Table(id,P_ID,SL,DJ,bz,ze,wx_zt,Replace_ZT,U_Name)"
                 " select :v0, P_ID, sl, dj, P_bz, zje, coalesce(WX_ZT,0), Replace_ZT, :v1 from Quotations where id = :v2"
                 " order by Auto_ID"),
               {repairId, userName, quotationId});
}

QuotationHead quotationHead(DbConnection& db, const QString& id)
{
    // The group by also matters for an unknown id: without it the max() columns would yield one
    // row of nulls, and the isEmpty test below would not catch it.
    const ResultSet rs = db.select(S("select %1 from Quotations where id = :v0 group by id").arg(S(kHeadColumns)), {id});
    QuotationHead h;
    if (rs.isEmpty()) return h;
    h.found = true;
    h.id = rs.at(0, "id").toString();
    h.dateTime = rs.at(0, "Date_Time").toString();
    h.customerId = rs.at(0, "C_ID").toString();
    h.customerName = rs.at(0, "C_Name").toString();
    h.contact = rs.at(0, "C_Linkman").toString();
    h.phone = rs.at(0, "C_Tel").toString();
    h.plate = rs.at(0, "CarNO").toString();
    h.carType = rs.at(0, "C_Type").toString();
    h.fault = rs.at(0, "Fault").toString();
    h.remark = rs.at(0, "bz").toString();
    h.handler = rs.at(0, "Personnel_Name").toString();
    h.parts = rs.at(0, "pj_je").toMoney();
    h.labour = rs.at(0, "wx_je").toMoney();
    h.other = rs.at(0, "Other_je").toMoney();
    return h;
}

ResultSet quotationList(DbConnection& db, const QuotationFilter& f)
{
    // The end is the day after, exclusive, because Date_Time carries a time: for a last day of
    // 2024-03-15, a quotation at 23:59:59 is before 2024-03-16 and is included.
    Params p{dayText(f.from), proc::dayAfter(dayText(f.to))};
    QString sql = S("select %1 from Quotations where Date_Time >= :v0 and Date_Time < :v1").arg(S(kHeadColumns));
    proc::addContains(sql, p, {S("C_ID"), S("C_Name"), S("CarNO")}, f.customer.trimmed());
    if (!f.handler.isEmpty() && f.handler != S("所有员工")) {
        // The placeholder number is the count of parameters so far, so it must be read before the
        // push. With only the two dates in p the handler becomes :v2.
        sql += S(" and Personnel_Name = :v%1").arg(p.size());
        p.push_back(f.handler);
    }
    sql += S(" group by id order by max(Date_Time) desc, id desc");
    return db.select(sql, p);
}

void deleteQuotations(DbConnection& db, const QStringList& ids)
{
    // If one delete fails, the quotations before it in the list are kept as well. An id without
    // rows deletes nothing and is no error.
    asUnit(db, [&] {
        for (const QString& id : ids) db.execute(S("delete from Quotations where id = :v0"), {id});
    });
}

void deleteAllQuotations(DbConnection& db)
{
    db.execute(S("delete from Quotations"));
}

}  // namespace Repairs
