/*
 * Fills the table of libpq entry points for one soname, turning a load failure into a DbError.
 */
#include "PqLibrary.h"

#include "DbConnection.h"

const PqLibrary& pq(const char* soname)
{
    return QUTOVU_LOAD_TABLE(PqLibrary, QUTOVU_PQ_FUNCTIONS, soname, [soname](const QString& error) {
        throw DbError(QStringLiteral("无法加载数据库服务器组件 %1（请安装 PostgreSQL 客户端库）：%2")
                          .arg(QString::fromLatin1(soname), error));
    });
}
