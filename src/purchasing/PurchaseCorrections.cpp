#include "purchasing/PurchaseCorrections.h"

#include "session/Rights.h"
#include "db/StockBatches.h"
#include "goods/PostedCorrections.h"

namespace PurchaseCorrections {

namespace {

using PostedCorrections::Refused;

QString refusalOf(DbConnection& db, const PostedHead& head, Correction kind)
{
    if (head.id.isEmpty()) return QStringLiteral("该单据不存在，可能已经被其他操作员处理！");

    // A receipt's batches must still hold all they brought in; a returned
    // serial must not be in stock again, or taking the document out would
    // leave stock, batches and serials that do not agree.
    QStringList changed;
    if (head.djZt == 1) {
        changed = PostedCorrections::brokenBatches(db, head.id, 2);
    } else {
        const ResultSet serials = db.select(
            QStringLiteral("select distinct r.ch from StockChange r where r.id = :v0 and r.Zt = 3 and coalesce(r.ch,'') <> ''"
                           " and exists(select 1 from StockChange s where s.ch = r.ch and ")
                + StockBatches::inStockSql(QStringLiteral("s")) + QStringLiteral(") order by r.ch"),
            {head.id});
        for (int r = 0; r < serials.rowCount(); ++r) changed << serials.at(r, 0).toString();
    }
    if (changed.isEmpty()) return {};
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("下列串号的库存已经变动，不能") + (kind == Correction::Reverse ? QStringLiteral("反结账") : QStringLiteral("删除"))
           + QStringLiteral("：") + cr + changed.join(cr) + cr;
}

// The balance, the payments, the record, the stock, the batches, the lines,
// the header and the log, in this order.
QString takeOut(DbConnection& db, const PostedHead& head, Correction kind, const QString& reason, const QString& operatorName,
                const QDateTime& now, QString& recordId)
{
    const QString id = head.id;
    PostedCorrections::takeOutSupplierMoney(db, id, head.partnerId);

    const bool reverse = kind == Correction::Reverse;
    recordId = PostedCorrections::keepLines(db, id, head.djZt + 1, reverse, operatorName, now);
    // Price protection lowered the batch price of some of a receipt's
    // serials and the refund stays booked: the record keeps the price the
    // receipt was posted at, or posting it again would count the refund twice.
    if (head.djZt == 1)
        db.execute(QStringLiteral("update TempSheet set dj = (select g.dj from ghsjb g where g.ch = TempSheet.CH and g.p_id = TempSheet.P_ID"
                                  " and g.dw_id = :v0 and g.rq >= :v1 order by g.id LIMIT 1)"
                                  " where id = :v2 and coalesce(CH,'') <> '' and exists(select 1 from ghsjb g where g.ch = TempSheet.CH"
                                  " and g.p_id = TempSheet.P_ID and g.dw_id = :v0 and g.rq >= :v1)"),
                   {head.partnerId, head.dateTime.left(16), recordId});
    PostedCorrections::giveBackStock(db, id, -1);
    // A return's lines give what they took back to the batches they left.
    if (head.djZt == 2) StockBatches::UpateStockChange(db, id);
    db.execute(QStringLiteral("delete from StockChange where id = :v0"), {id});
    db.execute(QStringLiteral("delete from PJ_RK where id = :v0"), {id});

    const QString log = PostedCorrections::logText(reverse, id, head.due.toString(), reason.trimmed());
    PostedCorrections::writeLog(db, operatorName, now, log);
    return log;
}

CorrectionResult correct(DbConnection& db, const QString& id, Correction kind, const QString& reason, const QString& operatorName,
                         const QDateTime& now)
{
    return PostedCorrections::run<CorrectionResult>(db, [&](CorrectionResult& result) {
        // The stock rows and the header first, so that a second station
        // correcting the same document waits here and then finds it gone.
        const QString denied = Rights::operatorRefusal(db, operatorName, Rights::Purchase, kind == Correction::Reverse ? 16 : 17);
        if (!denied.isEmpty()) throw Refused(denied);
        PostedCorrections::lockDocument(db, Posting::Headers::Purchases, id);
        const PostedHead head = postedHead(db, id);
        QString refusal = refusalOf(db, head, kind);
        if (refusal.isEmpty() && kind == Correction::Delete && reason.trimmed().isEmpty())
            refusal = QStringLiteral("请输入删除原因！");
        if (!refusal.isEmpty()) throw Refused(refusal);
        result.useLog = takeOut(db, head, kind, reason, operatorName, now, result.recordId);
    });
}

}  // namespace

PostedHead postedHead(DbConnection& db, const QString& id)
{
    return PostedCorrections::readHead(db, {"PJ_RK", "Provide_id", "Provide_Name", "YF_je"}, id);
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

}  // namespace PurchaseCorrections
