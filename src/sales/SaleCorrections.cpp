#include "SaleCorrections.h"

#include "session/Rights.h"
#include "db/StockBatches.h"
#include "goods/PostedCorrections.h"
#include "kit/SheetLines.h"

namespace Sales {

namespace {

using PostedCorrections::Refused;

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
    const ResultSet sold = db.select(QStringLiteral("select coalesce(ch,''), T_SL from StockChange where id = :v0 and Zt = 4"
                                                    " order by Auto_ID"),
                                     {head.id});
    for (int r = 0; r < sold.rowCount(); ++r)
        if (SheetLines::isSerialLine(sold.at(r, 0).toString()) && sold.at(r, 1).toMoney() <= Money()) return returned;
    if (!PostedCorrections::brokenBatches(db, head.id, 5).isEmpty())
        return QStringLiteral("该单据退回的商品已经售出或调出，不能") + verb(kind) + QStringLiteral("！");
    return {};
}

// The balance, the payments, the stock, the record, the batches, the lines,
// the header and the log, in this order.
QString takeOut(DbConnection& db, const PostedHead& head, Correction kind, const QString& reason, const QString& operatorName,
                const QDateTime& now, QString& recordId)
{
    const QString id = head.id;
    PostedCorrections::takeOutCustomerMoney(db, id, head.partnerId);

    PostedCorrections::giveBackStock(db, id, +1);
    const bool reverse = kind == Correction::Reverse;
    recordId = PostedCorrections::keepLines(db, id, head.djZt + 3, reverse, operatorName, now);

    // What the sale side took goes back to its batches; a returned serial's
    // sale line (the latest of those goods and serial before the return)
    // counts as sold again, so that the serial can be returned again.
    StockBatches::UpateStockChange(db, id);
    PostedCorrections::reopenReturnedSales(db, id);
    db.execute(QStringLiteral("delete from StockChange where id = :v0"), {id});
    db.execute(QStringLiteral("delete from PJ_CK where id = :v0"), {id});

    const QString log = PostedCorrections::logText(reverse, id, head.due.format(2), reason);
    PostedCorrections::writeLog(db, operatorName, now, log);
    return log;
}

CorrectionResult correct(DbConnection& db, const QString& id, Correction kind, const QString& reason, const QString& operatorName,
                         const QDateTime& now)
{
    return PostedCorrections::run<CorrectionResult>(db, [&](CorrectionResult& result) {
        const QString denied = Rights::operatorRefusal(db, operatorName, Rights::Sale, kind == Correction::Reverse ? 19 : 21);
        if (!denied.isEmpty()) throw Refused(denied);
        PostedCorrections::lockDocument(db, Posting::Headers::Sales, id);
        const PostedHead head = postedHead(db, id);
        const QString refusal = refusalOf(db, head, kind);
        if (!refusal.isEmpty()) throw Refused(refusal);
        result.useLog = takeOut(db, head, kind, reason, operatorName, now, result.recordId);
    });
}

}  // namespace

PostedHead postedHead(DbConnection& db, const QString& id)
{
    return PostedCorrections::readHead(db, {"PJ_CK", "C_id", "C_Name", "YS_je"}, id);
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
