#include "SaleCorrections.h"

#include "db/DocumentNumbers.h"
#include "db/StockBatches.h"
#include "kit/SheetLines.h"

#include <stdexcept>

namespace Sales {

namespace {

// A rule refused the correction inside the unit of work (rolled back).
struct Refused : std::runtime_error {
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString verb(Correction kind) { return kind == Correction::Reverse ? QStringLiteral("反结账") : QStringLiteral("删除"); }

QString refusalOf(DbConnection& db, const PostedHead& head, Correction kind)
{
    if (head.id.isEmpty()) return QStringLiteral("该单据不存在，可能已经被其他操作员处理！");
    const QString prefix = head.id.left(2).toUpper();
    if (prefix == QLatin1String("LS"))
        return QStringLiteral("前台单据不能") + verb(kind) + QStringLiteral("，请在前台端直接退货！");
    if (kind == Correction::Reverse && prefix == QLatin1String("HH")) return QStringLiteral("换货单不能反结账！");

    const QString returned = QStringLiteral("该单据已经退过货，不能") + verb(kind) + QStringLiteral("！");
    if (head.djZt == 1 && db.scalar(QStringLiteral("select coalesce(TH_Zt,0) from PJ_CK where id = :v0"), {head.id}).toInt() == 1)
        return returned;
    // Sold serials must still be sold and not returned; goods that came back
    // must all still lie in the document's own batch.
    const ResultSet lines = db.select(QStringLiteral("select Zt, coalesce(ch,''), T_SL, Unit_SL from StockChange where id = :v0"
                                                     " and (Zt = 4 or Zt = 5) order by Auto_ID"),
                                      {head.id});
    for (int r = 0; r < lines.rowCount(); ++r) {
        const int zt = int(lines.at(r, 0).toInt());
        const Money left = lines.at(r, 2).toMoney();
        if (zt == 4 && SheetLines::isSerialLine(lines.at(r, 1).toString().trimmed()) && left <= Money()) return returned;
        if (zt == 5 && left != -lines.at(r, 3).toMoney())
            return QStringLiteral("该单据退回的商品已经售出或调出，不能") + verb(kind) + QStringLiteral("！");
    }
    return {};
}

// The balance, the payments, the stock, the record, the batches, the lines,
// the header and the log, in this order.
QString takeOut(DbConnection& db, const PostedHead& head, Correction kind, const QString& reason, const QString& operatorName,
                const QDateTime& now, QString& recordId)
{
    const QString id = head.id;
    const ResultSet amounts = db.select(QStringLiteral("select YS_je, SS_je, YH_je from PJ_CK where id = :v0"), {id});
    const Money owed = amounts.at(0, 0).toMoney() - amounts.at(0, 1).toMoney() - amounts.at(0, 2).toMoney();
    if (!owed.isZero())
        db.execute(QStringLiteral("update CustomerBasic set C_Money = coalesce(C_Money,0) - :v0 where C_id = :v1"),
                   {owed, head.customerId});
    db.execute(QStringLiteral("delete from KhFk where Fk_ID = :v0"), {id});

    const ResultSet moved = db.select(QStringLiteral("select P_ID, W_Name, mvalue(sum(Unit_SL)) from StockChange where id = :v0"
                                                     " and coalesce(wx_zt,0) = 0 group by P_ID, W_Name order by P_ID, W_Name"),
                                      {id});
    for (int r = 0; r < moved.rowCount(); ++r) {
        const Money q = moved.at(r, 2).toMoney();
        if (q.isZero()) continue;
        db.execute(QStringLiteral("update Stock set Part_SL = Part_SL + :v0 where P_ID = :v1 and W_Name = :v2"),
                   {q, moved.at(r, 0), moved.at(r, 1)});
    }

    recordId = DocumentNumbers::nextStamped(db, DocumentNumbers::Stamped::HeldSheet, now);
    const bool reverse = kind == Correction::Reverse;
    db.execute(QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,W_Name,Provide_id,Provide_Name,Zt,Date_Time,InvoiceNO,bz,Savezt,"
                              "Personnel_Name,T_P_Unit,T_P_Tm,Useful_Life,dzl,Chain_ID,Settlement,CH,YS,PZ,JhRQ,YFJE,dj_bz,u_name,"
                              "Temp_SL,Temp_DateTime)"
                              " select :v0,P_ID,Sl,Dj,W_Name,DW_ID,DW_Name,:v1,Date_Time,InvoiceNO,bz,:v2,Personnel_Name,T_P_Unit,"
                              "T_P_Tm,Useful_Life,dzl,Chain_ID,Settlement,ch,ys,pz,:v3,:v4,:v5,:v6,Sl,:v7"
                              " from StockChange where id = :v8 order by Auto_ID"),
               {recordId, head.djZt + 3, reverse ? 0 : 1, QString(), Money(),
                (reverse ? QStringLiteral("反结帐单据:") : QStringLiteral("删除单据:")) + id, operatorName,
                now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), id});

    // What the sale side took goes back to its batches; a returned serial's
    // sale line (the latest of those goods and serial before the return)
    // counts as sold again, so that the serial can be returned again.
    StockBatches::UpateStockChange(db, id);
    const ResultSet back = db.select(QStringLiteral("select Auto_ID, P_ID, ch from StockChange where id = :v0 and Zt = 5"
                                                    " and ch is not null and ch <> '' order by Auto_ID"),
                                     {id});
    for (int r = 0; r < back.rowCount(); ++r) {
        if (!SheetLines::isSerialLine(back.at(r, 2).toString().trimmed())) continue;
        const Value sold = db.scalar(QStringLiteral("select max(Auto_ID) from StockChange where Zt = 4 and P_ID = :v0 and ch = :v1"
                                                    " and Auto_ID < :v2"),
                                     {back.at(r, 1), back.at(r, 2), back.at(r, 0)});
        if (sold.isNull()) continue;
        db.execute(QStringLiteral("update StockChange set T_SL = Unit_SL where Auto_ID = :v0"), {sold});
    }
    db.execute(QStringLiteral("delete from StockChange where id = :v0"), {id});
    db.execute(QStringLiteral("delete from PJ_CK where id = :v0"), {id});

    const QString log = (reverse ? QStringLiteral("反结账：单号[") : QStringLiteral("删除单据：单号[")) + id
                        + QStringLiteral("],单据总额") + head.due.format(2) + QStringLiteral("元")
                        + (reverse ? QString() : QStringLiteral(",删除原因：") + reason);
    db.execute(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
               {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), operatorName, log});
    return log;
}

CorrectionResult correct(DbConnection& db, const QString& id, Correction kind, const QString& reason, const QString& operatorName,
                         const QDateTime& now)
{
    CorrectionResult result;
    try {
        asUnit(db, [&] {
            const PostedHead head = postedHead(db, id);
            const QString refusal = refusalOf(db, head, kind);
            if (!refusal.isEmpty()) throw Refused(refusal);
            result.useLog = takeOut(db, head, kind, reason, operatorName, now, result.recordId);
        });
    } catch (const Refused& r) {
        result.refusal = QString::fromStdString(r.what());
        result.recordId.clear();
        result.useLog.clear();
        return result;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        result.recordId.clear();
        result.useLog.clear();
        return result;
    }
    result.done = true;
    return result;
}

}  // namespace

PostedHead postedHead(DbConnection& db, const QString& id)
{
    PostedHead h;
    const ResultSet rs = db.select(QStringLiteral("select id, Date_Time, C_id, C_Name, W_Name, Dj_zt, YS_je from PJ_CK"
                                                  " where id = :v0 and (Dj_zt = 1 or Dj_zt = 2) LIMIT 1"),
                                   {id});
    if (rs.isEmpty()) return h;
    h.id = rs.at(0, 0).toString();
    h.dateTime = rs.at(0, 1).toString();
    h.customerId = rs.at(0, 2).toString();
    h.customerName = rs.at(0, 3).toString();
    h.warehouse = rs.at(0, 4).toString();
    h.djZt = int(rs.at(0, 5).toInt());
    h.due = rs.at(0, 6).toMoney();
    return h;
}

QString correctionRefusal(DbConnection& db, const QString& id, Correction kind)
{
    return refusalOf(db, postedHead(db, id), kind);
}

CorrectionResult reversePosting(DbConnection& db, const QString& id, const QString& operatorName, const QDateTime& now)
{
    return correct(db, id, Correction::Reverse, QString(), operatorName, now);
}

CorrectionResult deleteDocument(DbConnection& db, const QString& id, const QString& reason, const QString& operatorName,
                                const QDateTime& now)
{
    return correct(db, id, Correction::Delete, reason, operatorName, now);
}

}  // namespace Sales
