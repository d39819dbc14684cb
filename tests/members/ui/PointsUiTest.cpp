// The points screens driven through their controls: the points scheme with
// its category rate, special goods and reset, the points management with a
// deduction, and the member workplace's history and settings tabs with the
// reprinted receipt, with screenshots.

#include "StartupUiSupport.h"

#include "core/IniFile.h"
#include "devices/ReceiptPrinter.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "members/Members.h"
#include "members/TopUp.h"
#include "members/ui/MemberScreens.h"
#include "members/ui/PointsScreens.h"
#include "session/Rights.h"
#include "StoredValueCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// Two members join with 100 points each, and the tests change those points or add top-ups, then
// compare the screens with the database. Dialogs are scripted through whenModal before the call
// that opens them, since that call returns after they close. Dates are taken from today because
// the history pages are searched with their dates left as they open. Printed receipts are compared
// twice, once with fixed times against a stored file and once with the real times against the
// device file.
class PointsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Group n takes entry n - 1, for groups 1 to 7.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        DbConnection& d = db();
        d.execute("delete from Member");
        d.execute("delete from Member_Type");
        d.execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无')", {Money(1), Money(10)});
        d.execute("insert into Settlement(Settlement,S_Money,dqje) select '现金',:v0,0 where not exists(select 1 from Settlement where Settlement='现金')",
                  {Money()});
        for (const char* id : {"00001", "00002"}) {
            Members::MemberInput in;
            in.id = id;
            // The fifth character of the number picks the name, so the numbers here must have at
            // least five.
            in.name = QString::fromUtf8(id[4] == '1' ? "王小明" : "李华");
            in.type = "普通会员";
            // Saved through saveMember, so the starting points get a history row of their own for
            // each member.
            in.points = 100;
            in.joined = QDate::currentDate();
            in.sex = "男";
            // The fee is zero: these members start with points and no stored money, so the
            // balances below come from top-ups alone.
            ASSERT_TRUE(Members::saveMember(d, in, true, Members::editorFee(Money(), "现金"), "admin", "", QDateTime::currentDateTime()).posted);
        }
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // The column is read as a decimal amount and rounded to whole points for the comparison.
    int64_t points(const char* id) { return db().scalar("select M_Integral from Member where M_ID = :v0", {id}).toMoney().roundToUnits(); }
    std::unique_ptr<TDM> dm;
};

// Runs from the general rate through a category and a single article to the reset, which comes
// last because it wipes the points.
TEST_F(PointsUiTest, SchemeRatesSpecialGoodsAndReset)
{
    TF_member_jffa screen(db());
    screen.show();
    PointsSchemePanel* p = screen.Panel;
    EXPECT_TRUE(p->RadioButton2->isChecked());  // the scheme a new set starts with
    EXPECT_FALSE(p->AdvEdit1->isEnabled());
    // click() also runs the handlers, which is what enables the amount fields.
    p->RadioButton1->click();
    EXPECT_TRUE(p->AdvEdit1->isEnabled());
    p->AdvEdit1->setText("10");
    p->AdvEdit2->setText("1");
    p->Button1->click();
    EXPECT_EQ(msgs.last(), "保存完成！");
    // 0 stands for the scheme of the first radio button, saved with an amount of 10.
    EXPECT_EQ(db().scalar("select jf_zt from Member_JF").toInt(), 0);
    EXPECT_EQ(db().scalar("select jf_je from Member_JF").toMoney(), Money(10));
    p->CheckBox3->setChecked(false);
    // The box is off, so the 50 entered here is saved as 0: the tick decides and not the number.
    p->AdvEdit4->setValue(50);
    p->Button5->click();
    EXPECT_EQ(db().scalar("select jfxf from Member_JF").toMoney(), Money());
    EXPECT_TRUE(saveScreenshot(&screen, "F_member_jffa.png"));

    // A category rate of 12.5 is kept as 12, also on its direct children.
    ASSERT_GT(p->TreeList1->topLevelItemCount(), 0);
    QTreeWidgetItem* root = p->TreeList1->topLevelItem(0);
    whenModal("F_splxjf", [](QWidget* w) {
        auto* d = static_cast<TF_splxjf*>(w);
        d->AdvEdit7->setText("12.5");
        // Passes the rate on to the direct children as well.
        d->CheckBox1->setChecked(true);
        d->Button1->click();
    });
    p->categoryRate(root);
    // The tree shows two decimals although a whole number is stored.
    EXPECT_EQ(root->text(1), "12.00");
    EXPECT_EQ(db().scalar("select jf from Part_Class where Child_Num = '00000001'").toInt(), 12);

    // The special goods of the first goods: on with 5 points, then off.
    db().execute("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_RetailPrice,P_StopUse,Kc_SP,P_jf_zt,P_jf)"
                 " values('A001','耳机','EJ','00000001','个',:v0,0,0,:v1,0)",
                 {Money(30), Value(false)});
    whenModal("F_tssp", [](QWidget* w) {
        auto* list = static_cast<TF_tssp*>(w);
        typeText(list->AdvEdit1, "A001");
        list->query();
        EXPECT_EQ(list->DBGridEh1->rowCount(), 1);
        list->DBGridEh1->setCurrent(0);
        // Nested in the list's script and registered before setClick, which opens this second
        // dialog.
        whenModal("F_tssp_set", [](QWidget* s) {
            auto* d = static_cast<TF_tssp_set*>(s);
            EXPECT_FALSE(d->AdvEdit1->isEnabled());
            // Must come before the number is set, as ticking the box is what enables the field.
            d->CheckBox1->click();
            d->AdvEdit1->setValue(5);
            EXPECT_TRUE(saveScreenshot(d, "F_tssp_set.png"));
            d->Button1->click();
        });
        list->setClick();
        // The list has to show the new value without another query.
        EXPECT_EQ(list->DBGridEh1->currentValue("P_jf").toInt(), 5);
        // Closes the list, or the click on Button6 would never return.
        list->reject();
    });
    p->Button6->click();
    EXPECT_EQ(db().scalar("select P_jf from PartBasic where P_ID = 'A001'").toInt(), 5);

    // The reset: only "admin", asked first.
    session().UseName = "李四";
    p->CheckBox5->setChecked(true);
    p->Button3->click();
    EXPECT_EQ(msgs.last(), "该功能只能admin用户操作！");
    session().UseName = "admin";
    msgs.answers = {false};
    p->Button3->click();
    // Answering no leaves the points as they were.
    EXPECT_EQ(points("00001"), 100);
    msgs.answers = {true};
    p->Button3->click();
    EXPECT_EQ(msgs.last(), "清除完成！");
    EXPECT_EQ(points("00001"), 0);
    expectPointsWhole(db(), "reset");
}

// Deducts 30 of 100 points after a refused attempt, then finds the same movement on the history
// page.
TEST_F(PointsUiTest, ManagementDeductionAndHistory)
{
    TF_member_hyjf screen(db(), 0);
    screen.resize(1000, 560);
    screen.show();
    screen.search();
    ASSERT_EQ(screen.DBGridEh1->rowCount(), 2);
    screen.DBGridEh1->setCurrent(0);
    bool refused = false;
    whenModal("F_Integral_Dec", [&](QWidget* w) {
        auto* d = static_cast<TF_Integral_Dec*>(w);
        EXPECT_EQ(d->Label8->text(), "100分");
        // One more than the member has. The dialog must refuse it and stay open, so that the valid
        // 30 can follow.
        d->AdvEdit1->setValue(101);
        d->Button1->click();
        refused = d->isVisible() && msgs.last() == "会员积分小于要减少的积分，请重新输入！";
        d->AdvEdit1->setValue(30);
        // The rest is worked out as the number changes, before saving: 100 - 30.
        EXPECT_EQ(d->AdvEdit3->text(), "70");
        d->AdvEdit2->setCurrentText("兑换礼品");
        EXPECT_TRUE(saveScreenshot(d, "F_Integral_Dec.png"));
        d->Button1->click();
    });
    // true chooses the deduction. The outcome of the refusal is kept in a flag and checked after
    // the call, so a dialog that never opened fails the test too.
    screen.change(true);
    EXPECT_TRUE(refused);
    EXPECT_EQ(points("00001"), 70);
    EXPECT_EQ(screen.DBGridEh1->currentValue("M_ID").toString(), "00001");
    EXPECT_TRUE(saveScreenshot(&screen, "F_member_hyjf.png"));

    screen.PageControl1->setCurrentIndex(1);
    screen.History->search();
    EXPECT_EQ(screen.History->Grid->rowCount(), 3);  // two joinings and the deduction
    // 100 + 100 - 30, the deduction counting as negative.
    EXPECT_EQ(screen.History->Grid->footerText(3), "170.00");
    EXPECT_TRUE(saveScreenshot(&screen, "F_member_hyjf_history.png"));
    expectPointsWhole(db(), "deduction");
}

// Posts two top-ups directly, without the dialog, and reprints the older one from the member list.
TEST_F(PointsUiTest, MemberTabsTopUpHistoryAndReprint)
{
    TopUp::Payment pay;
    pay.memberId = "00001";
    pay.received = Money(100);
    pay.bonus = Money(20);
    pay.settlement = "现金";
    pay.note = "充值";
    pay.operatorName = "admin";
    // Today's date with a fixed time, so both rows fall in the period the page opens with and keep
    // their order.
    const QDateTime at(QDate::currentDate(), QTime(9, 30, 0));
    ASSERT_TRUE(TopUp::postTopUp(db(), pay, at).posted);
    pay.received = Money(50);
    // The same object is posted twice, so the first bonus of 20 has to be cleared.
    pay.bonus = Money();
    ASSERT_TRUE(TopUp::postTopUp(db(), pay, at.addSecs(60)).posted);

    TF_Member list(db());
    list.resize(1100, 600);
    list.show();
    QStringList tabs;
    for (int i = 0; i < list.PageControl1->count(); ++i) tabs << list.PageControl1->tabText(i);
    // The page numbers used below rely on this order.
    EXPECT_EQ(tabs, QStringList({"会员信息", "会员交费记录", "会员积分记录", "会员类型及储值优惠", "会员积分方案", "会员IC卡设置"}));
    list.TopUpHistory->search();
    ASSERT_EQ(list.TopUpHistory->Grid->rowCount(), 2);
    // 100 + 20 for the first top-up and 50 for the second.
    EXPECT_EQ(list.TopUpHistory->Grid->footerText(5), "170.00");  // zje
    // A filter of blanks acts like an empty one and still finds both rows.
    list.TopUpHistory->AdvEdit1->setText("   ");
    list.TopUpHistory->search();
    EXPECT_EQ(list.TopUpHistory->Grid->rowCount(), 2);
    list.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(saveScreenshot(&list, "F_Member_topups.png"));
    list.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(list.TypeGrid->rowCount(), 1);
    EXPECT_TRUE(saveScreenshot(&list, "F_Member_types.png"));
    list.PageControl1->setCurrentIndex(4);
    EXPECT_TRUE(saveScreenshot(&list, "F_Member_scheme.png"));

    // The receipt of the first top-up shows today's balance.
    QDir().mkpath(home.file("dev"));
    ReceiptPrinter::setDeviceFolders({home.file("dev")});
    const QString device = home.file("dev/lp0");
    { QFile f(device); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    IniFile ini = IniFile::sysSetup();
    ReceiptSettings rs = ReceiptSettings::read(ini);
    // The device is a plain file, and the settings are saved before the reprint so that it goes
    // there.
    rs.Print_Name = device;
    rs.bt1 = "通达手机";
    rs.write(ini);
    ini.save();
    // The first row is the older top-up, 100 with a bonus of 20.
    list.TopUpHistory->Grid->setCurrent(0);
    // The moment of printing cannot be fixed from here, so it is enclosed between two readings of
    // the clock.
    const QDateTime before = QDateTime::currentDateTime();
    list.reprintClick();
    const QDateTime after = QDateTime::currentDateTime();
    QFile printed(device);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray bytes = printed.readAll();
    const TPrint_Hycz expected = TopUp::reprintOf(db(), "00001", "2024-05-06 09:30:00", Money(100), Money(20), "admin", "现金", "充值");
    // The balance after both top-ups, 120 + 50, and not the 120 that stood after the first.
    EXPECT_EQ(expected.Balance, Money(170));
    const QByteArray golden = ReceiptPrinter::receiptBytes(ReceiptSettings::read(IniFile::sysSetup()), expected, "2024-05-06 10:00:05");
    const QString goldenPath = QStringLiteral(QUTOVU_MEMBERS_GOLDEN "/reprint.bin");
    // With the variable set, the stored file is replaced and then compared with itself, so check
    // the new bytes by hand.
    if (qEnvironmentVariableIsSet("QUTOVU_WRITE_GOLDEN")) {
        QFile g(goldenPath);
        if (g.open(QIODevice::WriteOnly)) g.write(golden);
    }
    QFile g(goldenPath);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), golden);
    // What was printed is the same receipt, at the row's time and the time it printed.
    TPrint_Hycz row = expected;
    row.DateTime = at.toString("yyyy-MM-dd hh:mm:ss");
    bool same = false;
    // Builds the receipt for each second from one before to one after the print and stops at the
    // first match. For a print that starts and ends within one second that is at most three tries.
    // All bytes must match, times included.
    for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1) && !same; t = t.addSecs(1))
        same = bytes == ReceiptPrinter::receiptBytes(ReceiptSettings::read(IniFile::sysSetup()), row, t.toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(same);
}
