/*
 * Tests the upkeep of operators on a bare account-set database, without starting the program.
 * Operators::save() both adds and modifies: an edit without an id makes a new operator, and one
 * with an id changes that row and, through oldName, carries a new name into the other tables and
 * the saved layouts. Every change is checked against the rights string in the session, so the
 * fixture grants the right first and one test takes it away again. Results are read back by SQL
 * from Users, U_Ware and UseLog.
 */
#include "session/Operators.h"
#include "session/OperationLog.h"
#include "session/Rights.h"
#include "session/Session.h"
#include "db/Schema.h"
#include "core/IniFile.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

class OperatorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<DbConnection>(home.file("set.db"));
        Schema::createAccountSet(*db);
        helper.Connection = db.get();
        // Two warehouses are needed to tell an operator who gets all of them (2 rows in U_Ware)
        // from one with a single choice (1 row).
        db->execute("insert into WareBasic(id,w_name) values('1','总仓')");
        db->execute("insert into WareBasic(id,w_name) values('2','门店')");
        // The reset comes first because it would wipe the right granted on the next line, without
        // which save() throws.
        resetSession();
        session().Popedom[Rights::Setup] = Rights::allRights()[0];
    }
    void TearDown() override { resetSession(); }
    // Gives an edit that save() accepts as it stands, so each test changes only the field it is
    // about.
    Operators::OperatorEdit edit(const char* name)
    {
        Operators::OperatorEdit e;
        e.name = name;
        e.password = e.confirm = "pw";
        return e;
    }
    TestHome home;
    std::unique_ptr<DbConnection> db;
    TRmoHelper helper;
};

}  // namespace

TEST_F(OperatorsTest, AddGivesNextIdsAndRefusesDuplicatesAndClashes)
{
    // Numbering starts at "02" because the new account set already contains admin as "01".
    EXPECT_EQ(Operators::save(*db, helper, edit("张三")), "02");
    EXPECT_EQ(Operators::save(*db, helper, edit("李四")), "03");
    // No warehouse ticked: every warehouse.
    EXPECT_EQ(db->scalar("select count(*) from U_Ware where U_Name='张三'").toInt(), 2);
    EXPECT_THROW(Operators::save(*db, helper, edit("张三")), DbError);
    // After "99" the next id would be "100": its code "00" must not clash.
    db->execute("insert into Users(id,U_Name,U_Pass,U_Ht) values('99','x99','',1)");
    db->execute("insert into Users(id,U_Name,U_Pass,U_Ht) values('200','x200','',1)");  // carries code "00"
    EXPECT_THROW(Operators::save(*db, helper, edit("王五")), DbError);
    // The refused save must not leave a row behind in Users.
    EXPECT_EQ(db->scalar("select count(*) from Users where U_Name='王五'").toInt(), 0);

    // Each row breaks a single rule, so the message shows which one was caught. validate() returns
    // the text and does not throw, and a name made of one blank counts as empty.
    struct Bad { const char* name; const char* pw; const char* confirm; bool ht; const char* msg; };
    const Bad bad[] = {{" ", "a", "a", true, "操作员名称不能为空！"},
                       {"a", "a", "b", true, "两次输入的密码不相同，请重新输入！"},
                       {"a", "a", "a", false, "请选择操作权限！"}};
    for (const auto& b : bad) {
        Operators::OperatorEdit e = edit(b.name);
        e.password = b.pw;
        e.confirm = b.confirm;
        e.ht = b.ht;
        EXPECT_EQ(Operators::validate(e), QString::fromUtf8(b.msg));
    }
}

TEST_F(OperatorsTest, RenameMovesTheNameThroughDocumentsMovementsLogAndLayouts)
{
    // The old name is planted in a document, a stock movement, the log and a grid layout, and the
    // save must replace it in each of them.
    const QString id = Operators::save(*db, helper, edit("张三"));
    db->execute("insert into PJ_CK(id,U_Name) values('CK2024010102-0001','张三')");
    db->execute("insert into StockChange(id,U_Name) values('CK2024010102-0001','张三')");
    db->execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 10:00:00','张三','登录程序')");
    {
        IniFile g = IniFile::grid();
        // A layout section is named after the screen with the operator's name attached, so a
        // rename has to move the whole section or the operator would lose the layout.
        g.WriteString("F_S_XS张三", "Col0", "100");
    }
    Operators::OperatorEdit e = edit("张三丰");
    e.id = id;
    e.oldName = "张三";
    // The warehouse list is replaced and not extended: the first save gave two rows, and
    // afterwards there is one under the new name and none under the old.
    e.warehouses = {"门店"};
    Operators::save(*db, helper, e);
    for (const char* t : {"PJ_CK", "StockChange", "UseLog", "Users"})
        EXPECT_EQ(db->scalar(QString("select count(*) from %1 where U_Name='张三丰'").arg(t)).toInt(), 1) << t;
    EXPECT_EQ(db->scalar("select count(*) from U_Ware where U_Name='张三丰'").toInt(), 1);
    EXPECT_EQ(db->scalar("select count(*) from U_Ware where U_Name='张三'").toInt(), 0);
    IniFile g = IniFile::grid();
    EXPECT_TRUE(g.SectionExists("F_S_XS张三丰"));
    EXPECT_FALSE(g.SectionExists("F_S_XS张三"));
}

TEST_F(OperatorsTest, DeleteAndPasswordChange)
{
    const QString id = Operators::save(*db, helper, edit("张三"));
    // "01" is admin, who cannot be deleted even with the right to do so.
    EXPECT_THROW(Operators::remove(*db, helper, "01"), DbError);
    // The old password is correct here, so the message can only concern the confirmation.
    EXPECT_EQ(Operators::changePassword(*db, "张三", "pw", "new", "other"), "新密码与确认密码不相同，请重新输入！");
    EXPECT_EQ(Operators::changePassword(*db, "张三", "bad", "new", "new"), "旧密码不正确，请重新输入！");
    // An empty result means success. Blanks at the ends are trimmed before comparing, so " pw "
    // matches "pw", and "new " agrees with "new" and is stored as "new".
    EXPECT_EQ(Operators::changePassword(*db, "张三", " pw ", "new ", "new"), QString());
    EXPECT_EQ(db->scalar("select U_Pass from Users where id=:v0", {id}).toString(), "new");
    Operators::remove(*db, helper, id);
    EXPECT_EQ(db->scalar("select count(*) from Users where id=:v0", {id}).toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from U_Ware where U_Name='张三'").toInt(), 0);
}

TEST_F(OperatorsTest, AModificationWithEmptyPasswordBoxesKeepsThePasswordAsTyped)
{
    Operators::OperatorEdit e = edit("张三");
    e.password = e.confirm = " a b ";
    const QString id = Operators::save(*db, helper, e);
    EXPECT_EQ(db->scalar("select U_Pass from Users where id=:v0", {id}).toString(), "a b");  // trimmed, else as typed

    // What the dialog reads has no password in it.
    const Operators::OperatorRow row = Operators::load(*db, id);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.name, "张三");
    // indexOf() gives -1 for a column that is not there, so the operator list carries no passwords
    // either.
    EXPECT_EQ(Operators::list(*db).indexOf("U_Pass"), -1);

    e.id = id;
    e.oldName = "张三";
    // With an id set, empty boxes mean that the password stays. U_Qt is changed in the same save
    // to show that the rest of the row is still written.
    e.password = e.confirm = "";
    e.qt = true;
    Operators::save(*db, helper, e);
    EXPECT_EQ(db->scalar("select U_Pass from Users where id=:v0", {id}).toString(), "a b");
    EXPECT_EQ(db->scalar("select U_Qt from Users where id=:v0", {id}).toInt(), 1);
    e.password = e.confirm = "新";
    Operators::save(*db, helper, e);
    EXPECT_EQ(db->scalar("select U_Pass from Users where id=:v0", {id}).toString(), "新");
}

TEST_F(OperatorsTest, WithoutTheRightTheCoreRefusesEveryOperatorChangeAndTheLogClearing)
{
    const QString id = Operators::save(*db, helper, edit("张三"));
    db->execute("insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 10:00:00','张三','登录程序')");
    // Joins every column of every row, in row order, into one string. An added, removed or altered
    // row in any of the three tables then shows up as a simple difference.
    const auto snapshot = [&] {
        QString out;
        for (const char* t : {"Users", "U_Ware", "UseLog"}) {
            const ResultSet rs = db->select(QString("select * from %1 order by rowid").arg(t));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.columnCount(); ++c) out += rs.at(r, c).toString() + '|';
        }
        return out;
    };
    const QString before = snapshot();
    Operators::OperatorEdit change = edit("张三丰");
    change.id = id;
    change.oldName = "张三";
    Operators::RightsEdit rights;
    rights.id = id;
    // Full rights are asked for, so a call that got through would change the operator's row and
    // show in the snapshot.
    rights.backOffice = Rights::allRights();
    // 操作员设置 is U_Setup 11, 删除日志 U_Setup 17; each is refused by its own position.
    const QString noOperators = QString(21, '1').replace(10, 1, '0');
    const QString noLogClearing = QString(21, '1').replace(16, 1, '0');
    // The calls are stored as functions so that each can be repeated with every rights string in
    // the loop below.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"add", [&] { Operators::save(*db, helper, edit("李四")); }},
        {"modify", [&] { Operators::save(*db, helper, change); }},
        {"delete", [&] { Operators::remove(*db, helper, id); }},
        {"rights", [&] { Operators::saveRights(*db, helper, rights); }},
    };
    // The null string and "0" are too short to have a position 11, and a missing position counts
    // as denied. In the third string that position alone is off.
    for (const QString& setup : {QString(), QString("0"), noOperators}) {
        session().Popedom[Rights::Setup] = setup;
        for (const auto& [what, call] : calls) {
            try {
                call();
                ADD_FAILURE() << what << " was allowed with " << setup.toStdString();
            } catch (const DbError& e) {
                EXPECT_EQ(e.text(), Rights::deniedText()) << what;
            }
        }
    }
    // Position 11 is on again and only 17 is off, so this refusal comes from the log's own right.
    session().Popedom[Rights::Setup] = noLogClearing;
    EXPECT_THROW(OperationLog::clearAll(*db, "admin"), DbError);
    EXPECT_EQ(snapshot(), before);

    // With the right they go through; admin still gets no rights.
    session().Popedom[Rights::Setup] = noLogClearing;
    // The same string that blocked the log clearing is enough here, which shows that the two
    // rights are independent.
    Operators::saveRights(*db, helper, rights);
    rights.id = "01";
    EXPECT_THROW(Operators::saveRights(*db, helper, rights), DbError);
    // The reverse case: without the operator right, but with position 17 on, the log can be
    // cleared.
    session().Popedom[Rights::Setup] = noOperators;
    OperationLog::clearAll(*db, "admin");
    // One entry and not zero: clearing does not leave the log empty.
    EXPECT_EQ(db->scalar("select count(*) from UseLog").toInt(), 1);
}
