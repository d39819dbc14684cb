/*
 * One test decides which table names the category-tree writers accept. It builds a scratch
 * database with one tree table and two decoys of the same shape, then offers each refused name to
 * the name check and to all three writers. A text dump taken before the loop is compared after
 * every name, so a write to any of the three tables' IDs or names fails the test.
 */
#include "session/CategoryTree.h"
#include "TestHome.h"

#include <gtest/gtest.h>

// The category-tree writers put the table name into their statements, so
// they take only the two tree tables; any other name, however close, is
// refused and nothing is written anywhere.
TEST(TreeTable, OnlyTheTwoTreeTablesAreTaken)
{
    for (const char* name : {"Part_Class", "part_class", "Customer_Type", "CUSTOMER_TYPE"})
        EXPECT_TRUE(CategoryTreeDb::isTreeTable(QString::fromLatin1(name))) << name;

    TestHome home;
    DbConnection db(home.file("t.db"));
    // The decoys share the tree table's columns, so a statement that slipped through would run and
    // show in the dump instead of stopping at a missing column.
    const char* shape = "(ID integer primary key, Father_Num text, Child_Num text, NoteName text, Folder bit, FileType integer)";
    for (const char* t : {"Part_Class", "Users", "Part_Classes"})
        db.execute(QStringLiteral("create table %1%2").arg(QString::fromLatin1(t), QString::fromLatin1(shape)));
    db.execute("insert into Users(ID,Father_Num,Child_Num,NoteName) values(1,'0','00000001','admin')");
    db.execute("insert into Part_Classes(ID,Father_Num,Child_Num,NoteName) values(1,'0','00000001','x')");
    db.execute("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(1,'0','00000001','所有类型')");
    db.execute("insert into Part_Class(ID,Father_Num,Child_Num,NoteName) values(2,'00000001','00000002','手机')");
    auto dump = [&] {
        QString out;
        for (const char* t : {"Part_Class", "Users", "Part_Classes"})
            out += db.scalar(QStringLiteral("select group_concat(ID || ':' || NoteName) from %1").arg(QString::fromLatin1(t))).toString() + '|';
        return out;
    };
    const QString before = dump();
    CategoryTree tree;
    tree.load(db.select("select * from Part_Class"));
    const CategoryNode* root = tree.find("00000001");
    ASSERT_NE(root, nullptr);

    // Several of these still mean Part_Class to SQL, with a space, a schema or quotes around it,
    // so a check that trims or compares prefixes would let them in.
    const char* refused[] = {"Users", "Part_Classes", "PartBasic", "", " Part_Class", "Part_Class ", "Part_Class;",
                             "Part_Class where 1=1 --", "Part_Class; delete from Users", "main.Part_Class", "\"Part_Class\""};
    for (const char* name : refused) {
        const QString t = QString::fromLatin1(name);
        EXPECT_FALSE(CategoryTreeDb::isTreeTable(t)) << name;
        TTree_NodeDate n;
        EXPECT_FALSE(CategoryTreeDb::addNode(db, t, "00000001", n)) << name;
        EXPECT_FALSE(CategoryTreeDb::rename(db, t, 1, "改名")) << name;
        // Refusal has two forms: addNode and rename return false, deleteSubtree throws.
        EXPECT_THROW(CategoryTreeDb::deleteSubtree(db, t, *root, true), DbError) << name;
        EXPECT_EQ(dump(), before) << name;
    }
}
