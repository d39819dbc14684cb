#include "PqLibrary.h"

#include "DbConnection.h"
#include "core/SystemLibrary.h"

const PqLibrary& pq(const char* soname)
{
#define QUTOVU_PQ_NAME(name) #name,
    static const char* const names[] = {QUTOVU_PQ_FUNCTIONS(QUTOVU_PQ_NAME)};
#undef QUTOVU_PQ_NAME
    return SystemLibrary::table<PqLibrary>(
        soname, names,
        [](PqLibrary& t, void* const* a) {
            int i = 0;
#define QUTOVU_PQ_FILL(name) t.name = reinterpret_cast<decltype(t.name)>(a[i++]);
            QUTOVU_PQ_FUNCTIONS(QUTOVU_PQ_FILL)
#undef QUTOVU_PQ_FILL
        },
        [soname](const QString& error) {
            throw DbError(QStringLiteral("无法加载数据库服务器组件 %1（请安装 PostgreSQL 客户端库）：%2")
                              .arg(QString::fromLatin1(soname), error));
        });
}
