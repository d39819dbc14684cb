#include "WorkbookLibraries.h"

#include "Spreadsheet.h"
#include "core/SystemLibrary.h"

namespace {

[[noreturn]] void cannotLoad(const char* soname, const char* package, const QString& why)
{
    throw Spreadsheet::Error(QStringLiteral("无法加载表格读取组件 %1（请安装 %2）：%3")
                                 .arg(QString::fromLatin1(soname), QString::fromLatin1(package), why)
                                 .toStdString());
}

#define QUTOVU_WORKBOOK_NAME(name) #name,
#define QUTOVU_WORKBOOK_FILL(name) t.name = reinterpret_cast<decltype(t.name)>(a[i++]);

}  // namespace

const FreexlLibrary& freexlLibrary(const char* soname)
{
    static const char* const names[] = {QUTOVU_FREEXL_FUNCTIONS(QUTOVU_WORKBOOK_NAME)};
    return SystemLibrary::table<FreexlLibrary>(
        soname, names,
        [](FreexlLibrary& t, void* const* a) {
            int i = 0;
            QUTOVU_FREEXL_FUNCTIONS(QUTOVU_WORKBOOK_FILL)
        },
        [soname](const QString& why) { cannotLoad(soname, "libfreexl", why); });
}

const ZipLibrary& zipLibrary(const char* soname)
{
    static const char* const names[] = {QUTOVU_ZIP_FUNCTIONS(QUTOVU_WORKBOOK_NAME)};
    return SystemLibrary::table<ZipLibrary>(
        soname, names,
        [](ZipLibrary& t, void* const* a) {
            int i = 0;
            QUTOVU_ZIP_FUNCTIONS(QUTOVU_WORKBOOK_FILL)
        },
        [soname](const QString& why) { cannotLoad(soname, "libzip", why); });
}
