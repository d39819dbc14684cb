/*
 * Hands the workbook readers their function tables for libfreexl and libzip, and turns a failed
 * load into a Spreadsheet::Error naming the library and its package.
 */
#include "WorkbookLibraries.h"

#include "Spreadsheet.h"

namespace {

// The reason a workbook library cannot serve, as the reader's error.
auto cannotLoad(const char* soname, const char* package)
{
    // The pointers are captured, not the characters, so both strings must outlive the returned
    // function.
    return [soname, package](const QString& why) {
        throw Spreadsheet::Error(QStringLiteral("无法加载表格读取组件 %1（请安装 %2）：%3")
                                     .arg(QString::fromLatin1(soname), QString::fromLatin1(package), why)
                                     .toStdString());
    };
}

}  // namespace

const FreexlLibrary& freexlLibrary(const char* soname)
{
    return QUTOVU_LOAD_TABLE(FreexlLibrary, QUTOVU_FREEXL_FUNCTIONS, soname, cannotLoad(soname, "libfreexl"));
}

const ZipLibrary& zipLibrary(const char* soname)
{
    return QUTOVU_LOAD_TABLE(ZipLibrary, QUTOVU_ZIP_FUNCTIONS, soname, cannotLoad(soname, "libzip"));
}
