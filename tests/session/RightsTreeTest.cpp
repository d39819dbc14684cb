#include "session/CategoryTree.h"
#include "session/Rights.h"
#include "TestHome.h"

#include <gtest/gtest.h>

TEST(Rights, GroupsHaveTheirSizesAndGatesDenyOutsideTheString)
{
    const int sizes[] = {21, 25, 35, 17, 10, 13, 11};
    ASSERT_EQ(Rights::backOffice().size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Rights::backOffice()[size_t(i)].count(), sizes[i]) << i;
    EXPECT_EQ(Rights::frontEnd().count(), 9);
    EXPECT_EQ(Rights::backOffice()[0].names[16], "删除日志");
    EXPECT_EQ(Rights::backOffice()[5].names[8], "设置表格显示列");

    EXPECT_TRUE(Rights::allows("101", 1));
    EXPECT_FALSE(Rights::allows("101", 2));
    EXPECT_FALSE(Rights::allows("101", 4));   // beyond the end
    EXPECT_FALSE(Rights::allows(QString(), 1));  // null or empty
    EXPECT_FALSE(Rights::allows("1", 0));
    for (const QString& s : Rights::allRights()) EXPECT_TRUE(Rights::allows(s, 35));
    EXPECT_EQ(Rights::fromChecks({true, false, true}), "101");
}

namespace {

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<DbConnection>(home.file("t.db"));
        db->execute("create table Part_Class(ID integer primary key, Father_Num varchar(50), Child_Num varchar(50),"
                    " NoteName varchar(50), Folder bit, FileType integer, jf MONEY)");
        db->execute("create table PartBasic(P_ID text, P_Specifications text)");
    }
    void add(int id, const char* father, const char* child, const char* name)
    {
        db->execute("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,:v3,0,0)",
                    {id, father, child, name});
    }
    CategoryTree load()
    {
        CategoryTree t;
        t.load(db->select("select * from Part_Class"));
        return t;
    }
    TestHome home;
    std::unique_ptr<DbConnection> db;
};

}  // namespace

TEST_F(TreeTest, LoadsDepthFirstTrimsAndSkipsOrphansAndCycles)
{
    add(1, "0", "00000001", " 所有类型 ");
    add(2, "00000001", "00000002", "手机");
    add(3, "00000002", " 00000003 ", "诺基亚");
    add(4, "00000001", "00000004", "配件");
    add(5, "00000099", "00000005", "孤儿");
    add(6, "00000007", "00000006", "环A");  // 6 and 7 name each other
    add(7, "00000006", "00000007", "环B");
    add(8, "00000003", "00000001", "回到根");  // would make a cycle through the root
    const CategoryTree t = load();
    ASSERT_EQ(t.roots().size(), 1u);
    EXPECT_EQ(t.nodeCount(), 4);
    const CategoryNode* root = t.roots()[0].get();
    EXPECT_EQ(root->data.NoteName, "所有类型");
    EXPECT_EQ(t.find("00000003")->data.Child_Num, "00000003");
    EXPECT_EQ(CategoryDescendants(*root), ",'00000002','00000003','00000004'");
    EXPECT_EQ(t.find("00000005"), nullptr);
    EXPECT_EQ(t.find("00000006"), nullptr);
}

TEST_F(TreeTest, NewCodesNeverRepeatACodeInUse)
{
    TTree_NodeDate n;
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "0", n));
    EXPECT_EQ(n.Child_Num, "00000001");
    add(41, "00000001", "00000041", "x");
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "00000001", n));
    EXPECT_EQ(n.Child_Num, "00000042");
    EXPECT_EQ(db->scalar("select Father_Num from Part_Class where Child_Num='00000042'").toString(), "00000001");
    // A code carried by a row whose ID is lower is still not given again.
    db->execute("delete from Part_Class where ID=:v0", {n.ID});
    add(5, "00000001", "00000077", "imported");
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "00000001", n));
    EXPECT_EQ(n.Child_Num, "00000078");
    EXPECT_FALSE(CategoryTreeDb::addNode(*db, "Users; drop table x", "0", n));
    EXPECT_TRUE(CategoryTreeDb::rename(*db, "Part_Class", n.ID, "平板"));
    EXPECT_EQ(db->scalar("select NoteName from Part_Class where ID=:v0", {n.ID}).toString(), "平板");
}

TEST_F(TreeTest, DeleteSubtreeRemovesAllLevels)
{
    add(1, "0", "00000001", "root");
    add(2, "00000001", "00000002", "a");
    add(3, "00000002", "00000003", "b");
    add(4, "00000003", "00000004", "c");
    add(5, "00000001", "00000005", "d");
    const CategoryTree t = load();
    CategoryTreeDb::deleteSubtree(*db, "Part_Class", *t.find("00000002"), true);
    EXPECT_EQ(db->scalar("select group_concat(Child_Num) from Part_Class order by ID").toString(), "00000001,00000005");
}
