// Expense and income records, deposits, withdrawals and transfers: the
// balance stored after each, edits and deletions with their log lines, the
// refusals (nothing written), every statement of a transfer failed in turn,
// and the cash statement over them. On both engines.

#define QUTOVU_PROC_FIXTURE
#include "ProcFixture.h"
#include "BooksCheck.h"
#include "Engines.h"

#include "db/AccountBalance.h"
#include "money/MoneyRecords.h"

using namespace MoneyRecords;

namespace {

Money m(const char* t) { return Money::parse(QString::fromLatin1(t)); }

// Each test runs once per engine on freshly prepared accounts. The builders below return valid
// input, so a test changes just the field it is about, and TearDown checks the books after every
// one of them.
class MoneyRecordsTest : public ProcOnEngines {
protected:
    // The clock is passed into each posting. That makes the numbers predictable: a deposit saved
    // at this moment is CR20240506150000.
    const QDateTime now{QDate(2024, 5, 6), QTime(15, 0, 0)};

    void SetUp() override
    {
        ProcOnEngines::SetUp();
        // There is no condition, so every account present gets 500. 邮政 is inserted afterwards and
        // therefore keeps its own 50.
        db->execute("update Settlement set S_Money = :v0", {m("500")});
        db->execute("insert into Settlement(Settlement,S_Money,dqje) values('邮政',:v0,0)", {m("50")});
        db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','王五',0)");
        // 赵六 is marked as stopped and must be refused like an employee who does not exist.
        db->execute("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00002','赵六',1)");
        // zt ties an item to one side, 费用 or 收入; an item of the wrong side is not accepted.
        db->execute("insert into Fy_Sr(mc,zt,bz) values('房租','费用','')");
        db->execute("insert into Fy_Sr(mc,zt,bz) values('利息','收入','')");
        // 李四 has ten zeros in U_Money, so none of the money rights is granted to him.
        db->execute("insert into Users(id,U_Name,U_Pass,U_Ht,U_Qt,U_Money,U_Other) values('03','李四','',1,1,'0000000000','0000000')");
    }
    void TearDown() override
    {
        // db may be empty if SetUp did not get that far. The check needs the connection, so it
        // comes before the base teardown.
        if (db) expectBooksWhole(*db, "after the money records");
        ProcOnEngines::TearDown();
    }

    // A complete expense without an id, which saveRecord stores as a new record; a test sets id to
    // turn it into an edit.
    Record expense(const char* amount, const char* account = "现金")
    {
        Record r;
        r.kind = Expense;
        r.item = "房租";
        r.employee = "王五";
        r.account = account;
        r.remark = "五月";
        r.amount = m(amount);
        r.date = QDate(2024, 5, 6);
        r.operatorName = "admin";
        return r;
    }
    // Taken from the expense so that the shared fields stay alike; kind and item must change
    // together, since an expense item would be refused on an income.
    Record income(const char* amount, const char* account = "银行")
    {
        Record r = expense(amount, account);
        r.kind = Income;
        r.item = "利息";
        return r;
    }
    // The amount is always given as positive and the deposit flag decides the sign: a withdrawal
    // of 2000 is stored as -2000.
    Movement movement(bool deposit, const char* amount, const char* account = "现金")
    {
        Movement v;
        v.deposit = deposit;
        v.account = account;
        v.employee = "王五";
        v.amount = m(amount);
        // The time differs from now on purpose: 09:30 ends up in the stored row, while 15:00 goes
        // into the number.
        v.when = QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0));
        v.operatorName = "admin";
        return v;
    }
    // A transfer carries a date without a time; the time of its rows comes from the clock passed
    // to saveTransfer.
    Transfer transfer(const char* amount, const char* from = "现金", const char* to = "邮政")
    {
        Transfer t;
        t.from = from;
        t.to = to;
        t.employee = "王五";
        t.amount = m(amount);
        t.date = QDate(2024, 5, 6);
        t.operatorName = "admin";
        return t;
    }
    // On failure both texts are printed, so the output shows whether the posting was refused or
    // broke on an error.
    static ::testing::AssertionResult ok(const PostResult& r)
    {
        if (r.posted) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << r.refusal.toStdString() << r.error.toStdString();
    }
    // The highest id is the record just saved, so this has to be read before the next save.
    qint64 lastId() { return db->scalar("select max(id) from Fy_Sr_jl").toInt(); }
    Money recordDqje(qint64 id) { return db->scalar("select dqje from Fy_Sr_jl where id = :v0", {id}).toMoney(); }
    QString rows(const QString& tId)
    {
        // Ordering by amount puts the negative leg of a transfer first, which fixes the order in
        // the expected strings. A number without rows gives an empty string.
        const ResultSet rs = db->select("select mc, je, sm, dqje, rq, U_Name from Xj_Yh_jl where T_ID = :v0 order by je", {tId});
        QStringList out;
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.at(i, 0).toString() + "," + rs.at(i, 1).toMoney().toString() + "," + rs.at(i, 2).toString() + ","
                       + rs.at(i, 3).toMoney().toString() + "," + rs.at(i, 4).toString() + "," + rs.at(i, 5).toString();
        return out.join(" ");
    }
    // The newest row is found by rowid, as several log lines can bear the same time.
    QString lastLog() { return db->scalar("select Content from UseLog order by rowid desc limit 1").toString(); }
};

TEST_P(MoneyRecordsTest, RecordsStoreTheBalanceAfterThemAndEditsStoreTheBalanceThen)
{
    ASSERT_TRUE(ok(saveRecord(*db, expense("100"), now)));
    const qint64 first = lastId();
    // The balance after the record is stored with it: 500 - 100 = 400.
    EXPECT_EQ(recordDqje(first), m("400"));
    ASSERT_TRUE(ok(saveRecord(*db, income("100"), now)));
    // The income goes to 银行, so it counts from that account's 500 and leaves the cash balance
    // alone.
    EXPECT_EQ(recordDqje(lastId()), m("600"));
    ASSERT_TRUE(ok(saveRecord(*db, expense("50"), now)));
    const qint64 second = lastId();
    // 400 - 50 = 350, carrying on from the first expense and not from the income between them.
    EXPECT_EQ(recordDqje(second), m("350"));

    // The first edited to 30 by another operator an hour later.
    Record e = expense("30");
    // A set id makes saveRecord an edit of that record.
    e.id = first;
    e.date = QDate(2024, 5, 7);
    e.operatorName = "张三";
    const auto r = saveRecord(*db, e, now.addSecs(3600));
    ASSERT_TRUE(ok(r));
    const ResultSet row = db->select("select rq, zt, U_Name, dqje, je from Fy_Sr_jl where id = :v0", {first});
    // The day comes from the edited record and the time from the clock, here 15:00 plus one hour.
    EXPECT_EQ(row.at(0, 0).toString(), "2024-05-07 16:00:00");
    EXPECT_EQ(row.at(0, 1).toInt(), 0);
    // The operator who first entered the record stays, although 张三 made the edit.
    EXPECT_EQ(row.at(0, 2).toString(), "admin");
    EXPECT_EQ(row.at(0, 3).toMoney(), m("420"));  // 500 - 30 - 50
    EXPECT_EQ(recordDqje(second), m("350"));      // the others stay
    EXPECT_EQ(lastLog(), "修改费用支出");

    // An income edit writes its own text; a deletion changes no other balance.
    Record i = income("100");
    // The income was saved right after the first expense and so has the next id.
    i.id = first + 1;
    ASSERT_TRUE(ok(saveRecord(*db, i, now)));
    EXPECT_EQ(lastLog(), "修改其它收入");
    const auto d = deleteRecord(*db, Expense, second, "admin", now);
    ASSERT_TRUE(ok(d));
    EXPECT_EQ(d.useLog, "删除费用支出:[费用名称房租];[付款金额50元]");
    EXPECT_EQ(lastLog(), d.useLog);
    // Cash really stands at 500 - 30 = 470 after the deletion, but the balance stored with the
    // first record keeps the 420 of its edit.
    EXPECT_EQ(recordDqje(first), m("420"));
    EXPECT_EQ(deleteRecord(*db, Income, first + 1, "admin", now).useLog, "删除其它收入:[收入名称利息];[收款金额100元]");

    // Zero and negative amounts are kept.
    ASSERT_TRUE(ok(saveRecord(*db, expense("0"), now)));
    ASSERT_TRUE(ok(saveRecord(*db, expense("-10"), now)));
    // 470 is left after the deletions, the zero changes nothing, and an expense of -10 raises it
    // to 480.
    EXPECT_EQ(recordDqje(lastId()), m("480"));
}

TEST_P(MoneyRecordsTest, DepositsAndWithdrawals)
{
    // Cash alone is raised to 1000; 银行 stays at 500, which the move further down relies on.
    db->execute("update Settlement set S_Money = :v0 where Settlement = '现金'", {m("1000")});
    const auto r = saveMovement(*db, movement(true, "200"), now);
    ASSERT_TRUE(ok(r));
    EXPECT_EQ(r.number, "CR20240506150000");
    EXPECT_EQ(rows(r.number), "现金,200,现金入款,1200,2024-05-06 09:30:00,admin");

    Movement e = movement(true, "150");
    e.tId = r.number;
    e.operatorName = "张三";
    ASSERT_TRUE(ok(saveMovement(*db, e, now)));
    // The old 200 is taken out before the new amount counts: 1000 + 150 = 1150, not 1350. Number
    // and first operator are kept.
    EXPECT_EQ(rows(r.number), "现金,150,现金入款,1150,2024-05-06 09:30:00,admin");
    // Moved to another account: that account's balance.
    e.account = "银行";
    ASSERT_TRUE(ok(saveMovement(*db, e, now)));
    // 500 + 150 = 650. The text of the row follows the account and becomes 银行入款.
    EXPECT_EQ(rows(r.number), "银行,150,银行入款,650,2024-05-06 09:30:00,admin");

    // Two in one second get two numbers; an overdraft is kept.
    const auto w = saveMovement(*db, movement(false, "2000"), now);
    ASSERT_TRUE(ok(w));
    // The number built from the time is already taken, so the last digit goes up by one.
    EXPECT_EQ(w.number, "CR20240506150001");
    // The deposit has moved to the bank, so cash is back at 1000 and falls to -1000.
    EXPECT_EQ(rows(w.number), "现金,-2000,现金出款,-1000,2024-05-06 09:30:00,admin");

    // The amount is passed with its stored sign, and the log line quotes it that way.
    const auto d = deleteMovement(*db, w.number, "现金", m("-2000"), "admin", now);
    ASSERT_TRUE(ok(d));
    EXPECT_EQ(d.useLog, "删除出入款:[账户名称现金];[金额-2000元]");
    EXPECT_EQ(lastLog(), d.useLog);
    EXPECT_TRUE(rows(w.number).isEmpty());
}

TEST_P(MoneyRecordsTest, TransfersMoveBothLegsUnderOneNumber)
{
    const auto t = saveTransfer(*db, transfer("100"), now);
    ASSERT_TRUE(ok(t));
    EXPECT_EQ(t.number, "ZZ20240506150000");
    // Both legs share one number and each has its own account's balance: 500 - 100 = 400 and 50 +
    // 100 = 150.
    EXPECT_EQ(rows(t.number), "现金,-100,转账出款,400,2024-05-06 15:00:00,admin 邮政,100,转账入款,150,2024-05-06 15:00:00,admin");

    Transfer e = transfer("80", "邮政", "银行");
    e.tId = t.number;
    const auto edited = saveTransfer(*db, e, now.addSecs(60));
    ASSERT_TRUE(ok(edited));
    // In contrast to a deposit, an edited transfer gets a new number from the time of the edit,
    // and nothing remains under the old one.
    EXPECT_EQ(edited.number, "ZZ20240506150100");
    EXPECT_TRUE(rows(t.number).isEmpty());
    // The first version no longer counts: 邮政 goes from 50 to -30, not from 150 to 70, and 银行 from
    // 500 to 580.
    EXPECT_EQ(rows(edited.number), "邮政,-80,转账出款,-30,2024-05-06 15:01:00,admin 银行,80,转账入款,580,2024-05-06 15:01:00,admin");

    // Deleting one leg deletes both.
    ASSERT_TRUE(ok(deleteMovement(*db, edited.number, "银行", m("80"), "admin", now)));
    EXPECT_EQ(db->scalar("select count(*) from Xj_Yh_jl").toInt(), 0);
}

TEST_P(MoneyRecordsTest, RefusalsWriteNothing)
{
    // One record and one deposit must exist, so that the edit and delete cases have a target.
    ASSERT_TRUE(ok(saveRecord(*db, expense("10"), now)));
    const qint64 id = lastId();
    const auto cr = saveMovement(*db, movement(true, "10"), now);
    ASSERT_TRUE(ok(cr));
    struct Case {
        const char* name;
        // The posting is held back as a function and runs in the loop at the end, once the state
        // to compare with has been taken.
        std::function<PostResult()> post;
        const char* refusal;
    };
    // The record is changed here and then copied into the returned function, so later changes to
    // the caller's variable do not reach a case already built.
    const auto withRecord = [&](std::function<void(Record&)> f, Record r) {
        f(r);
        return [this, r] { return saveRecord(*db, r, now); };
    };
    const auto withMove = [&](std::function<void(Movement&)> f) {
        Movement v = movement(true, "10");
        f(v);
        return [this, v] { return saveMovement(*db, v, now); };
    };
    const auto withTransfer = [&](std::function<void(Transfer&)> f) {
        Transfer t = transfer("10");
        f(t);
        return [this, t] { return saveTransfer(*db, t, now); };
    };
    // The generic lambda fits Record, Movement and Transfer alike, since all three have
    // operatorName.
    const auto as = [](const char* op) { return [op](auto& x) { x.operatorName = op; }; };
    // An empty name, an unknown one and a disabled employee lead to the same refusal as a field
    // left blank.
    std::vector<Case> cases{
        {"no item", withRecord([](Record& r) { r.item.clear(); }, expense("1")), "费用名称不能为空，请选择！"},
        {"an income item on an expense", withRecord([](Record& r) { r.item = "利息"; }, expense("1")), "费用名称不能为空，请选择！"},
        {"no employee", withRecord([](Record& r) { r.employee.clear(); }, income("1")), "经办人不能为空，请选择！"},
        {"a disabled employee", withRecord([](Record& r) { r.employee = "赵六"; }, expense("1")), "经办人不能为空，请选择！"},
        {"a missing account", withRecord([](Record& r) { r.account = "不存在"; }, income("1")), "收款方式不能为空，请选择！"},
        {"an edit of a deleted record", withRecord([&](Record& r) { r.id = id + 100; }, expense("1")), "该记录已经不存在！"},
        {"a deposit without account", withMove([](Movement& v) { v.account.clear(); }), "账户名称不能为空，请选择！"},
        {"a deposit with a missing employee", withMove([](Movement& v) { v.employee = "无名"; }), "经办人不能为空，请选择！"},
        {"a transfer without from-account", withTransfer([](Transfer& t) { t.from.clear(); }), "出款账户不能为空，请选择！"},
        {"a transfer without to-account", withTransfer([](Transfer& t) { t.to.clear(); }), "入款账户不能为空，请选择！"},
        {"a transfer to itself", withTransfer([](Transfer& t) { t.to = "现金"; }), "出款账户与入款账户不能相同，请选择！"},
        {"a transfer from a missing account", withTransfer([](Transfer& t) { t.from = "不存在"; }), "出款账户不能为空，请选择！"},
        {"a line without number", [&] { return deleteMovement(*db, "", "现金", m("1"), "admin", now); }, "只能修改出款、入款、转账的记录，其它记录不能修改！"},
        {"an edit of a missing number", withMove([](Movement& v) { v.tId = "CR19990101000000"; }), "该记录已经不存在！"},
    };
    // Every right of the group denied: 1 add expense ... 10 delete deposits.
    const char* denied = "您没有权限操作该功能！";
    cases.push_back({"U_Money 1", withRecord(as("李四"), expense("1")), denied});
    cases.push_back({"U_Money 2", withRecord(as("李四"), income("1")), denied});
    cases.push_back({"U_Money 3 deposit", withMove(as("李四")), denied});
    cases.push_back({"U_Money 3 transfer", withTransfer(as("李四")), denied});
    // With the id of the existing expense this is an edit, which has a right of its own apart from
    // adding.
    Record edit = expense("1");
    edit.id = id;
    cases.push_back({"U_Money 5", withRecord(as("李四"), edit), denied});
    cases.push_back({"U_Money 6", [&] { return deleteRecord(*db, Expense, id, "李四", now); }, denied});
    // The same variable becomes the income edit; the case pushed before holds its own copy and
    // stays an expense.
    edit.kind = Income;
    edit.item = "利息";
    cases.push_back({"U_Money 7", withRecord(as("李四"), edit), denied});
    cases.push_back({"U_Money 8", [&] { return deleteRecord(*db, Income, id, "李四", now); }, denied});
    cases.push_back({"U_Money 9", withMove([&](Movement& v) { v.operatorName = "李四"; v.tId = cr.number; }), denied});
    cases.push_back({"U_Money 10", [&] { return deleteMovement(*db, cr.number, "现金", m("10"), "李四", now); }, denied});

    // One dump serves for all cases, because none of them may change anything. A case that writes
    // makes the later ones fail too, so the first failure is the one to look at.
    const QString before = dump();
    for (const Case& c : cases) {
        const PostResult r = c.post();
        EXPECT_FALSE(r.posted) << c.name;
        // The error text is printed too, as a posting that broke would otherwise show just an
        // empty refusal.
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal)) << c.name << " " << r.error.toStdString();
        EXPECT_EQ(dump(), before) << c.name;
    }
}

TEST_P(MoneyRecordsTest, ATransferFailedAtEachStatementLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(ok(saveTransfer(*db, transfer("10"), now)));
    Transfer e = transfer("30", "邮政", "银行");
    // The number follows from the clock of the save above, so the edit finds that transfer.
    e.tId = "ZZ20240506150000";
    const QString before = dump();
    int failed = 0;
    // The n-th statement is made to fail, n = 1, 2, 3 and so on, until n lies past the last one
    // and the edit goes through; the loop thus adapts to the number of statements.
    for (int n = 1;; ++n) {
        db->failAtStatement(n);
        const auto r = saveTransfer(*db, e, now.addSecs(5));
        // Switched off at once, because dump() runs statements of its own that would otherwise be
        // hit.
        db->failAtStatement(0);
        if (r.posted) break;
        ++failed;
        // A filled error shows that the statement failure caused the stop and not a refusal.
        ASSERT_FALSE(r.error.isEmpty()) << n;
        ASSERT_EQ(dump(), before) << "statement " << n;
        // Ends the loop if the edit never succeeds.
        ASSERT_LT(n, 100);
    }
    // If the edit had posted at the first try, nothing would have been proved; at least five
    // failures must have been seen.
    EXPECT_GE(failed, 5);
}

TEST_P(MoneyRecordsTest, TheCashStatementListsEverySourceWithItsBalance)
{
    ASSERT_TRUE(ok(saveRecord(*db, expense("100"), now)));
    ASSERT_TRUE(ok(saveRecord(*db, income("20", "现金"), now.addSecs(1))));
    ASSERT_TRUE(ok(saveTransfer(*db, transfer("30"), now.addSecs(2))));
    ASSERT_TRUE(ok(saveMovement(*db, movement(true, "5"), now)));
    // Written straight into the table without a posting, so this line has no stored balance and
    // shows 0 in the statement.
    db->execute("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_M_bz,Settlement,U_Name) values('M1','2024-05-06 11:00:00',:v0,'充值','现金','admin')",
                {m("7")});
    // Another day: outside the period.
    ASSERT_TRUE(ok(saveMovement(*db, movement(false, "1000"), now.addDays(-3))));
    // The row's date comes from the movement, not from the clock, so the shifted clock alone would
    // have left it on 05-06. The amount -1000 picks out this one row.
    db->execute("update Xj_Yh_jl set rq = '2024-05-01 08:00:00' where je = :v0", {m("-1000")});

    const QDate day(2024, 5, 6);
    const ResultSet st = cashStatement(*db, day, day, "现金");
    QStringList lines;
    for (int i = 0; i < st.rowCount(); ++i)
        lines << st.at(i, 4).toString() + ":" + st.at(i, 2).toMoney().toString() + "=" + st.at(i, 7).toMoney().toString();
    // Lines are listed by time, but their balances come from the order of saving: the deposit of
    // 09:30 was saved last and shows 500 - 100 + 20 - 30 + 5 = 395, above the expense with 400.
    EXPECT_EQ(lines.join(" "), "期初建账:500=0 现金入款:5=395 会员交费:7=0 费用支出:-100=400 其它收入:20=420 转账出款:-30=390");

    // An empty account name gives one row per account. Cash is 500 + 5 + 7 - 100 + 20 - 30 = 402,
    // without the withdrawal of 05-01.
    const ResultSet sum = cashSummary(*db, day, day, QString());
    QStringList totals;
    for (int i = 0; i < sum.rowCount(); ++i) totals << sum.at(i, 0).toString() + "=" + sum.at(i, 1).toMoney().toString();
    totals.sort();
    // Opening amounts count in full, whatever the period.
    EXPECT_EQ(totals.join(" "), "现金=402 邮政=80 银行=500");
    // From 2000 on the withdrawal counts as well, 402 - 1000 = -598, and the sum must agree with
    // the balance computed by the postings' own function.
    const ResultSet all = cashSummary(*db, QDate(2000, 1, 1), day, "现金");
    ASSERT_EQ(all.rowCount(), 1);
    EXPECT_EQ(all.at(0, 1).toMoney(), AccountBalance::Getdqje(*db, "现金"));
}

// Without this line the TEST_P bodies would not run on any engine.
INSTANTIATE_TEST_SUITE_P(Engines, MoneyRecordsTest, QUTOVU_ENGINES);

}  // namespace
