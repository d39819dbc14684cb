/*
 * Checks how the permitted text length of a column is found, first from a declared type string
 * alone and then by looking the type up in a real SQLite table. Zero is the answer for everything
 * without a length.
 */
#include "kit/ColumnLength.h"

#include "db/DbConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ColumnLength, FromTheDeclaredType)
{
    const struct {
        const char* type;
        int length;
    } cases[] = {
        {"varchar(50)", 50},  {"VARCHAR (20)", 20}, {"nvarchar(100)", 100}, {"char(2)", 2},
        {"character varying(30)", 30}, {"text", 0}, {"INTEGER", 0}, {"MONEY", 0}, {"", 0}, {"varchar", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ColumnLength::fromDeclaredType(c.type), c.length) << c.type;
}

TEST(ColumnLength, AsksTheSchemaOfTheOpenDatabase)
{
    QTemporaryDir dir;
    DbConnection db(dir.filePath("t.db"));
    db.execute("create table Users(id varchar(50) primary key, U_Name varchar(50) collate nocase, Note text)");
    EXPECT_EQ(ColumnLength::of(db, "Users", "U_Name"), 50);
    // Table and column names match whatever their case.
    EXPECT_EQ(ColumnLength::of(db, "users", "u_name"), 50);
    EXPECT_EQ(ColumnLength::of(db, "Users", "Note"), 0);
    EXPECT_EQ(ColumnLength::of(db, "Users", "Nothing"), 0);
    EXPECT_EQ(ColumnLength::of(db, "Nothing", "U_Name"), 0);
    // A name with a quote and SQL punctuation gives 0 like any unknown table, not an SQL error or
    // the 50 of U_Name.
    EXPECT_EQ(ColumnLength::of(db, "Users') --", "U_Name"), 0);
}
