// The report centre: every link runs the command of the main window or hub
// it stands for, with that command's right and recent operation, and an
// open screen comes to the front.

#include "StartupUiSupport.h"

#include "app/ui/HubFrames.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "session/Rights.h"

#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

using namespace Rights;

// Logs in with every right granted, so a test takes away just the one it is about.
class ReportCentreTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        const QStringList all = Rights::allRights();
        // Popedom counts its groups from 1 and the list from 0: all[0] goes to group 1 and all[6]
        // to group 7.
        for (int i = 0; i < 7; ++i) session().Popedom[size_t(i + 1)] = all[i];
        session().UseName = "admin";
    }
    std::unique_ptr<TDM> dm;
};

// What one link must lead to. The group and pos are those of the right checked by the command that
// does the work in the end, which may be another than the one named here.
struct Link {
    const char* caption;
    const char* command;
    int group, pos;
    const char* recent;  // hub key.control:caption, "" for none
};

// The order matters: the first row is checked against the button Label1, the third against Label3,
// and so on. A row put in the middle shifts all that follow it.
const Link kLinks[] = {
    {"采购汇总报表", "menu.P_cghz", Purchase, 18, ""},
    {"供货商商品销售查询", "menu.p_ghsspxs", Purchase, 19, ""},
    {"采购或退货查询", "Purchase.AdvShapeButton3", Purchase, 5, "Purchase.AdvShapeButton3:进退货查询"},
    {"供货商事件跟踪", "menu.p_ghssjgz", Purchase, 20, ""},
    {"商品进价分析", "menu.p_jjfx", Purchase, 21, ""},
    {"商品进货月分析", "menu.p_jhyfx", Purchase, 22, ""},
    {"供货商往来账务", "Purchase.AdvShapeButton4", Purchase, 6, "Purchase.AdvShapeButton4:付款分析"},
    {"销售汇总报表", "menu.s_xshz", Sale, 22, ""},
    {"商品销售跟踪分析", "menu.spxsfx", Sale, 23, ""},
    {"会员销售跟踪分析", "Member.Label9", Member, 10, ""},
    {"客户销售跟踪分析", "menu.s_khxsfx", Sale, 24, ""},
    {"客户销售能力分析", "menu.s_khxfnl", Sale, 25, ""},
    {"客户事件跟踪", "menu.s_khsjgz", Sale, 28, ""},
    {"员工销售能力和提成", "menu.s_ygxsfx", Sale, 27, ""},
    {"滞销商品查询", "menu.s_zxsptj", Sale, 26, ""},
    {"销售日报", "menu.s_xsrb", Sale, 29, ""},
    {"销售月报", "menu.s_xsyb", Sale, 30, ""},
    {"商品销售月分析", "menu.s_xsyfx", Sale, 31, ""},
    {"库存综合查询", "Form1.AdvShapeButton3", Kc, 11, "Form1.AdvShapeButton3:库存状况"},
    {"库存调拨查询", "KC.AdvShapeButton8", Kc, 6, "KC.AdvShapeButton8:调拔查询"},
    {"报损报溢查询", "KC.AdvShapeButton9", Kc, 7, "KC.AdvShapeButton9:报损报溢查询"},
    {"库存报警", "KC.AdvShapeButton10", Kc, 8, "KC.AdvShapeButton10:库存报警"},
    {"库存分布情况", "menu.kc_kcfbqk", Kc, 13, ""},
    {"进销存变动情况", "menu.kc_jxcbdqk", Kc, 14, ""},
    {"营业报表", "Form1.AdvShapeButton4", Other, 6, "Form1.AdvShapeButton4:营业报表"},
    {"串号库存情况", "menu.kc_chkcqk", Kc, 12, ""},
    {"串号变动查询", "menu.chcx", Sale, 34, ""},
    {"经营历程", "menu.jylc", Other, 1, "Form1.jylc:经营历程"},
    {"经营情况表", "Money1.AdvShapeButton4", MoneyFlow, 4, "Money1.AdvShapeButton4:经营情况表"},
    {"员工提成统计", "menu.ygtctj", Sale, 8, ""},
};

TEST_F(ReportCentreTest, EveryLinkRunsItsCommandWithItsRightAndRecentOperation)
{
    TForm1 w(&chooser);
    w.show();
    auto* centre = qobject_cast<TF_ReportBB*>(w.F_ReportBB1);
    ASSERT_TRUE(centre);
    ScreenRegistry& r = screens();
    // Each link's command as the registry holds it, then a stand-in that
    // records what the links run.
    QStringList ran;
    std::vector<Command> kept;
    int n = 0;
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.caption);
        // The number is raised before use, so the first row looks for Label1 and n ends as the
        // number of rows.
        auto* b = centre->findChild<QToolButton*>(QStringLiteral("Label%1").arg(++n));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), QString::fromUtf8(l.caption));
        const Command* c = r.command(QString::fromLatin1(l.command));
        ASSERT_TRUE(c);
        while (!c->forward.isEmpty()) c = r.command(c->forward);
        // By now c is the end of the forward chain, so a link that names a menu command is checked
        // against the right of the command it passes on to.
        EXPECT_EQ(c->group, l.group);
        EXPECT_EQ(c->pos, l.pos);
        // Put together in the form of the table: hub key Purchase, sender AdvShapeButton3 and
        // caption 进退货查询 give "Purchase.AdvShapeButton3:进退货查询". A command without a hub key gives
        // an empty text.
        const QString recent = c->hubKey.isEmpty() ? QString() : c->hubKey + QLatin1Char('.') + c->sender + QLatin1Char(':') + c->recentCaption;
        EXPECT_EQ(recent, QString::fromUtf8(l.recent));
        // Looked up again by the link's own name, because c may have moved along the chain. It is
        // a copy, since the registry's entry is about to be replaced.
        kept.push_back(*r.command(QString::fromLatin1(l.command)));
        Command spy = kept.back();
        // Without screen, forward and right group, the recording action is all that is left of the
        // command to run.
        spy.screen.clear();
        spy.forward.clear();
        spy.group = 0;
        spy.action = [&ran, id = spy.id](const OpenRequest&) { ran << id; };
        r.addCommand(spy);
    }
    // No button may follow the last row, so a link added to the centre without a row here fails
    // the test.
    ASSERT_EQ(centre->findChild<QToolButton*>(QStringLiteral("Label%1").arg(n + 1)), nullptr);
    for (int i = 1; i <= n; ++i) centre->findChild<QToolButton*>(QStringLiteral("Label%1").arg(i))->click();
    for (const Command& c : kept) r.addCommand(c);
    QStringList want;
    for (const Link& l : kLinks) want << QString::fromLatin1(l.command);
    // Comparing whole lists also catches a link that runs twice, or two links that are swapped.
    EXPECT_EQ(ran, want);
}

TEST_F(ReportCentreTest, AnOpenScreenComesToTheFrontAndADeniedRightOpensNothing)
{
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    HubFrame* centre = w.F_ReportBB1;
    // Finds a link by its text, whatever its number; nullptr when no button has that caption.
    auto link = [centre](const char* caption) {
        for (QToolButton* b : centre->findChildren<QToolButton*>())
            if (b->text() == QString::fromUtf8(caption)) return b;
        return static_cast<QToolButton*>(nullptr);
    };
    link("商品销售月分析")->click();
    QWidget* first = screens().FindForm("F_s_xsyfx");
    ASSERT_TRUE(first);
    QTabWidget* pages = screens().pages();
    const int tabs = pages->count();
    // Leaves the screen's tab, so that only the second click can bring it back to the front.
    pages->setCurrentIndex(0);
    link("商品销售月分析")->click();
    EXPECT_EQ(pages->count(), tabs);
    // The same pointer shows that the screen was kept, not closed and made anew.
    EXPECT_EQ(screens().FindForm("F_s_xsyfx"), first);
    EXPECT_EQ(ScreenRegistry::formOfSheet(pages->currentWidget()), first);

    QString rights = session().Popedom[size_t(Member)];
    // Positions count from 1 and characters from 0: 会员销售跟踪分析 has position 10 in the table above,
    // so its right is the character at index 9.
    rights[9] = QLatin1Char('0');
    session().Popedom[size_t(Member)] = rights;
    bool refused = false;
    // Set up before the click, because the refusal is a modal dialog and the click does not return
    // until it is closed.
    whenModal("F_Popedom", [&](QWidget* d) {
        refused = true;
        static_cast<QDialog*>(d)->reject();
    });
    link("会员销售跟踪分析")->click();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(screens().FindForm("F_hygztj"));
    pages->setCurrentIndex(0);
    w.showHub(centre);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("report_centre_links.png")));
}

}  // namespace
