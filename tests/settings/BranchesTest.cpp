// Branches on both engines: add with trimmed id and name, the head office
// never stopped nor deleted, the rename carried into staff and operators by
// the old name, deletion refused while a movement line names the branch.
// Every refusal and every failed statement leaves the set as it was.

#include "ProcFixture.h"
#define QUTOVU_PROC_FIXTURE
#include "Engines.h"

#include "settings/Branches.h"

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

using Branches::Record;
using Branches::RemoveResult;
using Branches::SaveResult;

Record rec(const char* id, const char* name, bool stop = false)
{
    Record r;
    r.Chain_id = S(id);
    r.Chain_Name = S(name);
    r.Chain_Tel = S(" 0551-1 ");
    r.Chain_Address = S("长江路 ");
    r.Chain_bz = S(" 备注");
    r.Chain_Stop = stop;
    return r;
}

class BranchesTest : public ProcOnEngines {
protected:
    void SetUp() override
    {
        ProcOnEngines::SetUp();
        db->execute("insert into Chain(Chain_id, Chain_Name, Chain_Stop) values('01', :v0, :v1), ('02', :v2, :v1)",
                    {S("总店"), false, S("东门店")});
        db->execute("insert into PersonnelBasic(Personnel_id, Personnel_Name, Chain_Name) values"
                    " ('90001', :v0, :v1), ('90002', :v2, :v1), ('90003', :v3, :v4)",
                    {S("甲"), S("东门店"), S("乙"), S("丙"), S("总店")});
        db->execute("delete from Users");
        db->execute("insert into Users(id, U_Name, Chain_ID, Chain_Name) values('01', 'admin', '01', :v0), ('02', :v1, '02', :v2),"
                    " ('03', :v3, '07', :v2)",
                    {S("总店"), S("小李"), S("东门店"), S("小王")});
    }
    QString ids(bool withStopped)
    {
        const ResultSet rs = Branches::list(*db, withStopped);
        QString out;
        for (int r = 0; r < rs.rowCount(); ++r) out += rs.at(r, "Chain_ID").toString() + ' ';
        return out.trimmed();
    }
    // What another connection sees: committed rows only.
    QString committed(const QString& sql)
    {
        DbConnection other(dbPath());
        return other.scalar(sql).toString();
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, BranchesTest, QUTOVU_ENGINES);

TEST_P(BranchesTest, AddStoresTrimmedAndRefusesWithoutWriting)
{
    struct Case {
        Record r;
        SaveResult expected;
    } refusals[] = {
        {rec("  ", "西门店"), SaveResult::EmptyId},
        {rec("05", " \t"), SaveResult::EmptyName},
        {rec(" 02 ", "西门店"), SaveResult::IdExists},
        {rec("01", "总店", true), SaveResult::HeadOfficeStopped},
    };
    const QString before = dump();
    for (const Case& c : refusals) {
        EXPECT_EQ(Branches::add(*db, c.r), c.expected) << c.r.Chain_id.toStdString();
        EXPECT_EQ(dump(), before) << c.r.Chain_id.toStdString();
    }
    EXPECT_EQ(Branches::saveMessage(SaveResult::IdExists), S("分店编号已经存在，请重新输入！"));

    // The save after a refusal commits.
    ASSERT_EQ(Branches::add(*db, rec(" 03 ", " 西门店 ")), SaveResult::Saved);
    EXPECT_EQ(committed("select Chain_Name from Chain where Chain_id = '03'"), S("西门店"));
    const Record back = Branches::load(*db, "03");
    EXPECT_EQ(back.Chain_Tel, S(" 0551-1 "));
    EXPECT_EQ(back.Chain_Address, S("长江路 "));
    EXPECT_EQ(back.Chain_bz, S(" 备注"));
    EXPECT_FALSE(back.Chain_Stop);

    // A stopped branch is listed only with the stopped ones.
    ASSERT_EQ(Branches::add(*db, rec("04", "北门店", true)), SaveResult::Saved);
    EXPECT_EQ(ids(false), "01 02 03");
    EXPECT_EQ(ids(true), "01 02 03 04");
}

TEST_P(BranchesTest, EditRenamesStaffAndOperatorsByTheOldName)
{
    // Another branch of the same name: its people follow the rename too.
    db->execute("insert into Chain(Chain_id, Chain_Name) values('07', :v0)", {S("东门店")});
    const QString before = dump();
    EXPECT_EQ(Branches::update(*db, rec("01", "总店", true), S("总店")), SaveResult::HeadOfficeStopped);
    EXPECT_EQ(Branches::update(*db, rec("02", " "), S("东门店")), SaveResult::EmptyName);
    EXPECT_EQ(dump(), before);

    // Every statement failed once: nothing changes; then the save goes through.
    bool saved = false;
    int failed = 0;
    for (int n = 1; n <= 10 && !saved; ++n) {
        db->failAtStatement(n);
        try {
            saved = Branches::update(*db, rec("02", " 东关店 ", true), S("东门店")) == SaveResult::Saved;
        } catch (const std::exception&) {
            ++failed;
            EXPECT_EQ(dump(), before) << n;
        }
        db->failAtStatement(0);
    }
    ASSERT_TRUE(saved);
    EXPECT_GE(failed, 3);  // the branch row, the staff, the operators
    const auto names = [&](const char* sql) {
        const ResultSet rs = db->select(QString::fromUtf8(sql));
        QString out;
        for (int r = 0; r < rs.rowCount(); ++r) out += rs.at(r, 0).toString() + '=' + rs.at(r, 1).toString() + ' ';
        return out.trimmed();
    };
    EXPECT_EQ(names("select Personnel_id, Chain_Name from PersonnelBasic where Personnel_id like '9%' order by Personnel_id"),
              S("90001=东关店 90002=东关店 90003=总店"));
    EXPECT_EQ(names("select id, Chain_Name from Users order by id"), S("01=总店 02=东关店 03=东关店"));
    EXPECT_EQ(names("select Chain_id, Chain_Name from Chain order by Chain_id"), S("01=总店 02=东关店 07=东门店"));
    // Stopped: out of the list until the stopped ones are shown.
    EXPECT_EQ(ids(false), "01 07");
    EXPECT_EQ(ids(true), "01 02 07");
}

TEST_P(BranchesTest, DeletionGuards)
{
    db->execute("insert into Chain(Chain_id, Chain_Name) values('03', :v0)", {S("西门店")});
    purchase("JH1", {line("P000001", "5", "10")});
    db->execute("update StockChange set Chain_ID = '02'");
    struct Case {
        const char* id;
        RemoveResult expected;
    } refusals[] = {{"01", RemoveResult::HeadOffice}, {"02", RemoveResult::InUse}};
    const QString before = dump();
    for (const Case& c : refusals) {
        EXPECT_EQ(Branches::check(*db, S(c.id)), c.expected) << c.id;
        EXPECT_EQ(Branches::remove(*db, S(c.id)), c.expected) << c.id;
        EXPECT_EQ(dump(), before) << c.id;
    }
    EXPECT_EQ(Branches::removeMessage(RemoveResult::InUse), S("该分店已经在使用不能被删除！"));
    EXPECT_EQ(Branches::remove(*db, "03"), RemoveResult::Removed);
    EXPECT_EQ(committed("select count(*) from Chain"), "2");
}

}  // namespace
