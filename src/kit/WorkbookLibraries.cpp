#include "WorkbookLibraries.h"

#include "Spreadsheet.h"
#include "core/SystemLibrary.h"

#include <QHash>
#include <QMutex>

#include <iterator>
#include <memory>

namespace {

// One table per soname, kept for the life of the process.
template <class Table, size_t N, class Fill>
const Table& loadTable(const char* soname, const char* const (&names)[N], const char* package, Fill fill)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<Table>> loaded;
    QMutexLocker lock(&mutex);
    if (auto it = loaded.constFind(QByteArray(soname)); it != loaded.constEnd()) return **it;
    void* addresses[N] = {};
    QString error;
    if (!SystemLibrary::load(soname, names, addresses, int(N), &error))
        throw Spreadsheet::Error(QStringLiteral("无法加载表格读取组件 %1（请安装 %2）：%3")
                                     .arg(QString::fromLatin1(soname), QString::fromLatin1(package), error)
                                     .toStdString());
    auto table = std::make_shared<Table>();
    fill(*table, addresses);
    loaded.insert(QByteArray(soname), table);
    return *table;
}

#define QUTOVU_WORKBOOK_NAME(name) #name,
#define QUTOVU_WORKBOOK_FILL(name) t.name = reinterpret_cast<decltype(t.name)>(a[i++]);

}  // namespace

const FreexlLibrary& freexlLibrary(const char* soname)
{
    static const char* const names[] = {QUTOVU_FREEXL_FUNCTIONS(QUTOVU_WORKBOOK_NAME)};
    return loadTable<FreexlLibrary>(soname, names, "libfreexl", [](FreexlLibrary& t, void* const* a) {
        int i = 0;
        QUTOVU_FREEXL_FUNCTIONS(QUTOVU_WORKBOOK_FILL)
    });
}

const ZipLibrary& zipLibrary(const char* soname)
{
    static const char* const names[] = {QUTOVU_ZIP_FUNCTIONS(QUTOVU_WORKBOOK_NAME)};
    return loadTable<ZipLibrary>(soname, names, "libzip", [](ZipLibrary& t, void* const* a) {
        int i = 0;
        QUTOVU_ZIP_FUNCTIONS(QUTOVU_WORKBOOK_FILL)
    });
}
