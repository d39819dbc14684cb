// The business history with its red reversal, the un-posting records and
// the serial history: opened through their commands over a small shop
// posted through the posting services, their keys, prints and screenshots.

#include "StartupUiSupport.h"

#include "ShopHistory.h"
#include "analyses/ui/JournalScreens.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainWindow.h"
#include "core/Messages.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ScreenRegistry.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "sales/SaleCorrections.h"
#include "session/Rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Posts a small shop through the posting functions and then reverses, prints and looks up its
// documents through the journal screens. The fixture's helpers build dated documents, open a
// screen by command and select a grid row; the screens act on that selected row. Prints are caught
// by a preview hook that exports a PDF and keeps its text in printed. Database counts taken beside
// the grids show whether a reversal really happened or left everything in place.
QString u(const char* t) { return QString::fromUtf8(t); }

// Has the pdftotext program write the text to its standard output and returns it. The marker comes
// back after twenty seconds without an end, and also if the program cannot be started, so a failed
// check shows it in its message.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(20000)) return "<pdftotext hung>";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The same day that doc() writes into each document's time; the two must change together or the
// journal's period would miss the documents.
const QDate kDay(2024, 3, 5);

// Keeps the data module, the recorded messages, the last print and the minute counter that dates
// the documents.
class JournalUiTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        dm = start();
        SessionState& s = session();
        const QStringList all = Rights::allRights();
        for (int i = 0; i < 7; ++i) s.Popedom[size_t(i + 1)] = all[i];
        s.UseName = "admin";
        s.UseWareList = {u("仓库1"), u("仓库2")};
        ShopHistory::Size size;
        size.goods = 6;
        size.warehouses = 2;
        size.customers = 2;
        size.suppliers = 1;
        ShopHistory::createMasterData(db(), size);
        // The receipt comes first because the sales and the transfer draw on it: two handsets with
        // their serials and twenty pieces of P000001.
        post("RK1", ShopHistory::postPurchase, {{"P000000", Money(1), Money(900), Money(1), "86001234"},
                                                {"P000000", Money(1), Money(900), Money(1), "86005678"},
                                                {"P000001", Money(20), Money(5), Money(1), ""}},
             "00001", u("供货商1"), Money(100));
        // Comes to 1500 + 2 x 10 = 1520 with 500 paid, which leaves the 1020 owed that the
        // reversed list is checked for.
        post("CK1", ShopHistory::postSale, {{"P000000", Money(1), Money(1500), Money(1), "86001234"}, {"P000001", Money(2), Money(10), Money(1), ""}},
             "00001", u("客户1"), Money(500));
        post("CK2", ShopHistory::postSale, {{"P000001", Money(1), Money(10), Money(1), ""}}, "00002", u("客户2"), Money(10));
        // Moves the second handset to 仓库2. A transfer is listed once for each warehouse, so the
        // four documents make five journal rows.
        ShopHistory::Document d = doc("DB1", {{"P000000", Money(1), Money(900), Money(1), "86005678"}}, "", "", Money());
        ShopHistory::postTransfer(db(), d, u("仓库2"));
        setPeriodToday([] { return QDate(2024, 3, 20); });
        setMessageService(&shown);
        // Runs for each preview and replaces the text of the one before. If the export fails, the
        // old text stays, so a test that prints twice clears printed in between.
        ReportHost::setPreviewHook([this](TF_ReportPreview& p) {
            const QString pdf = home.file("print.pdf");
            if (p.exportPdfTo(pdf)) printed = pdfText(pdf);
        });
        registerMainCommands();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is.
        ReportHost::setPreviewHook({});
        setMessageService(nullptr);
        setPeriodToday(nullptr);
        StartupFixture::TearDown();
    }
    DbConnection& db() { return dm->ADOConnection1(); }
    // Fills a document for 仓库1. Each call takes the next minute, so RK1 is dated 10:01, CK1 10:02,
    // and no two documents of a test share a time.
    ShopHistory::Document doc(const char* id, std::vector<ShopHistory::Line> lines, const char* pid, const QString& pname, Money paid)
    {
        ShopHistory::Document d;
        d.id = QString::fromLatin1(id);
        d.dateTime = QStringLiteral("2024-03-05 10:%1:00").arg(++minute_, 2, 10, QLatin1Char('0'));
        d.warehouse = u("仓库1");
        d.partnerId = QString::fromLatin1(pid);
        d.partnerName = pname;
        d.paid = paid;
        d.lines = std::move(lines);
        return d;
    }
    // Takes the posting function as a parameter, so purchases and sales are built the same way.
    void post(const char* id, void (*how)(DbConnection&, const ShopHistory::Document&), std::vector<ShopHistory::Line> lines, const char* pid,
              const QString& pname, Money paid)
    {
        how(db(), doc(id, std::move(lines), pid, pname, paid));
    }
    // Returns null both when the command does not run and when the form found is of another class,
    // so callers need a single assertion.
    template <class Screen>
    Screen* open(const char* command, const char* form)
    {
        if (!screens().run(QString::fromLatin1(command))) return nullptr;
        return qobject_cast<Screen*>(screens().FindForm(QString::fromLatin1(form)));
    }
    // Moves the grid's current row while it searches and stops on the match, which is how callers
    // select the document for the next key or button. A negative zt accepts any kind. When nothing
    // fits it returns -1 with the last row current.
    static int rowOf(DataGrid* g, const QString& id, int zt = -1)
    {
        for (int r = 0; r < g->rowCount(); ++r) {
            g->setCurrent(r);
            if (g->currentValue("id").toString() == id && (zt < 0 || g->currentValue("zt").toInt() == zt)) return r;
        }
        return -1;
    }

    std::unique_ptr<TDM> dm;
    RecordingMessageService shown;
    QString printed;
    int minute_ = 0;
};

}  // namespace

// Follows one sale from listing through a cancelled, a failed and a completed reversal, then tries
// two documents that must be refused. Each stage builds on the rows left by the one before.
TEST_F(JournalUiTest, TheJournalListsReversesAndPrints)
{
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    auto* j = open<TFzhcx>("menu.jylc", "Fzhcx");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->DBGridEh1->rowCount(), 0);  // nothing until asked
    // Qt matches shortcuts only in the active window, so the window and the grid get the focus
    // before keys are sent.
    QApplication::setActiveWindow(&w);
    j->DBGridEh1->view()->setFocus();
    j->frame()->DateTimePicker1->setDate(kDay);
    j->frame()->DateTimePicker2->setDate(kDay);
    j->frame()->BitBtn1->click();
    ASSERT_EQ(j->DBGridEh1->rowCount(), 5);  // RK1, CK1, CK2 and the transfer's two warehouses
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, "analyses_journal.png"));

    // 查看单据 on the receipt: its print.
    ASSERT_GE(rowOf(j->DBGridEh1, "RK1"), 0);
    QTest::keyClick(j, Qt::Key_F4);
    EXPECT_TRUE(printed.contains("RK1")) << printed.toStdString();

    // Cancelling the confirmation changes nothing and does not query again.
    ASSERT_GE(rowOf(j->DBGridEh1, "CK1"), 0);
    // Changes the data behind the list. A new query would now drop CK2, so five rows after the
    // cancel prove that none was made.
    db().execute("delete from StockChange where id = 'CK2'");
    bool asked = false;
    // Set up before the key press, because the dialog blocks the call that opens it until one of
    // its buttons is clicked.
    whenModal("Fzhcx_hcdj", [&](QWidget* d) {
        asked = true;
        auto* h = static_cast<TFzhcx_hcdj*>(d);
        EXPECT_EQ(h->Label2->text(), "CK1");
        EXPECT_EQ(h->Label6->text(), u("客户1"));
        EXPECT_TRUE(saveScreenshot(d, "analyses_red_reversal_dialog.png"));
        h->Button2->click();
    });
    QTest::keyClick(j, Qt::Key_F5);
    EXPECT_TRUE(asked);
    EXPECT_EQ(j->DBGridEh1->rowCount(), 5);
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = 'CK1'").toInt(), 1);

    // A failure inside the reversal: "保存失败", and the sale stays posted.
    db().execute("create trigger fail_archive before insert on Del_StockChange begin select raise(abort, 'disk I/O error'); end");
    whenModal("Fzhcx_hcdj", [&](QWidget* d) { static_cast<TFzhcx_hcdj*>(d)->Button1->click(); });
    j->SpeedButton14->click();
    // Removed at once, or the confirmed reversal below would fail in the same way.
    db().execute("drop trigger fail_archive");
    ASSERT_FALSE(shown.shown.empty());
    EXPECT_EQ(shown.shown.back().caption, u("保存失败"));
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = 'CK1'").toInt(), 2);

    // Confirmed: the sale leaves the first list for the second.
    ASSERT_GE(rowOf(j->DBGridEh1, "CK1"), 0);
    whenModal("Fzhcx_hcdj", [&](QWidget* d) { static_cast<TFzhcx_hcdj*>(d)->Button1->click(); });
    j->SpeedButton14->click();
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = 'CK1'").toInt(), 0);
    EXPECT_EQ(rowOf(j->DBGridEh1, "CK1"), -1);
    // The five rows less CK1 and CK2 leave RK1 and the two of the transfer, so this time the list
    // was queried again.
    EXPECT_EQ(j->DBGridEh1->rowCount(), 3);  // CK2 was taken out by hand
    ASSERT_EQ(j->DBGridEh2->rowCount(), 1);
    j->RzPageControl1->setCurrentIndex(1);
    EXPECT_FALSE(j->SpeedButton14->isEnabled());
    EXPECT_FALSE(j->ReverseAction2->isEnabled());
    j->DBGridEh2->setCurrent(0);
    QApplication::setActiveWindow(&w);
    j->DBGridEh2->view()->setFocus();
    // 1500 + 20 less the 500 paid: the archived sale keeps its debt.
    EXPECT_EQ(j->DBGridEh2->currentValue("qkje").toMoney(), Money(1020));
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, "analyses_journal_reversed.png"));
    // Drops the receipt's text, so that only a new print can satisfy the check.
    printed.clear();
    QTest::keyClick(j, Qt::Key_F4);
    EXPECT_TRUE(printed.contains("CK1")) << printed.toStdString();
    // Each kind's print, the archive's twin on the second page; none for
    // split and bundle documents.
    const std::pair<int, const char*> prints[] = {{2, "PrintRK"}, {3, "PrintTH"}, {4, "PrintXS"}, {5, "PrintXSTH"}, {6, "PrintWXD"},
                                                  {7, "PrintDBD"}, {8, "PrintDBD"}, {9, "PrintBSD"}, {10, "PrintBYD"}, {11, ""}, {14, ""}};
    for (const auto& [zt, print] : prints) {
        EXPECT_EQ(TFzhcx::printOf(zt, false), print) << zt;
        // A kind without a print must stay empty on the second page too, and not turn into a bare
        // "_HC".
        EXPECT_EQ(TFzhcx::printOf(zt, true), print[0] ? QString::fromLatin1(print) + "_HC" : QString()) << zt;
    }
    // F5 on the second page does nothing.
    const size_t before = shown.shown.size();
    QTest::keyClick(j, Qt::Key_F5);
    QTest::qWait(50);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(shown.shown.size(), before);

    // A front-end document is refused before the dialog.
    j->RzPageControl1->setCurrentIndex(0);
    ShopHistory::Document ls = doc("LS1", {{"P000001", Money(1), Money(10), Money(1), ""}}, "00001", u("客户1"), Money(10));
    ShopHistory::postSale(db(), ls);
    // The sale was posted past the screen, so the list has to be queried again before the row can
    // be selected.
    j->frame()->BitBtn1->click();
    ASSERT_GE(rowOf(j->DBGridEh1, "LS1"), 0);
    // No dialog handler is registered here: the refusal has to come as a message first.
    j->SpeedButton14->click();
    EXPECT_EQ(shown.last(), u("该单据含储值卡或积分付款，不能红冲！"));
    EXPECT_EQ(db().scalar("select count(*) from PJ_CK where id = 'LS1'").toInt(), 1);

    // The transfer's handset was sold at its destination: refused before
    // the dialog.
    ShopHistory::Document sold = doc("CK3", {{"P000000", Money(1), Money(1500), Money(1), "86005678"}}, "00001", u("客户1"), Money(1500));
    // doc() always puts in 仓库1, but the transfer has moved this handset to 仓库2, so the sale must
    // be made from there.
    sold.warehouse = u("仓库2");
    ShopHistory::postSale(db(), sold);
    j->frame()->BitBtn1->click();
    // Both rows of the transfer share the id DB1; asking for kind 8 picks one of them.
    ASSERT_GE(rowOf(j->DBGridEh1, "DB1", 8), 0);
    j->SpeedButton14->click();
    EXPECT_EQ(shown.last(), u("下列串号的库存已经变动，不能红冲：\r86005678\r"));
    // Both halves of the transfer must still be posted after the refusal.
    EXPECT_EQ(db().scalar("select count(*) from StockChange where id = 'DB1'").toInt(), 2);
}

// Reverses a sale without the journal screen, reads the record this leaves, then traces the other
// handset by its serial.
TEST_F(JournalUiTest, UnpostingRecordsAndTheSerialHistory)
{
    TForm1 w(&chooser);
    w.resize(1280, 760);
    w.show();
    // Dated on the pinned day, since the records are queried below with the period the screen
    // opens with.
    ASSERT_TRUE(Sales::reversePosting(db(), "CK1", "admin", QDateTime(QDate(2024, 3, 20), QTime(9, 30))).done);
    auto* f = open<TF_fjzjl>("menu.fjzjl", "F_fjzjl");
    ASSERT_TRUE(f);
    f->frame()->BitBtn1->click();
    ASSERT_EQ(f->DBGridEh1->rowCount(), 1);
    f->DBGridEh1->setCurrent(0);
    EXPECT_EQ(f->DBGridEh1->currentValue("sm").toString(), u("销售单"));
    EXPECT_EQ(f->DBGridEh1->currentValue("dj_bz").toString(), u("反结帐单据:CK1"));
    emit f->DBGridEh1->view()->clicked(f->DBGridEh1->model()->index(0, 0));
    // The two goods lines of CK1, filled in by the click on its record.
    EXPECT_EQ(f->DBGridEh2->rowCount(), 2);
    EXPECT_EQ(f->Label4->text(), f->DBGridEh1->currentValue("id").toString());
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, "analyses_unposting_records.png"));
    // Choosing a kind queries at once.
    f->AdvComboBox1->setCurrentIndex(1);
    // Emitted by hand, as setCurrentIndex alone does not send activated. This kind has no records,
    // so the detail of the earlier row must be emptied as well.
    emit f->AdvComboBox1->activated(1);
    EXPECT_EQ(f->DBGridEh1->rowCount(), 0);
    EXPECT_EQ(f->DBGridEh2->rowCount(), 0);

    auto* c = open<TF_chcx>("menu.chcx", "F_chcx");
    ASSERT_TRUE(c);
    // Spaces alone count as no input: the prompt appears and no query fills the grid.
    c->frame()->AdvEdit1->setText("   ");
    QTest::keyClick(c->frame()->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(shown.last(), u("请输入商品串号！"));
    EXPECT_EQ(c->DBGridEh1->rowCount(), 0);
    // The last four digits are enough to find 86005678, and they do not occur in the other serial,
    // 86001234.
    c->frame()->AdvEdit1->setText("5678");
    QTest::keyClick(c->frame()->AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(c->DBGridEh1->rowCount(), 3);  // bought, transferred out and in
    QTest::qWait(30);
    EXPECT_TRUE(saveScreenshot(&w, "analyses_serial_history.png"));
    ASSERT_GE(rowOf(c->DBGridEh1, "DB1"), 0);
    c->SpeedButton5->click();
    // Nothing was printed earlier in this test, so the text can only come from this button.
    EXPECT_TRUE(printed.contains("DB1")) << printed.toStdString();
}
