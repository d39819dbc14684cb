/*
 * Checks the table name built from an operator's code, and that empty, quoted, spaced, punctuated
 * or non-ASCII codes raise DbError.
 */
#include "db/DbConnection.h"
#include "db/WorkTables.h"

#include <gtest/gtest.h>

namespace {

TEST(OperatorWorkTable, NamedFromTheOperatorsCodeOnly)
{
    EXPECT_EQ(operatorWorkTable(QStringLiteral("01"), QStringLiteral("KC")), QStringLiteral("T_01KC"));
    for (const char* bad : {"", "0'1", "a b", "张三", "01;drop", "a\"b"})
        EXPECT_THROW(operatorWorkTable(QString::fromUtf8(bad), QStringLiteral("KC")), DbError) << bad;
}

}  // namespace
