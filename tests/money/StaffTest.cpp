// Employees, commission settings, money accounts and income and expense
// items: numbering, saves with their refusals, the rename cascades (dumps
// compared with the dump of a set that had the new name from the start, and
// every statement failed once), deletion guards.

#include "ProcTables.h"
#include "ShopHistory.h"
#include "TestHome.h"

#include "db/AccountBalance.h"
#include "db/ProcedureObjects.h"
#include "money/Accounts.h"
#include "money/Commission.h"
#include "money/Items.h"
#include "money/Staff.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Decodes as UTF-8 because the literals here hold Chinese text, which fromLatin1 would turn into
// other characters.
QString S(const char* s) { return QString::fromUtf8(s); }

// Builds a database file inside `home` with the tables and a small amount of master data. The dump
// comparisons need two sets that start out equal, so both must come from here. The connection uses
// a file in the home's folder, so `home` has to outlive the returned pointer.
std::unique_ptr<DbConnection> makeSet(TestHome& home, const char* file)
{
    auto db = std::make_unique<DbConnection>(home.file(QString::fromLatin1(file)));
    ProcTables::create(*db);
    ShopHistory::Size s;
    s.goods = 3;
    s.warehouses = 1;
    s.customers = 1;
    s.suppliers = 1;
    ShopHistory::createMasterData(*db, s);
    return db;
}

// Every row of every table but those named, as text.
QString dump(DbConnection& db, const QStringList& skip = {})
{
    QString out;
    // Sorting by name makes the dumps of two sets line up table by table. SQLite's own tables,
    // such as its autoincrement counters, are left out because they reflect the history of inserts
    // and not the shop's data.
    const ResultSet tables = db.select("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name");
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString name = tables.at(t, 0).toString();
        if (skip.contains(name)) continue;
        out += QStringLiteral("[%1]\n").arg(name);
        // Table names come from the schema itself.
        const ResultSet rows = db.select(QStringLiteral("select * from \"%1\" order by rowid").arg(name));
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The bar after each cell keeps neighbouring values apart: "ab" and "" give "ab||",
            // while "a" and "b" give "a|b|".
            for (int c = 0; c < rows.columnCount(); ++c) out += rows.at(r, c).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

int count(DbConnection& db, const QString& sql, const Params& p = {}) { return int(db.scalar(sql, p).toInt()); }

// Runs `save` with each of its statements failed in turn; after every
// failure the set must be as before. Gives the number of statements.
int failEachStatement(DbConnection& db, const std::function<void()>& save, const QStringList& skip = {})
{
    const QString before = dump(db, skip);
    int n = 1;
    // A save of k statements fails for n = 1 to k and passes at n = k + 1, so the loop stops there
    // and k is returned. That last round is a real save and stays in the set, which lets callers
    // check the result afterwards. A save that is refused by its return value throws nothing and
    // ends the loop as well, giving too low a number.
    for (;; ++n) {
        db.failAtStatement(n);
        bool failed = false;
        try {
            save();
        } catch (const DbError&) {
            failed = true;
        }
        // Switched off before the dump is taken, since the dump runs selects of its own on the
        // same connection and must not hit the planned failure.
        db.failAtStatement(0);
        if (!failed) break;
        EXPECT_EQ(dump(db, skip), before) << "failing statement " << n;
        // The dump reads through the same connection and would see uncommitted changes, but not
        // that a transaction was left open; a leftover one would also spoil the next round.
        EXPECT_FALSE(db.inTransaction());
    }
    return n - 1;
}

// Fills the number, name, section and branch; the other fields keep the record's defaults. The
// branch has to be there because an added employee without one is refused.
Staff::PersonnelRecord person(const char* id, const char* name)
{
    Staff::PersonnelRecord r;
    r.Personnel_id = S(id);
    r.Personnel_Name = S(name);
    r.Personnel_Section = S("销售部");
    r.Chain_Name = S("总店");
    return r;
}

// One row per table that stores an employee's name, with `name` in each
// such column, and a row of someone else; the operator column holds the
// old name in both sets, so that a rename reaching it would show.
void seedStaffRows(DbConnection& db, const QString& name)
{
    QMap<QString, QStringList> byTable;
    // The entries have the form "Table.Column". Grouping them by table puts several name columns
    // of one table into a single row, so a rename has to change them side by side.
    for (const QString& tc : Staff::nameColumns()) byTable[tc.section('.', 0, 0)] << tc.section('.', 1);
    // QMap runs through its keys in sorted order, so two sets seeded with different names still
    // receive their rows in the same sequence.
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        for (const QString& who : {name, S("王五")}) {
            QStringList cols = it.value();
            QStringList marks;
            // The same placeholder is repeated for each name column, so the single bound value
            // fills them all.
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral(":v0");
            // Customers also get a number. The count grows with the first insert, so with one
            // customer present the two rows become C101 and C102, and a second set seeded the same
            // way gets the same numbers.
            if (it.key() == QLatin1String("CustomerBasic")) {
                cols << S("C_id");
                marks << QStringLiteral("'C") + QString::number(count(db, "select count(*) from CustomerBasic") + 100) + QLatin1Char('\'');
            }
            db.execute(QStringLiteral("insert into %1(%2) values(%3)").arg(it.key(), cols.join(','), marks.join(',')), {who});
        }
    }
    db.execute("update StockChange set U_Name = '张三'");
}

}  // namespace

class StaffTest : public ::testing::Test {
protected:
    void SetUp() override { db = makeSet(home, "set.db"); }
    // Declared before `db` because members are destroyed in reverse order: the connection closes
    // first, then the home with the database file goes.
    TestHome home;
    std::unique_ptr<DbConnection> db;
};

TEST_F(StaffTest, NextPersonnelIdFollowsTheHighestNumber)
{
    struct Case {
        QStringList ids;
        const char* expected;
    };
    // The next number is the highest plus one, padded to five digits: 00009 gives 00010, and 00120
    // gives 00121 although 00003 is there too. An empty table starts at 00001. With A01 among the
    // numbers the result is an empty string, not an exception.
    const Case cases[] = {{{}, "00001"}, {{"00009"}, "00010"}, {{"00003", "00120"}, "00121"}, {{"00009", "A01"}, ""}};
    for (const Case& c : cases) {
        db->execute("delete from PersonnelBasic");
        for (const QString& id : c.ids) db->execute("insert into PersonnelBasic(Personnel_id, Personnel_Name) values(:v0, :v0)", {id});
        EXPECT_EQ(Staff::NextPersonnelId(*db), S(c.expected)) << c.ids.join(',').toStdString();
    }
    // A database error is an error, not an empty number.
    db->execute("drop table PersonnelBasic");
    EXPECT_THROW(Staff::NextPersonnelId(*db), DbError);
}

TEST_F(StaffTest, AddStoresTheTrimmedRowWithItsFixedColumns)
{
    // The master data may bring employees of its own; without them the saved row is the single one
    // and can be read as row 0.
    db->execute("delete from PersonnelBasic");
    Staff::PersonnelRecord r = person(" 00001 ", " 张小明 ");
    r.Personnel_BZ = S(" 备注 ");
    ASSERT_EQ(Staff::saveRecord(*db, r, true), Staff::SaveResult::Saved);
    const ResultSet rs = db->select("select * from PersonnelBasic");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, "Personnel_id").toString(), "00001");
    EXPECT_EQ(rs.at(0, "Personnel_Name").toString(), "张小明");
    // person() leaves this field alone, so the save itself derives it: the pinyin initials of the
    // three characters, without the blanks around the typed name.
    EXPECT_EQ(rs.at(0, "Personnel_NameShort").toString(), "ZXM");
    EXPECT_EQ(rs.at(0, "Personnel_Repair").toInt(), 1);
    EXPECT_EQ(rs.at(0, "Personnel_Group").toString(), "");
    EXPECT_EQ(rs.at(0, "Personnel_Tc").toInt(), 0);
    // Number and name are trimmed, but the note is stored with its blanks exactly as typed.
    EXPECT_EQ(rs.at(0, "Personnel_BZ").toString(), " 备注 ");
    EXPECT_EQ(rs.at(0, "Chain_Name").toString(), "总店");
    EXPECT_EQ(Staff::checkRecord(person(" ", "a"), false).message, "员工编号不能为空，请重新输入！");
    // `box` tells the dialog which input the refusal belongs to; a blank name gives 1.
    EXPECT_EQ(Staff::checkRecord(person("1", " "), false).box, 1);
    Staff::PersonnelRecord noBranch = person("1", "a");
    noBranch.Chain_Name.clear();
    // The second argument says whether the employee is being added. The branch is demanded then,
    // while an edit of the same record passes without it, as the next check shows.
    EXPECT_EQ(Staff::checkRecord(noBranch, true).message, "所属分店不能为空，请重新输入！");
    EXPECT_FALSE(Staff::checkRecord(noBranch, false).refused());
}

TEST_F(StaffTest, DuplicateNumberOrNameChangesNothing)
{
    ASSERT_EQ(Staff::saveRecord(*db, person("00071", "赵六"), true), Staff::SaveResult::Saved);
    ASSERT_EQ(Staff::saveRecord(*db, person("00072", "钱七"), true), Staff::SaveResult::Saved);
    // Gives the cascade rows to change under the old name. If the refused rename below had started
    // rewriting before checking for duplicates, the dump would show it.
    seedStaffRows(*db, S("钱七"));
    const QString before = dump(*db);
    EXPECT_EQ(Staff::saveRecord(*db, person("00071", "孙八"), true), Staff::SaveResult::IdExists);
    EXPECT_EQ(Staff::saveRecord(*db, person("00073", " 赵六 "), true), Staff::SaveResult::NameExists);
    // The last argument is the name before the edit. It differs from the new one, so this counts
    // as a rename and the new name must not belong to another employee.
    EXPECT_EQ(Staff::saveRecord(*db, person("00072", "赵六"), false, S("钱七")), Staff::SaveResult::NameExists);
    EXPECT_EQ(Staff::saveRecord(*db, person(" ", "孙八"), true), Staff::SaveResult::Empty);
    EXPECT_EQ(Staff::saveRecord(*db, person("00072", " "), false, S("钱七")), Staff::SaveResult::Empty);
    EXPECT_EQ(dump(*db), before);
    EXPECT_EQ(Staff::saveMessage(Staff::SaveResult::NameExists), "该员工姓名已经存在，请重新输入！");
    EXPECT_EQ(Staff::saveMessage(Staff::SaveResult::IdExists), "该员工编号已经存在，请重新输入！");
    // Existing duplicates stay: an edit that keeps the name is saved.
    db->execute("insert into PersonnelBasic(Personnel_id, Personnel_Name) values('00074', '赵六')");
    EXPECT_EQ(Staff::saveRecord(*db, person("00074", "赵六"), false, S("赵六")), Staff::SaveResult::Saved);
}

TEST_F(StaffTest, RenameRewritesExactlyTheNameColumnsAndFailsAsAWhole)
{
    TestHome otherHome;
    auto expected = makeSet(otherHome, "expected.db");
    // The comparison set gets the new name from the start, with the same number and the same order
    // of steps as the other set, so that rowids agree. The dump also covers the stored initials,
    // so the rename has to derive those again.
    ASSERT_EQ(Staff::saveRecord(*expected, person("00051", "李四"), true), Staff::SaveResult::Saved);
    seedStaffRows(*expected, S("李四"));

    ASSERT_EQ(Staff::saveRecord(*db, person("00051", "张三"), true), Staff::SaveResult::Saved);
    seedStaffRows(*db, S("张三"));
    // The seeding takes its columns from this same list, so a column dropped from it would be
    // missing in both sets and the dumps would still match. The fixed number catches that; a new
    // name column must be added to the list and counted here.
    EXPECT_EQ(Staff::nameColumns().size(), 17);
    // The blanks around the new name check that the cascade writes the trimmed name into the other
    // tables, not the text as typed.
    const Staff::PersonnelRecord renamed = person("00051", " 李四 ");
    const int statements = failEachStatement(*db, [&] { Staff::saveRecord(*db, renamed, false, S("张三")); });
    // Proves that the rounds reached the cascade. A rename refused without an exception would end
    // the loop at once with a small number and leave the rollback untested. The bound is two above
    // the 17 name columns.
    EXPECT_GE(statements, 19);
    // The last round of failEachStatement went through, so the set now holds the finished rename.
    EXPECT_EQ(dump(*db), dump(*expected));
}

TEST_F(StaffTest, EditWithoutANewNameTouchesOnlyTheEmployee)
{
    ASSERT_EQ(Staff::saveRecord(*db, person("00051", "张三"), true), Staff::SaveResult::Saved);
    seedStaffRows(*db, S("张三"));
    const QString others = dump(*db, {S("PersonnelBasic")});
    // After trimming, this equals the old name, so it must not count as a rename even though the
    // typed text differs.
    Staff::PersonnelRecord r = person("00051", "张三 ");
    r.Personnel_Section = S("维修部");
    r.Personnel_Stop = true;
    const int64_t before = db->statementCount();
    ASSERT_EQ(Staff::saveRecord(*db, r, false, S("张三")), Staff::SaveResult::Saved);
    // A cascade from 张三 to 张三 would leave the dump unchanged, so it can be noticed only by the
    // number of statements: at most 4 here, against at least 19 for a rename.
    EXPECT_LE(db->statementCount() - before, 4);
    EXPECT_EQ(dump(*db, {S("PersonnelBasic")}), others);
    EXPECT_EQ(db->scalar("select Personnel_Section from PersonnelBasic where Personnel_id = '00051'").toString(), "维修部");
}

TEST_F(StaffTest, DeleteIsRefusedOnlyForAnEmployeeOnAMovementLine)
{
    ASSERT_EQ(Staff::saveRecord(*db, person("00051", "张三"), true), Staff::SaveResult::Saved);
    ASSERT_EQ(Staff::saveRecord(*db, person("00052", "李四"), true), Staff::SaveResult::Saved);
    db->execute("insert into StockChange(id, Personnel_Name) values('XS1', '张三')");
    // This document header and the commission tier below also name the employee but do not block
    // the deletion; a line in StockChange does.
    db->execute("insert into PJ_CK(id, Personnel_Name) values('XS2', '李四')");
    db->execute("insert into Personnel_Tc(Personnel_id, Personnel_Name) values('00052', '李四')");
    const QString before = dump(*db);
    EXPECT_FALSE(Staff::deleteEmployee(*db, "00051", "张三"));
    EXPECT_EQ(dump(*db), before);
    EXPECT_TRUE(Staff::deleteEmployee(*db, "00052", "李四"));
    EXPECT_EQ(count(*db, "select count(*) from PersonnelBasic where Personnel_id = '00052'"), 0);
    // The deletion removes the employee alone and leaves the commission tier behind.
    EXPECT_EQ(count(*db, "select count(*) from Personnel_Tc where Personnel_id = '00052'"), 1);
}

TEST_F(StaffTest, ListFiltersByTextAndHidesDisabledEmployees)
{
    ASSERT_EQ(Staff::saveRecord(*db, person("00051", "张三"), true), Staff::SaveResult::Saved);
    ASSERT_EQ(Staff::saveRecord(*db, person("00052", "李四"), true), Staff::SaveResult::Saved);
    db->execute("insert into PersonnelBasic(Personnel_id, Personnel_Name) values('', '无编号')");
    // Taken after the row without a number was inserted, so the later comparison with `all` holds
    // whether or not the unfiltered list includes that row.
    const int all = Staff::listEmployees(*db, true, {}).rowCount();
    // The filter text is trimmed and compared without regard to case: " ls " finds 李四 through the
    // stored initials LS.
    EXPECT_EQ(Staff::listEmployees(*db, false, S(" ls ")).rowCount(), 1);
    EXPECT_EQ(Staff::listEmployees(*db, false, S("0005")).rowCount(), 2);
    // The call flips the flag and does not set it, so the same call further down enables the
    // employee again. The list's second argument decides whether disabled employees are included.
    Staff::toggleStop(*db, "00052");
    EXPECT_EQ(Staff::listEmployees(*db, false, S("0005")).rowCount(), 1);
    EXPECT_EQ(Staff::listEmployees(*db, true, S("0005")).rowCount(), 2);
    EXPECT_EQ(Staff::listEmployees(*db, true, {}).rowCount(), all);
    // The text is exactly the name of the row inserted above, so it is the empty number that keeps
    // it out of the list, even with disabled employees included.
    EXPECT_EQ(Staff::listEmployees(*db, true, S("无编号")).rowCount(), 0);
    Staff::toggleStop(*db, "00052");
    EXPECT_EQ(Staff::listEmployees(*db, false, S("0005")).rowCount(), 2);
}

// ---------------------------------------------------------------------------

TEST_F(StaffTest, TiersKeepTheirBoundsValueAndExplanation)
{
    using namespace Commission;
    // The arguments are lower bound, upper bound, value and kind. The explanation is composed from
    // them, with the value followed by a percent sign for TierPercent and by 元 for TierAmount.
    const Tier t = makeTier(Money(0), Money(5000), Money(2), TierPercent);
    EXPECT_EQ(t.Tc_bz, "0.00至5000.00元提成2.00%");
    EXPECT_EQ(makeTier(Money(1), Money(2), Money::parse("50"), TierAmount).Tc_bz, "1.00至2.00元提成50.00元");
    EXPECT_EQ(checkTier(Money::parse("5000.50"), Money::parse("5000.20")), "");
    EXPECT_EQ(checkTier(Money(6000), Money(5000)), "等级上限不能大于等级下限！");

    ASSERT_EQ(Staff::saveRecord(*db, person("00051", "张三"), true), Staff::SaveResult::Saved);
    const Tier second = makeTier(Money(5001), Money(9000), Money(3), TierPercent);
    // The higher tier is handed in first, so the checks below can tell the order entered from an
    // order by amount: `t` must come back as row 1.
    save(*db, "00051", "张三", StaffTcTierPercent, Money(7), {second, t});
    const ResultSet rs = db->select("select * from Personnel_Tc order by rowid");
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.at(1, "Tc_SX").toMoney(), Money(0));
    EXPECT_EQ(rs.at(1, "Tc_XX").toMoney(), Money(5000));
    EXPECT_EQ(rs.at(1, "Tc_JE").toMoney(), Money(2));
    // Tc_zt stores the kind of the tier: 0 for a percentage and 1 for an amount, as the count
    // after the next save shows.
    EXPECT_EQ(rs.at(1, "Tc_zt").toInt(), 0);
    EXPECT_EQ(rs.at(1, "Personnel_Name").toString(), "张三");
    EXPECT_EQ(rs.at(1, "Tc_bz").toString(), "0.00至5000.00元提成2.00%");
    ASSERT_EQ(tiersOf(*db, "00051").size(), 2u);
    EXPECT_EQ(tiersOf(*db, "00051")[0].Tc_SX, Money(5001));  // order entered
    // The 7 passed to save is not stored: in a tier mode the tiers carry the values, and the
    // employee's single value is zero.
    EXPECT_EQ(db->scalar("select Personnel_Tc_Je from PersonnelBasic where Personnel_id = '00051'").toMoney(), Money());

    save(*db, "00051", "张三", StaffTcTierAmount, Money(), {makeTier(Money(0), Money(100), Money(20), TierAmount)});
    EXPECT_EQ(count(*db, "select count(*) from Personnel_Tc where Tc_zt = 1"), 1);
    // One row in total means that a save replaces the employee's tiers; the two percentage tiers
    // from before are gone.
    EXPECT_EQ(count(*db, "select count(*) from Personnel_Tc"), 1);
    // Mode 4 to mode 3: the tiers go, the percentage is stored.
    save(*db, "00051", "张三", StaffTcProfitPercent, Money::parse("2.5"), {t});
    // The tier passed in this call is ignored as well, because the new mode works with a single
    // value.
    EXPECT_EQ(count(*db, "select count(*) from Personnel_Tc"), 0);
    EXPECT_EQ(db->scalar("select Personnel_Tc_Je from PersonnelBasic where Personnel_id = '00051'").toMoney(), Money::parse("2.5"));
    // Here Personnel_Tc is a column of PersonnelBasic that holds the mode, not the table of the
    // same name that holds the tiers.
    EXPECT_EQ(db->scalar("select Personnel_Tc from PersonnelBasic where Personnel_id = '00051'").toInt(), 3);

    // Stores two tiers again so that the change to no commission has rows to remove. With an empty
    // table, a rollback that lost the tiers could not be noticed.
    save(*db, "00051", "张三", StaffTcTierPercent, Money(), {t, second});
    failEachStatement(*db, [&] { save(*db, "00051", "张三", StaffTcNone, Money(), {}); });
}

// ---------------------------------------------------------------------------

namespace {

// Documents of every kind on `account`, and one on the other account; the
// headers come first, so that a balance written again by the rename differs.
void seedAccountRows(DbConnection& db, const QString& account)
{
    int n = 0;
    for (const QString& acc : {account, S("银行")}) {
        // Appended to the document numbers to keep the two accounts' rows apart: XS11 and XS21 for
        // the first account, XS12 and XS22 for the second.
        const QString k = QString::number(++n);
        db.execute("insert into PJ_CK(id, Settlement, SS) values('XS1' || :v0, :v1, :v2)", {k, acc, Money(1000)});
        db.execute("insert into PJ_CK(id, Settlement, SS) values('XS2' || :v0, :v1, :v2)", {k, acc, Money(250)});
        db.execute("insert into PJ_RK(id, Settlement, SF) values('JH1' || :v0, :v1, :v2)", {k, acc, Money(400)});
        // The operator is called 现金 in both sets, whatever the account's name, so a rename that
        // reached U_Name would show in the dump.
        db.execute("insert into StockChange(id, Settlement, U_Name) values('XS1', :v0, '现金')", {acc});
        db.execute("insert into Del_pj(id, Settlement) values('XS9', :v0)", {acc});
        db.execute("insert into Del_StockChange(id, Settlement) values('XS9', :v0)", {acc});
        // The last column tells the direction: 0 is an expense and lowers the balance, 1 is income
        // and raises it.
        db.execute("insert into Fy_Sr_jl(rq, mc, je, Settlement, zt) values('2024-01-01', '房租', :v0, :v1, 0)", {Money(300), acc});
        db.execute("insert into Fy_Sr_jl(rq, mc, je, Settlement, zt) values('2024-01-02', '利息', :v0, :v1, 1)", {Money(12), acc});
        db.execute("insert into GhsFk(Fk_ID, Settlement) values('FK1', :v0)", {acc});
        db.execute("insert into KhFk(Fk_ID, Settlement) values('SK1', :v0)", {acc});
        // In this table the account's name stands in `mc`, which in Fy_Sr_jl holds the item's
        // name. The amount carries its own sign, so -50 lowers the balance.
        db.execute("insert into Xj_Yh_jl(rq, mc, je, sm) values('2024-01-03', :v0, :v1, '存款')", {acc, Money(-50)});
        db.execute("insert into M_Money(M_ID, Settlement, M_M_Money) values('M1', :v0, :v1)", {acc, Money(80)});
    }
}

}  // namespace

TEST_F(StaffTest, AccountRenameRewritesEveryDocumentAndKeepsTheBalance)
{
    TestHome otherHome;
    auto expected = makeSet(otherHome, "expected.db");
    // Renames while there are no documents yet and sets the opening amount in the same call; the
    // documents are then seeded under the new name.
    ASSERT_EQ(Accounts::editAccount(*expected, S("现金"), S("现金柜"), Money(200)), Accounts::SaveResult::Saved);
    seedAccountRows(*expected, S("现金柜"));

    db->execute("update Settlement set S_Money = :v0 where Settlement = '现金'", {Money(200)});
    seedAccountRows(*db, S("现金"));
    const Money balance = AccountBalance::Getdqje(*db, S("现金"));
    // Opening 200, sales 1000 + 250, purchase 400, withdrawal 50, expense 300, income 12 and
    // top-up 80 make 792. The rows seeded without an amount add nothing.
    EXPECT_EQ(balance, Money(200 + 1250 - 400 - 50 - 300 + 12 + 80));
    const Money bank = AccountBalance::Getdqje(*db, S("银行"));
    const QStringList totals{S("Settlement_Total")};
    // The rounds with a failure compare Settlement_Total too; it is left out only when the two
    // sets are compared below. There, the balance from Getdqje and the one from fullBalance must
    // both equal the amount before the rename.
    failEachStatement(*db, [&] { Accounts::editAccount(*db, S("现金"), S(" 现金柜 "), Money(200)); });

    EXPECT_EQ(dump(*db, totals), dump(*expected, totals));
    EXPECT_EQ(AccountBalance::Getdqje(*db, S("现金柜")), balance);
    EXPECT_EQ(ProcedureObjects::fullBalance(*db, S("现金柜")), balance);
    // A document missed by the rename would leave its amount under the old name.
    EXPECT_EQ(AccountBalance::Getdqje(*db, S("现金")), Money());
    EXPECT_EQ(AccountBalance::Getdqje(*db, S("银行")), bank);
    // Matches the ten tables that seedAccountRows fills. A column added to the list needs a row
    // there, or its rename goes untested.
    EXPECT_EQ(Accounts::nameColumns().size(), 10);
}

TEST_F(StaffTest, AccountEditWithoutANewNameChangesOnlyTheOpeningAmount)
{
    seedAccountRows(*db, S("现金"));
    const QString others = dump(*db, {S("Settlement")});
    const Money before = AccountBalance::Getdqje(*db, S("现金"));
    const Money opening = db->scalar("select S_Money from Settlement where Settlement = '现金'").toMoney();
    ASSERT_EQ(Accounts::editAccount(*db, S("现金"), S("现金 "), Money(30)), Accounts::SaveResult::Saved);
    EXPECT_EQ(dump(*db, {S("Settlement")}), others);
    const ResultSet rs = db->select("select S_Money, dqje from Settlement where Settlement = '现金'");
    EXPECT_EQ(rs.at(0, 0).toMoney(), Money(30));
    // The edit writes the opening amount into dqje as well, without the documents; the balance
    // including them comes from Getdqje.
    EXPECT_EQ(rs.at(0, 1).toMoney(), Money(30));
    // The documents are unchanged, so the balance may move only by the difference between the new
    // and the old opening amount.
    EXPECT_EQ(AccountBalance::Getdqje(*db, S("现金")) - before, Money(30) - opening);
}

TEST_F(StaffTest, AccountRefusalsChangeNothing)
{
    // Also gives 现金 a line in StockChange, which is what makes the deletion below refuse.
    seedAccountRows(*db, S("现金"));
    const QString before = dump(*db);
    EXPECT_EQ(Accounts::checkName(S("  ")), "付款方式不能为空！");
    EXPECT_EQ(Accounts::addAccount(*db, S(" 银行 "), Money(5)), Accounts::SaveResult::NameExists);
    EXPECT_EQ(Accounts::editAccount(*db, S("现金"), S("银行"), Money(5)), Accounts::SaveResult::NameExists);
    EXPECT_EQ(Accounts::addAccount(*db, S(" "), Money(5)), Accounts::SaveResult::Empty);
    EXPECT_EQ(Accounts::editAccount(*db, S("现金"), S(""), Money(5)), Accounts::SaveResult::Empty);
    EXPECT_FALSE(Accounts::deleteAccount(*db, S("现金")));
    EXPECT_TRUE(Accounts::usedByMovements(*db, S("现金")));
    EXPECT_EQ(dump(*db), before);

    ASSERT_EQ(Accounts::addAccount(*db, S(" 微信 "), Money(9)), Accounts::SaveResult::Saved);
    const ResultSet rs = db->select("select S_Money, dqje from Settlement where Settlement = '微信'");
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.at(0, 1).toMoney(), Money(9));
    // Named only by other records: deleted, the records keep the name.
    db->execute("insert into PJ_CK(id, Settlement, SS) values('XS5', '微信', :v0)", {Money(1)});
    EXPECT_TRUE(Accounts::deleteAccount(*db, S("微信")));
    EXPECT_EQ(count(*db, "select count(*) from PJ_CK where Settlement = '微信'"), 1);
}

// ---------------------------------------------------------------------------

TEST_F(StaffTest, ItemsOfOneNameInBothKindsKeepTheirOwnRecords)
{
    using namespace Items;
    // The number 0 adds an item; any other value names the item being edited. The name is trimmed,
    // the note is kept as typed.
    ASSERT_EQ(saveItem(*db, expenseKind(), 0, S(" 杂项 "), S(" 备 ")), SaveResult::Saved);
    ASSERT_EQ(saveItem(*db, incomeKind(), 0, S("杂项"), QString()), SaveResult::Saved);
    ASSERT_EQ(saveItem(*db, incomeKind(), 0, S("利息"), QString()), SaveResult::Saved);
    EXPECT_EQ(db->scalar("select bz from Fy_Sr where zt = '费用'").toString(), " 备 ");
    // The two records share the item name and differ in the last column alone. Here the kind is 0
    // or 1, while the item table Fy_Sr stores it as the words 费用 and 收入.
    db->execute("insert into Fy_Sr_jl(rq, mc, je, zt) values('2024-01-01', '杂项', :v0, 0)", {Money(5)});
    db->execute("insert into Fy_Sr_jl(rq, mc, je, zt) values('2024-01-01', '杂项', :v0, 1)", {Money(6)});
    const qint64 expense = db->scalar("select id from Fy_Sr where zt = '费用'").toInt();
    const qint64 income = db->scalar("select id from Fy_Sr where zt = '收入' and mc = '杂项'").toInt();
    const qint64 interest = db->scalar("select id from Fy_Sr where mc = '利息'").toInt();

    const QString before = dump(*db);
    EXPECT_EQ(saveItem(*db, expenseKind(), 0, S("杂项"), QString()), SaveResult::NameExists);
    // Names must be unique within one kind, for edits as well as for new items: 利息 cannot become
    // 杂项 because another income item has that name.
    EXPECT_EQ(saveItem(*db, incomeKind(), interest, S("杂项"), QString()), SaveResult::NameExists);
    EXPECT_EQ(saveItem(*db, expenseKind(), 0, S(" "), QString()), SaveResult::Empty);
    EXPECT_FALSE(deleteItem(*db, expenseKind(), expense, S("杂项")));
    EXPECT_EQ(dump(*db), before);
    EXPECT_EQ(inUseMessage(expenseKind()), "费用已经在使用，不能删除！");
    EXPECT_EQ(saveMessage(SaveResult::NameExists, incomeKind()), "收入名称已经存在，请重新输入！");
    EXPECT_EQ(saveMessage(SaveResult::Empty, expenseKind()), "费用名称不能为空！");

    // The last round completes the rename, which must take the expense record along and leave the
    // income record of the same name alone.
    failEachStatement(*db, [&] { saveItem(*db, expenseKind(), expense, S("办公用品"), S("x")); });
    EXPECT_EQ(count(*db, "select count(*) from Fy_Sr_jl where mc = '办公用品' and zt = 0"), 1);
    EXPECT_EQ(count(*db, "select count(*) from Fy_Sr_jl where mc = '杂项' and zt = 1"), 1);
    // The income item of the old name is now free of expense records only.
    db->execute("delete from Fy_Sr_jl where zt = 1");
    EXPECT_TRUE(deleteItem(*db, incomeKind(), income, S("杂项")));
    // The renamed expense item and 利息 remain.
    EXPECT_EQ(count(*db, "select count(*) from Fy_Sr"), 2);
}
