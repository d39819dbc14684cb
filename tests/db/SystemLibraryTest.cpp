// Libraries opened when first used: a missing library or function is a
// readable failure, and the installed ones give working calls.

#include "core/SystemLibrary.h"
#include "db/DbConnection.h"
#include "db/PqLibrary.h"

#include <gtest/gtest.h>

// Loading is all or nothing: zlibVersion does exist in the second case's library, yet its address
// must come back null too because the other name fails.
TEST(SystemLibrary, AMissingLibraryOrFunctionIsAReadableFailure)
{
    struct Case {
        const char* soname;
        const char* function;
        const char* named;  // the reason names it
    };
    const Case cases[] = {
        {"libqutovu-none.so.9", "zlibVersion", "libqutovu-none.so.9"},
        {"libz.so.1", "qutovu_no_such_function", "qutovu_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        const char* const names[] = {"zlibVersion", c.function};
        // Both slots start non-null, so the null checks below prove that load() cleared them
        // rather than left them untouched.
        void* addresses[2] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(1)};
        QString error;
        EXPECT_FALSE(SystemLibrary::load(c.soname, names, addresses, 2, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << error.toStdString();
        EXPECT_EQ(addresses[0], nullptr);
        EXPECT_EQ(addresses[1], nullptr);
    }
}

TEST(SystemLibrary, TheServerClientThatCannotBeLoadedIsADbErrorEachTime)
{
    // The second attempt shows that a failed load is not remembered as a loaded library.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            pq("libqutovu-no-pq.so.5");
            FAIL() << "loaded a library that does not exist";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("无法加载数据库服务器组件 libqutovu-no-pq.so.5"))) << e.what();
        }
    }
}

TEST(SystemLibrary, TheInstalledLibrariesAnswer)
{
    const PqLibrary& lib = pq();
    // Repeated calls hand out the same object.
    EXPECT_EQ(&lib, &pq());
    char* err = nullptr;
    // Parsing needs no server; the quotes keep the blank inside the value.
    PQconninfoOption* opts = lib.PQconninfoParse("host=h dbname='a b'", &err);
    ASSERT_NE(opts, nullptr);
    QString dbname;
    // The array ends at an entry with a null keyword, and val is null for options without a value.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val) dbname = QString::fromUtf8(o->val);
    // dbname already holds its own copy of the text, so the array can be freed before the
    // comparison.
    lib.PQconninfoFree(opts);
    EXPECT_EQ(dbname, QStringLiteral("a b"));

    QString error;
    const CurlLibrary* curl = curlLibrary(&error);
    ASSERT_NE(curl, nullptr) << error.toStdString();
    CURL* handle = curl->easy_init();
    ASSERT_NE(handle, nullptr);
    // Setting the URL only stores it in the handle; no connection is made.
    EXPECT_EQ(curl->easy_setopt(handle, CURLOPT_URL, "smtp://localhost:1"), CURLE_OK);
    curl->easy_cleanup(handle);
    EXPECT_STRNE(curl->easy_strerror(CURLE_COULDNT_CONNECT), "");
}
