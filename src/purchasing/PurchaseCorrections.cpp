#include "purchasing/PurchaseCorrections.h"

namespace PurchaseCorrections {

PostedHead postedHead(DbConnection&, const QString&) { return {}; }

QString correctionRefusal(DbConnection&, const QString&, Correction) { return QStringLiteral("暂不支持。"); }

CorrectionResult reversePosting(DbConnection&, const QString&, const QString&, const QDateTime&)
{
    CorrectionResult r;
    r.refusal = QStringLiteral("暂不支持。");
    return r;
}

CorrectionResult deleteDocument(DbConnection&, const QString&, const QString&, const QString&, const QDateTime&)
{
    CorrectionResult r;
    r.refusal = QStringLiteral("暂不支持。");
    return r;
}

}  // namespace PurchaseCorrections
