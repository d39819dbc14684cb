// The promotion screen driven through its controls: the goods list with its
// preview, the price change of one goods and of several, and the
// buy-N-get-gifts dialog, with screenshots.

#include "StartupUiSupport.h"

#include "customers/ui/PromotionScreens.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "session/Rights.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

// Drives the promotion screens against a prepared database. SetUp grants the rights and loads two
// member types and three goods, and each test then opens TF_cxfa on the same connection. The
// dialogs are modal, so a test registers its handler with whenModal before the call that opens the
// dialog. The handler works the controls while that call is still running, and the test body
// checks the grids and tables once it has returned.
class PromotionsUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        // Popedom is filled from index 1, so list entries 0 to 6 land in slots 1 to 7.
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        DbConnection& d = db();
        d.execute("delete from Member_Type");
        // Three values serve both rows because :v1 is used twice: 普通会员 gets rate 1 and 金卡 rate
        // 0.8, each with 10 in M_T_Jf.
        d.execute("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',:v0,:v1,0,0,'无'),('金卡',:v2,:v1,0,0,'无')",
                  {Money(1), Money(10), Money::parse("0.8")});
        struct G {
            const char *id, *name;
            int price;
        };
        // The member price is 0.9 of the retail price, so A001 has 100 and 90. The preview figures
        // in the tests depend on these numbers.
        for (const G& g : {G{"A001", "华为手机壳", 100}, G{"A002", "小米充电器", 50}, G{"A003", "苹果数据线", 30}})
            d.execute("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Type,P_Specifications,P_Brand,P_Unit,P_RetailPrice,P_Member_Price,"
                      "P_StopUse,Kc_SP) values(:v0,:v1,'',:v2,'00000001','通用','个',:v3,:v4,0,0)",
                      {g.id, g.name, "标准", Money(g.price), Money(g.price) * Money::parse("0.9")});
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // The column name is pasted into the SQL because a placeholder can only carry a value, so pass
    // column literals only. The goods id is bound.
    Value setting(const char* goods, const char* col)
    {
        return db().scalar(QStringLiteral("select %1 from Part_Money where P_ID = :v0").arg(QString::fromLatin1(col)), {goods});
    }
    // Owns the connection the screens are built on. Screens are locals of the test body, so they
    // are gone before this member is destroyed.
    std::unique_ptr<TDM> dm;
};

TEST_F(PromotionsUiTest, GoodsListPreviewAndSingleChange)
{
    TF_cxfa screen(db(), 0);
    screen.resize(1150, 640);
    screen.show();
    ASSERT_EQ(screen.DBGridEh2->rowCount(), 3);
    EXPECT_EQ(screen.PageControl1->tabText(1), "买一送一设置");
    // Goods never edited: rate 1, member grade at the lower rate.
    ASSERT_EQ(screen.Preview->rowCount(), 3);
    EXPECT_EQ(screen.Preview->item(0, 0)->text(), "非会员");
    EXPECT_EQ(screen.Preview->item(0, 12)->text(), "100.00");
    EXPECT_EQ(screen.Preview->item(2, 11)->text(), "0.800");
    // 金卡 pays the member price times its rate: 100 x 0.9 x 0.8 = 72.
    EXPECT_EQ(screen.Preview->item(2, 12)->text(), "72.00");
    EXPECT_TRUE(saveScreenshot(&screen, "F_cxfa.png"));

    // One row: the single dialog, filled from it; Sunday and Saturday.
    bool filled = false, keptOpen = false;
    whenModal("F_selectcxsp", [&](QWidget* w) {
        // The cast is unchecked: the name given to whenModal must be the one of this dialog type.
        auto* d = static_cast<TF_selectcxsp*>(w);
        d->resize(d->sizeHint());
        // Read before any control is touched, so it shows what the dialog took from the row.
        filled = d->Label10->text() == "A001" && d->AdvEdit0->text() == "100.00" && d->AdvEdit2->text() == "1.000"
                 && d->DBGridEh3->rowCount() == 2;
        d->CheckBox1->click();
        EXPECT_EQ(d->AdvEdit3->text(), "100.00");  // the special prices start at the retail price
        d->AdvEdit3->setText("80");
        d->period.RadioButton3->click();
        // The two chosen days are the ends of the week array, which rq3 stores as the outer digits
        // of 1000001.
        d->period.Week[0]->setChecked(true);
        d->period.Week[6]->setChecked(true);
        // A rate above 1 must not be stored as typed: dzl is expected to be 1 after the save.
        d->AdvEdit2->setText("1.2");
        EXPECT_TRUE(saveScreenshot(d, "F_selectcxsp.png"));
        // A failed save keeps the dialog and what was typed.
        db().failAtStatement(3);
        d->Button1->click();
        // Lifts the forced failure, otherwise the second click could not save.
        db().failAtStatement(0);
        // Has to be read between the two clicks, since the second one saves.
        keptOpen = d->isVisible() && d->AdvEdit3->text() == "80";
        d->Button1->click();
    });
    screen.DBGridEh2->setCurrent(0);
    screen.priceChange();
    EXPECT_TRUE(filled);
    EXPECT_TRUE(keptOpen);
    // The failure must be the last message, so the successful save adds none after it. The size
    // check gives an empty caption instead of an index of -1.
    EXPECT_EQ(msgs.shown.size() >= 1 ? msgs.shown[msgs.shown.size() - 1].caption : QString(), "保存失败");
    EXPECT_EQ(setting("A001", "rq3").toString(), "1000001");
    EXPECT_EQ(setting("A001", "dzl").toMoney(), Money(1));
    EXPECT_EQ(setting("A001", "tjje").toMoney(), Money(80));
    // Two clicks but one completed save: a row left behind by the failed attempt would raise the
    // count.
    EXPECT_EQ(db().scalar("select count(*) from Part_Money_mx").toInt(), 1);
    // The list shows it, the preview gives the special price.
    EXPECT_EQ(screen.DBGridEh2->currentValue("P_ID").toString(), "A001");
    EXPECT_EQ(screen.Preview->item(0, 12)->text(), "80.00");
}

TEST_F(PromotionsUiTest, BulkChangeOfTheSelection)
{
    TF_cxfa screen(db(), 0);
    screen.show();
    auto* sel = screen.DBGridEh2->view()->selectionModel();
    auto* model = screen.DBGridEh2->view()->model();
    // Two selected rows make priceChange open the bulk dialog instead of the single one. Select
    // without a clear flag lets the second call add to the first.
    sel->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString title;
    whenModal("F_pltj", [&](QWidget* w) {
        auto* d = static_cast<TF_pltj*>(w);
        title = d->findChild<QGroupBox*>("GroupBox1")->title();
        d->CheckBox1->click();
        d->AdvEdit3->setText("0.9");
        d->Button1->click();
    });
    screen.priceChange();
    EXPECT_EQ(title, "批量调价(共选择了2个商品)");
    // The typed 0.9 works as a factor on the retail price: 100 x 0.9 = 90, and 50 x 0.9 = 45 for
    // A002.
    EXPECT_EQ(setting("A001", "tjje").toMoney(), Money(90));
    EXPECT_EQ(setting("A002", "tjje").toMoney(), Money(45));
    // A003 was not selected, so it must get no special price.
    EXPECT_TRUE(setting("A003", "tjje").isNull());
}

TEST_F(PromotionsUiTest, BuyTwoGetGifts)
{
    // The second argument picks the page shown first: 1 is the scheme page, 0 the goods list.
    TF_cxfa screen(db(), 1);
    screen.resize(1100, 600);
    screen.show();
    EXPECT_EQ(screen.PageControl1->currentIndex(), 1);
    whenModal("F_cxfa_set", [&](QWidget* w) {
        auto* d = static_cast<TF_cxfa_set*>(w);
        // Saving with no goods chosen must only bring the message. The dialog stays open and the
        // handler goes on with it.
        d->Button1->click();
        EXPECT_EQ(msgs.last(), "请选择要购买的商品！");
        typeText(d->AdvEditBtn2, "A001");
        d->search(true);  // exactly one: taken at once
        EXPECT_EQ(d->BuyPID, "A001");
        EXPECT_EQ(d->BuyPrice->text(), "100.00元");
        d->AdvEdit1->setText("2");
        for (const char* g : {"A002", "A003"}) {
            typeText(d->AdvEditBtn1, g);
            // The argument tells the searches apart: true fills the goods to buy, false the gift
            // that addGift then takes with its quantity.
            d->search(false);
            d->AdvEdit3->setText(QString::fromLatin1(g) == "A002" ? "1" : "0.5");
            d->addGift();
        }
        EXPECT_EQ(d->DBGridEh1->rowCount(), 2);
        EXPECT_TRUE(saveScreenshot(d, "F_cxfa_set.png"));
        d->Button1->click();
    });
    screen.addScheme();
    ASSERT_EQ(screen.DBGridEh3->rowCount(), 1);
    // The gift quantities are summed over different goods: 1 + 0.5 = 1.5.
    EXPECT_EQ(screen.DBGridEh3->currentValue("zsfs").toString(), "买2送1.5");
    EXPECT_EQ(screen.DBGridEh4->rowCount(), 2);
    EXPECT_EQ(screen.Label6->text(), "买2送1.5");
    EXPECT_TRUE(saveScreenshot(&screen, "F_cxfa_schemes.png"));

    // Disabled, it goes until "显示禁用设置"; deleted with its gifts.
    screen.enableScheme(false);
    EXPECT_EQ(screen.DBGridEh3->rowCount(), 0);
    // Showing disabled schemes brings the row back, which also gives deleteScheme a scheme to work
    // on.
    screen.CheckBox1->click();
    EXPECT_EQ(screen.DBGridEh3->rowCount(), 1);
    // The answer must be queued before the call, because deleteScheme asks for confirmation while
    // it runs.
    msgs.answers = {true};
    screen.deleteScheme();
    // Both gift rows must go with their scheme, not just the scheme's own row.
    EXPECT_EQ(db().scalar("select count(*) from cxfamx").toInt(), 0);
    EXPECT_EQ(screen.DBGridEh3->rowCount(), 0);
}
