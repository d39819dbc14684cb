#include "PqLibrary.h"

#include "DbConnection.h"
#include "core/SystemLibrary.h"

#include <QHash>
#include <QMutex>

#include <iterator>
#include <memory>

const PqLibrary& pq(const char* soname)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<PqLibrary>> loaded;
    QMutexLocker lock(&mutex);
    if (auto it = loaded.constFind(QByteArray(soname)); it != loaded.constEnd()) return **it;
    static const char* const names[] = {
#define QUTOVU_PQ_NAME(name) #name,
        QUTOVU_PQ_FUNCTIONS(QUTOVU_PQ_NAME)
#undef QUTOVU_PQ_NAME
    };
    void* addresses[std::size(names)] = {};
    QString error;
    if (!SystemLibrary::load(soname, names, addresses, int(std::size(names)), &error))
        throw DbError(QStringLiteral("无法加载数据库服务器组件 %1（请安装 PostgreSQL 客户端库）：%2").arg(QString::fromLatin1(soname), error));
    auto table = std::make_shared<PqLibrary>();
    int i = 0;
#define QUTOVU_PQ_FILL(name) table->name = reinterpret_cast<decltype(table->name)>(addresses[i++]);
    QUTOVU_PQ_FUNCTIONS(QUTOVU_PQ_FILL)
#undef QUTOVU_PQ_FILL
    loaded.insert(QByteArray(soname), table);
    return *table;
}
