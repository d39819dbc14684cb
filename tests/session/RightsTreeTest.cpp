/*
 * Tests the permission strings, the category tree and the rules for editing it. The tree tests
 * write flat rows into a database of their own, and CategoryTree::load links them into nodes
 * through Father_Num and Child_Num. A loaded tree is a snapshot: CategoryTreeDb changes the table
 * while the tree stays as it was read, so a test loads again when it needs the new state. Editing
 * calls return an outcome with the text and caption for the user, which the tests check directly
 * or through a recording message service.
 */
#include "session/CategoryTree.h"
#include "session/Rights.h"
#include "TestHome.h"
#include "db/Schema.h"

#include <functional>

#include <gtest/gtest.h>

TEST(Rights, GroupsHaveTheirSizesAndGatesDenyOutsideTheString)
{
    const int sizes[] = {21, 25, 35, 17, 10, 13, 11};
    // Has to be an ASSERT: after a failed EXPECT the loop would still run and index past the end
    // of a shorter list.
    ASSERT_EQ(Rights::backOffice().size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Rights::backOffice()[size_t(i)].count(), sizes[i]) << i;
    EXPECT_EQ(Rights::frontEnd().count(), 9);
    EXPECT_EQ(Rights::backOffice()[0].names[16], "删除日志");
    EXPECT_EQ(Rights::backOffice()[5].names[8], "设置表格显示列");

    // Positions count from 1. In "101" position 1 holds '1' and is allowed, 2 holds '0' and is
    // denied, and 4 lies past the three characters. Position 0 is denied as well, so a wrong index
    // or a missing string grants nothing.
    EXPECT_TRUE(Rights::allows("101", 1));
    EXPECT_FALSE(Rights::allows("101", 2));
    EXPECT_FALSE(Rights::allows("101", 4));   // beyond the end
    EXPECT_FALSE(Rights::allows(QString(), 1));  // null or empty
    EXPECT_FALSE(Rights::allows("1", 0));
    // 35 is the size of the largest group, so a string that still allows position 35 is long
    // enough for each of the groups.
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
    // Writes the row as given, without checking that the father exists or that the code is new.
    // That lets a test build broken trees; father "0" marks a root.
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
    // Declared before db and so destroyed after it: the connection closes before the home goes
    // away.
    TestHome home;
    std::unique_ptr<DbConnection> db;
};

}  // namespace

// Of the eight rows four become nodes: 1, 2, 3 and 4. Row 5 names a father that does not exist,
// rows 6 and 7 can't be reached from a root, and row 8 repeats the root's code below its own
// descendant, which would send a careless walk round for ever.
TEST_F(TreeTest, LoadsDepthFirstTrimsAndSkipsOrphansAndCycles)
{
    add(1, "0", "00000001", " 所有类型 ");
    add(2, "00000001", "00000002", "手机");
    // The blanks around the code must go before rows are linked, or a lookup of "00000003" would
    // miss this node.
    add(3, "00000002", " 00000003 ", "诺基亚");
    add(4, "00000001", "00000004", "配件");
    add(5, "00000099", "00000005", "孤儿");
    add(6, "00000007", "00000006", "环A");  // 6 and 7 name each other
    add(7, "00000006", "00000007", "环B");
    add(8, "00000003", "00000001", "回到根");  // would make a cycle through the root
    const CategoryTree t = load();
    ASSERT_EQ(t.roots().size(), 1u);
    EXPECT_EQ(t.nodeCount(), 4);
    // A borrowed pointer: the tree owns its nodes, so t has to outlive it.
    const CategoryNode* root = t.roots()[0].get();
    EXPECT_EQ(root->data.NoteName, "所有类型");
    EXPECT_EQ(t.find("00000003")->data.Child_Num, "00000003");
    // The order shows the depth-first walk: 3, the child of 2, comes before 2's sibling 4, where a
    // walk by levels would give 2, 4, 3. The node itself is left out, and each code is quoted with
    // a comma in front, so the text can follow a first item in an SQL list.
    EXPECT_EQ(CategoryDescendants(*root), ",'00000002','00000003','00000004'");
    EXPECT_EQ(t.find("00000005"), nullptr);
    EXPECT_EQ(t.find("00000006"), nullptr);
}

TEST_F(TreeTest, NewCodesNeverRepeatACodeInUse)
{
    TTree_NodeDate n;
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "0", n));
    EXPECT_EQ(n.Child_Num, "00000001");
    // Leaves a gap after 00000001. The next code is one above the highest in use, 42, and not the
    // first free one, 2.
    add(41, "00000001", "00000041", "x");
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "00000001", n));
    EXPECT_EQ(n.Child_Num, "00000042");
    EXPECT_EQ(db->scalar("select Father_Num from Part_Class where Child_Num='00000042'").toString(), "00000001");
    // A code carried by a row whose ID is lower is still not given again.
    db->execute("delete from Part_Class where ID=:v0", {n.ID});
    // The highest ID is now 41 with code 41, while code 77 sits on ID 5. Taking the code of the
    // newest row plus one would give 42; the expected 78 shows that the codes themselves are
    // compared.
    add(5, "00000001", "00000077", "imported");
    ASSERT_TRUE(CategoryTreeDb::addNode(*db, "Part_Class", "00000001", n));
    EXPECT_EQ(n.Child_Num, "00000078");
    // The table name becomes part of the SQL text and can't be bound as a value, so a name that is
    // not a category table has to be refused. The refusal must also leave n.ID alone, because the
    // rename below still uses it.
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
    // Takes out 2, its child 3 and grandchild 4, three levels in one call. The root and 2's
    // sibling 5 must stay.
    CategoryTreeDb::deleteSubtree(*db, "Part_Class", *t.find("00000002"), true);
    EXPECT_EQ(db->scalar("select group_concat(Child_Num) from Part_Class order by ID").toString(), "00000001,00000005");
}

namespace {

// The editing rules over a whole account set: its root nodes and a few
// nodes of our own.
class TreeEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service is global and points at this fixture's recorder, so TearDown has to clear it
        // before msgs is destroyed.
        setMessageService(&msgs);
        db = std::make_unique<DbConnection>(home.file("set.db"));
        Schema::createAccountSet(*db);
        // IDs and codes start at 2 because the new account set already holds the root, ID 1 with
        // code 00000001, in both tables.
        node("Part_Class", 2, "00000001", "00000002", "手机");
        node("Part_Class", 3, "00000002", "00000003", "诺基亚");
        node("Part_Class", 4, "00000001", "00000004", "配件");
        node("Part_Class", 5, "00000001", "00000005", "耳机");
        node("Customer_Type", 2, "00000001", "00000002", "批发客户");
        node("Customer_Type", 3, "00000001", "00000003", "散客");
        // One product uses type 00000004 and one customer uses type 00000002, which gives each
        // table a category that is in use.
        db->execute("insert into PartBasic(P_ID,P_Name,P_Specifications) values('00001','充电器','00000004')");
        db->execute("insert into CustomerBasic(C_id,C_Name,C_Type) values('00002','张店','00000002')");
    }
    void TearDown() override { setMessageService(nullptr); }
    void node(const char* table, int id, const char* father, const char* child, const char* name)
    {
        db->execute(QString("insert into %1(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values(:v0,:v1,:v2,:v3,0,0)")
                        .arg(table),
                    {id, father, child, name});
    }
    CategoryTree load(const QString& table)
    {
        CategoryTree t;
        t.load(db->select("select * from " + table));
        return t;
    }
    TestHome home;
    RecordingMessageService msgs;
    std::unique_ptr<DbConnection> db;
};

}  // namespace

TEST_F(TreeEditTest, DeleteRefusesChildrenTheRootAndCategoriesInUse)
{
    struct Case {
        const char* table;
        const char* code;
        std::function<void()> prepare;
        const char* text;  // empty: deleted
        const char* caption;
        std::function<void()> afterView = {};  // a change the loaded view does not show
    };
    // The cases run in order on one database and build on each other. Deleting 00000003 turns
    // 00000002 into a leaf, so the same code that was refused in the first case is deleted in the
    // third. Moving or removing a case can change the result of later ones.
    const Case cases[] = {
        {"Part_Class", "00000002", {}, "该类型下有子类型不能删除!", "信息提示"},
        {"Part_Class", "00000003", {}, "", ""},
        {"Part_Class", "00000002", {}, "", ""},  // a leaf now
        {"Part_Class", "00000001", {}, "该类型下有子类型不能删除!", "信息提示"},
        {"Part_Class", "00000004", {}, "该类型下有商品，不能删除！", "系统信息"},
        // A child that another counter added after the view was loaded.
        {"Part_Class", "00000005", {}, "该类型下有子类型不能删除!", "信息提示",
         [&] { node("Part_Class", 6, "00000005", "00000006", "蓝牙"); }},
        {"Part_Class", "00000001",
         [&] { db->execute("delete from Part_Class where ID<>1"); db->execute("delete from PartBasic"); },
         "该类型不能删除!", "信息提示"},
        {"Customer_Type", "00000002", {}, "该类型下有客户，不能删除！", "系统信息"},
        {"Customer_Type", "00000003", {}, "", ""},
        {"Customer_Type", "00000001",
         [&] { db->execute("delete from Customer_Type where id<>1"); db->execute("delete from CustomerBasic"); },
         "该类型不能删除!", "信息提示"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        if (c.prepare) c.prepare();
        const CategoryTree view = load(c.table);
        const CategoryNode* n = view.find(c.code);
        ASSERT_NE(n, nullptr);
        // Runs after the tree was read, so n still looks like a leaf while the table already has a
        // child for it. The refusal therefore has to come from a fresh look at the table.
        if (c.afterView) c.afterView();
        // Counted after prepare and afterView, so their own inserts and deletes don't show up as a
        // difference.
        const int before = int(db->scalar(QString("select count(*) from %1").arg(c.table)).toInt());
        msgs.shown.clear();
        const CategoryTreeDb::CategoryOutcome r = CategoryTreeDb::deleteNode(*db, c.table, *n);
        CategoryTreeDb::report(r);
        const int after = int(db->scalar(QString("select count(*) from %1").arg(c.table)).toInt());
        const bool gone = int(db->scalar(QString("select count(*) from %1 where Child_Num=:v0").arg(c.table), {c.code}).toInt()) == 0;
        if (QString(c.text).isEmpty()) {
            EXPECT_TRUE(r.ok);
            EXPECT_TRUE(gone);
            // Exactly one row less: a delete that took other rows along would also pass the check
            // on the code alone.
            EXPECT_EQ(after, before - 1);
            EXPECT_TRUE(msgs.shown.empty());
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(after, before);
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0].text, QString(c.text));
            EXPECT_EQ(msgs.shown[0].caption, QString(c.caption));
        }
    }
}

TEST_F(TreeEditTest, AddRenameAndTheQuestionSpeakAsTheScreensDo)
{
    TTree_NodeDate n;
    // A child needs a root first.
    db->execute("delete from Customer_Type");
    // A null parent stands for "no node selected". The call must refuse without writing a row,
    // which the count below confirms.
    CategoryTreeDb::CategoryOutcome r = CategoryTreeDb::addChild(*db, "Customer_Type", nullptr, n);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "请先添加根类型!");
    EXPECT_EQ(r.caption, "信息提示");
    EXPECT_EQ(db->scalar("select count(*) from Customer_Type").toInt(), 0);

    ASSERT_TRUE(CategoryTreeDb::addRoot(*db, "Customer_Type", n).ok);
    EXPECT_EQ(n.Child_Num, "00000001");
    // Kept for the rest of the test: its root node serves as parent even after the table has been
    // dropped, so the failure then comes from the database and not from a missing parent.
    const CategoryTree one = load("Customer_Type");
    ASSERT_TRUE(CategoryTreeDb::addChild(*db, "Customer_Type", one.find("00000001"), n).ok);
    EXPECT_EQ(db->scalar("select Father_Num from Customer_Type where Child_Num=:v0", {n.Child_Num}).toString(), "00000001");
    EXPECT_TRUE(CategoryTreeDb::renameNode(*db, "Customer_Type", n.ID, "会员客户").ok);
    EXPECT_EQ(db->scalar("select NoteName from Customer_Type where ID=:v0", {n.ID}).toString(), "会员客户");

    // Failures carry the screens' texts.
    r = CategoryTreeDb::addRoot(*db, "Users", n);
    EXPECT_EQ(r.text, "添加类型失败!");
    EXPECT_EQ(r.icon, MessageService::Icon::Error);
    // With the table gone the SQL itself fails. The calls must turn that into an outcome with a
    // text and not let the exception out.
    db->execute("drop table Customer_Type");
    EXPECT_EQ(CategoryTreeDb::addChild(*db, "Customer_Type", one.find("00000001"), n).text, "添加类型失败!");
    EXPECT_EQ(CategoryTreeDb::renameNode(*db, "Customer_Type", 1, "x").text, "修改类型失败!");

    // Queues "no" as the user's answer, so confirmDelete has to return false.
    msgs.answers = {false};
    EXPECT_FALSE(CategoryTreeDb::confirmDelete());
    EXPECT_EQ(msgs.last(), "是否要删除该类型?");
    EXPECT_EQ(msgs.shown.back().caption, "系统提示");
}
