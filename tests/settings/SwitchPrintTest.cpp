// After a switch to another account set the settings of this folder come
// from that set: the next print's company block and logo, and the system
// parameters.

#include "StartupFixture.h"

#include "session/AccountSets.h"
#include "session/Login.h"
#include "settings/Company.h"
#include "reports/ReportData.h"
#include "reports/ReportRoutines.h"

namespace {

// Builds two account sets that differ in company name, telephone, logo and system parameters, then
// checks what a print picks up before and after the switch. LoadReport takes no connection, so
// what it fills in has to come from the state the program holds for the current set. The order
// matters: the Branch rows are written before the switch, and the first print is checked first to
// show that the later values are really new.
QString S(const char* s) { return QString::fromUtf8(s); }

class SwitchPrintTest : public StartupFixture {
protected:
    void TearDown() override
    {
        // The data module goes before the base fixture's teardown, so it is not left to the
        // member's destructor, which runs only later.
        dm.reset();
        StartupFixture::TearDown();
    }
    std::unique_ptr<TDM> dm;
};

TEST_F(SwitchPrintTest, TheNextPrintCarriesTheChosenSetsCompany)
{
    dm = start();
    NewAccountSetParams p;
    p.DB_Name = S("分店");
    p.S_Name = "Branch";
    AccountSets::create(dm->ADObasicDB(), p);
    {
        // The block ends this second connection before the switch has to open the same database.
        DbConnection b(home.file("SQLData/Branch.db"), DbConnection::Mode::OpenExisting);
        b.execute("update Company set C_Name = :v0, C_Tel = '0551-9', C_Image = null", {S("乙公司")});
        b.execute("update Sys_Setup set Fkc = 1, SPid = 0");
    }
    // Set A has a logo of its own, saved through the company dialog's core.
    Company::Record a = Company::load(dm->ADOConnection1());
    a.C_Name = S("甲公司");
    a.C_Image = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");
    Company::save(dm->ADOConnection1(), a);
    ReportData before;
    ReportRoutines::LoadReport(before);
    ASSERT_EQ(*before.variable(S("单位名称")), S("甲公司"));
    ASSERT_FALSE(before.picture("Picture1")->encoded.isEmpty());

    chooser.pick = [](const std::vector<AccountSetRow>& rows) {
        // The pick is the row's index in the offered list, not an id; -1 means no row is called
        // Branch.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].S_Name == "Branch") return int(i);
        return -1;
    };
    const auto login = [](TDM& d) {
        for (const auto& op : Login::loadOperators(d.ADOConnection1()))
            if (op.name == "admin") return Login::login(d, op, QString(), true).ok;
        return false;
    };
    ASSERT_EQ(dm->SwitchAccountSet(chooser, login), TDM::SwitchOutcome::Switched);

    ReportData after;
    ReportRoutines::LoadReport(after);
    EXPECT_EQ(*after.variable(S("单位名称")), S("乙公司"));
    EXPECT_EQ(*after.variable(S("单位联系电话")), S("0551-9"));
    // Branch stores a null image, so a logo left over from the first set would show up here.
    EXPECT_TRUE(after.picture("Picture1")->encoded.isEmpty());
    EXPECT_TRUE(session().CompanyLogo.isNull());
    EXPECT_TRUE(session().SysParameter.Fkc);
    EXPECT_EQ(session().SysParameter.SPid, 0);
}

}  // namespace
