/*
 * Hands out sale sheet numbers that no other open sheet in this process holds, kept in a
 * mutex-guarded set until released.
 */
#include "SheetNumbers.h"

#include "db/DocumentNumbers.h"

#include <QMutex>
#include <QSet>

namespace Sales {

namespace {

QMutex mutex;
QSet<QString>& reserved()
{
    static QSet<QString> s;
    return s;
}

}  // namespace

QString reserveSaleNumber(DbConnection& db, const QDate& date, const QString& operatorCode, const QString& operatorName)
{
    const QString prefix = DocumentNumbers::prefixOf(DocumentNumbers::Sequence::Sale);
    QString tail = DocumentNumbers::lastTail(db, DocumentNumbers::Sequence::Sale, date, operatorName);
    QMutexLocker lock(&mutex);
    // The check and the insert share one lock, so two callers that read the same tail still get
    // different numbers. A number already taken passes its last dash-separated part back as the
    // next tail.
    for (;;) {
        const QString number = DocumentNumbers::formatDaily(prefix, date, operatorCode, tail);
        if (!reserved().contains(number)) {
            reserved().insert(number);
            return number;
        }
        tail = number.section(QLatin1Char('-'), -1);
    }
}

void releaseSaleNumber(const QString& number)
{
    QMutexLocker lock(&mutex);
    reserved().remove(number);
}

bool isReserved(const QString& number)
{
    QMutexLocker lock(&mutex);
    return reserved().contains(number);
}

}  // namespace Sales
