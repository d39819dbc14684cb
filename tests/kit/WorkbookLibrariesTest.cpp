// The workbook readers' libraries are opened at the first read: one that
// cannot be opened is a readable failure on each try, and the installed
// ones are opened once.

#include "kit/Spreadsheet.h"
#include "kit/WorkbookLibraries.h"

#include <gtest/gtest.h>

#include <functional>

TEST(WorkbookLibraries, ALibraryThatCannotBeLoadedIsAReadableFailureEachTime)
{
    struct Case {
        const char* soname;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"libqutovu-no-freexl.so.1", [] { freexlLibrary("libqutovu-no-freexl.so.1"); }},
        {"libqutovu-no-zip.so.4", [] { zipLibrary("libqutovu-no-zip.so.4"); }},
        // A library that is there but lacks the functions.
        {"libz.so.1", [] { zipLibrary("libz.so.1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                c.load();
                FAIL() << "loaded a library that cannot serve";
            } catch (const Spreadsheet::Error& e) {
                const QString text = QString::fromUtf8(e.what());
                EXPECT_TRUE(text.startsWith(QStringLiteral("无法加载表格读取组件 ") + QLatin1String(c.soname)))
                    << e.what();
            }
        }
    }
    EXPECT_EQ(&freexlLibrary(), &freexlLibrary());
    EXPECT_EQ(&zipLibrary(), &zipLibrary());
    EXPECT_NE(zipLibrary().zip_open, nullptr);
    EXPECT_NE(freexlLibrary().freexl_open, nullptr);
}
