// The sheet frame's posting flow, the same for every sheet: refusal,
// questions, manual costs, the posting with the save button disabled, the
// print and the follow-up after the commit, and a number another counter
// took meanwhile.

#include "StartupUiSupport.h"

#include "db/DocumentNumbers.h"
#include "kit/ui/CoreDialogs.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/SheetFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Drives a sheet's posting through runPosting with scripted steps instead of a real document and
// checks how far the flow gets. A test fills a Posting::Preparation or the fixture's result, the
// lambdas from steps() hand these to the frame and note what they saw, and the test then reads the
// counters. Message boxes are answered and recorded through msgs and the cost dialog through
// whenModal, so an answer must be set up before the call that asks for it. The sheet works on the
// connection of the started data module and must be gone before that module.
SheetKind flowKind()
{
    SheetKind k;
    k.formName = QStringLiteral("F_Flow");
    k.caption = QStringLiteral("测试单据");
    k.numbers = DocumentNumbers::Sequence::Sale;
    return k;
}

class FlowSheet : public SheetFrame {
public:
    explicit FlowSheet(DbConnection& db) : SheetFrame(db, flowKind())
    {
        // The date goes in before the number is taken because the number carries it: 6 May 2024
        // leads to CK2024050601-0001.
        setSheetDate(QDate(2024, 5, 6));
        takeNumber();
    }
    using SheetFrame::runPosting;
    int prints = 0, restarts = 0;
    bool printFails = false;

protected:
    bool printPosted() override
    {
        // Counted before the throw, so prints is the number of attempts, failed ones included.
        ++prints;
        if (printFails) throw std::runtime_error("no printer");
        return true;
    }
    // Only counts. The base version does not run, so the sheet stays as it was posted and the next
    // run starts from the same state.
    void startNextSheet() override { ++restarts; }
};

class SheetFrameFlowTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        // The user is set before the sheet is built, since its constructor already takes a number.
        session().UseID = QStringLiteral("01");
        session().UseName = QStringLiteral("admin");
        sheet = std::make_unique<FlowSheet>(dm->ADOConnection1());
        sheet->CheckBox2->setChecked(true);
    }
    void TearDown() override
    {
        // The sheet holds a reference to dm's connection and gives its number back when it closes,
        // so it goes before dm.
        sheet.reset();
        dm.reset();
        StartupFixture::TearDown();
    }
    // Steps whose preparation is `p`; the posting records what it got.
    PostingSteps steps(const Posting::Preparation& p)
    {
        PostingSteps s;
        // The preparation is copied into the lambda, so the steps stay valid after steps()
        // returns. The sheet's number is noted here to show which one the preparation worked with.
        s.prepare = [this, p] {
            prepared = sheet->sheetId();
            return p;
        };
        s.post = [this](const Posting::Answers& a) {
            ++posts;
            got = a;
            buttonWhilePosting = sheet->SpeedButton5->isEnabled();
            return result;
        };
        s.afterCommit = [this] { ++followUps; };
        return s;
    }
    std::unique_ptr<TDM> dm;
    std::unique_ptr<FlowSheet> sheet;
    Posting::PostResult result;
    Posting::Answers got;
    QString prepared;
    int posts = 0, followUps = 0;
    // Starts as true, so a posting that was not reached cannot pass for one that ran with the
    // button disabled.
    bool buttonWhilePosting = true;
};

}  // namespace

TEST_F(SheetFrameFlowTest, ARefusalOrANoStopsBeforeThePosting)
{
    Posting::Preparation refused;
    refused.refuse(QStringLiteral("请选择出货仓库！"), Posting::Focus::Warehouse);
    EXPECT_FALSE(sheet->runPosting(steps(refused)));
    EXPECT_EQ(msgs.last(), "请选择出货仓库！");

    Posting::Preparation asks;
    asks.questions << QStringLiteral("库存不足，是否继续?") << QStringLiteral("低于最低售价，是否继续?");
    // Yes to the stock question, no to the price question. The last message being the second
    // question shows that the first yes led on to it and the no ended the flow.
    msgs.answers = {true, false};
    EXPECT_FALSE(sheet->runPosting(steps(asks)));
    EXPECT_EQ(msgs.last(), "低于最低售价，是否继续?");
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(sheet->prints + sheet->restarts + followUps, 0);
}

TEST_F(SheetFrameFlowTest, CostsAreAskedBeforeThePostingAndACancelSaysSo)
{
    Posting::Preparation p;
    p.costs.push_back({QStringLiteral("P1"), QStringLiteral("配件"), QStringLiteral("个"), QString(), Money(6)});
    whenModal(QStringLiteral("F_Cbj"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(sheet->runPosting(steps(p)));
    EXPECT_EQ(msgs.last(), "用户取消操作！");
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");
    EXPECT_EQ(posts, 0);

    // Set only for the second run, as the cancelled one ended before the post step.
    result.posted = true;
    whenModal(QStringLiteral("F_Cbj"), [](QWidget* w) {
        auto* d = static_cast<TF_Cbj*>(w);
        // The dialog opens with the prepared cost of 6; the 5 typed over it must come back in the
        // answers under P1.
        EXPECT_EQ(d->AdvEdit1->value(), Money(6));
        d->AdvEdit1->setValue(Money(5));
        d->Button1->click();
    });
    EXPECT_TRUE(sheet->runPosting(steps(p)));
    EXPECT_TRUE(got.confirmed);
    EXPECT_EQ(got.costs.value(QStringLiteral("P1")), Money(5));
}

TEST_F(SheetFrameFlowTest, AfterTheCommitThePrintAndTheFollowUpNeverUndoThePosting)
{
    result.posted = true;
    EXPECT_TRUE(sheet->runPosting(steps({})));
    EXPECT_FALSE(buttonWhilePosting);
    EXPECT_TRUE(sheet->SpeedButton5->isEnabled());
    EXPECT_EQ(sheet->prints, 1);
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(sheet->restarts, 1);
    // A failing print is logged; without the tick nothing prints.
    sheet->printFails = true;
    EXPECT_TRUE(sheet->runPosting(steps({})));
    EXPECT_EQ(sheet->restarts, 2);
    sheet->CheckBox2->setChecked(false);
    EXPECT_TRUE(sheet->runPosting(steps({})));
    // One print from the first run and one failed attempt from the second; the third, without the
    // tick, adds none.
    EXPECT_EQ(sheet->prints, 2);

    // A refusal inside the unit of work and a failure are said; the button
    // is back either way.
    result = {};
    result.refusal = QStringLiteral("库存不足");
    EXPECT_FALSE(sheet->runPosting(steps({})));
    EXPECT_EQ(msgs.last(), "库存不足");
    result = {};
    result.error = QStringLiteral("磁盘已满");
    EXPECT_FALSE(sheet->runPosting(steps({})));
    EXPECT_EQ(msgs.last(), "磁盘已满");
    EXPECT_EQ(msgs.shown.back().caption, "保存失败");
    EXPECT_TRUE(sheet->SpeedButton5->isEnabled());
    // Three runs were committed and two were not, so a refusal or an error does not start the next
    // sheet.
    EXPECT_EQ(sheet->restarts, 3);
}

TEST_F(SheetFrameFlowTest, ANumberTakenMeanwhileIsReplacedBeforeThePreparation)
{
    const QString first = sheet->sheetId();
    EXPECT_EQ(first, "CK2024050601-0001");
    EXPECT_TRUE(DocumentNumbers::isReserved(first));
    // The row is written straight into the table, so the number is in use there while this sheet
    // still has it reserved.
    dm->ADOConnection1().execute(QStringLiteral("insert into PJ_CK(id,Date_Time,dj_zt,U_Name) values(:v0,'2024-05-06 08:00:00',1,'admin')"),
                                 {first});
    result.posted = true;
    EXPECT_TRUE(sheet->runPosting(steps({})));
    EXPECT_EQ(prepared, "CK2024050601-0002");
    EXPECT_FALSE(DocumentNumbers::isReserved(first));
    // A date change moves the number with it; closing gives it back.
    sheet->DateTimePicker1->setDate(QDate(2024, 5, 7));
    EXPECT_EQ(sheet->sheetId(), "CK2024050701-0001");
    EXPECT_FALSE(DocumentNumbers::isReserved("CK2024050601-0002"));
    sheet.reset();
    EXPECT_FALSE(DocumentNumbers::isReserved("CK2024050701-0001"));
}
