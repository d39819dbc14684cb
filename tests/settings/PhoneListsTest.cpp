// The handset word lists: the stored form of a typed text, each mode's
// column, and an unknown mode writing nothing.

#include "ProcTables.h"
#include "TestHome.h"
#include "Engines.h"

#include "settings/PhoneLists.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneListsTest, StoredForm)
{
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"红\n蓝\n\n\n", "红\r\n蓝"},           // trailing blank lines go
        {"红\n\n蓝", "红\r\n\r\n蓝"},           // an inner blank line stays
        {"  \n 红\r\n黑 \n  ", "红\r\n黑"},     // blanks around the whole text go
        {"红 \n 蓝", "红 \r\n 蓝"},             // inside, blanks stay
        {"红\r蓝", "红\r\n蓝"},
        {"\n \n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneLists::normalize(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

class PhoneListsOnEngines : public ::testing::TestWithParam<Engine> {};

INSTANTIATE_TEST_SUITE_P(Engines, PhoneListsOnEngines, QUTOVU_ENGINES);

TEST_P(PhoneListsOnEngines, EachModeItsColumn)
{
    TestHome home;
    TestDatabase base(GetParam(), home, "set.db");
    DbConnection db(base.path());
    ProcTables::create(db);
    db.execute("update Sys_Setup set p_ys = 'a', p_pz = 'b', p_gn = 'c'");
    EXPECT_TRUE(PhoneLists::save(db, 1, QString::fromUtf8("白\n黑\n")));
    EXPECT_TRUE(PhoneLists::save(db, 2, QString::fromUtf8("双卡")));
    EXPECT_TRUE(PhoneLists::save(db, 3, QString::fromUtf8("蓝牙")));
    EXPECT_FALSE(PhoneLists::save(db, 4, QString::fromUtf8("x")));
    EXPECT_FALSE(PhoneLists::save(db, 0, QString::fromUtf8("x")));
    EXPECT_EQ(PhoneLists::load(db, 1), QString::fromUtf8("白\r\n黑"));
    EXPECT_EQ(PhoneLists::load(db, 2), QString::fromUtf8("双卡"));
    EXPECT_EQ(PhoneLists::load(db, 3), QString::fromUtf8("蓝牙"));
    EXPECT_EQ(PhoneLists::load(db, 4), "");
}

}  // namespace
