#include "../ReportFixture.h"
#include "StartupUiSupport.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "devices/ReceiptPrinter.h"
#include "reports/ReportStore.h"
#include "reports/ui/PrintSetup.h"
#include "reports/ui/ReportDesigner.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QListWidget>
#include <QDoubleSpinBox>
#include <QCheckBox>
#include <QSpinBox>
#include <QtTest>

using ReportRoutines::Routine;

namespace {

// The text layer of a PDF as pdftotext reads it, laid out as printed or
// (raw) in drawing order.
QString pdfText(const QString& pdf, bool raw = false)
{
    QProcess p;
    p.start("pdftotext", {raw ? "-raw" : "-layout", pdf, "-"});
    if (!p.waitForFinished(20000)) return "<pdftotext hung>";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One field of pdfinfo ("Title", "Creator").
QString pdfInfo(const QString& pdf, const QString& field)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    if (!p.waitForFinished(20000)) return "<pdfinfo hung>";
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    return {};
}


// Fixture data of the sheets that come later: the exchange, both orders and
// the loan sheet.
ReportJob sheetJob(const QString& kind)
{
    ReportJob j;
    j.kind = kind;
    j.data.setVariable("单号", kind.toUpper() + "0001");
    j.data.setVariable("日期", "2024-03-09");
    j.data.setVariable("客户", "老周");
    j.data.setVariable("供货商", "华强通讯");
    ResultSet rs({Column{"P_ID", "TEXT"}, Column{"P_id", "TEXT"}, Column{"P_Name", "TEXT"}, Column{"p_name", "TEXT"},
                  Column{"dj", "MONEY"}, Column{"sl", "MONEY"}, Column{"zje", "MONEY"}});
    rs.addRow({QString("P001"), QString("P001"), QString("诺基亚N95"), QString("诺基亚N95"), Money(100), Money(2), Money(200)});
    j.data.bind("RMDBDataSet1", rs);
    j.data.bind("RMDBDataSet2", rs);
    ReportRoutines::LoadReport(j.data);
    return j;
}

}  // namespace

class ReportUiTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        AppPaths::reset();
        setMessageService(&msgs);
        ReportStore::installDefaults();
    }
    void TearDown() override
    {
        ReportHost::setPreviewHook({});
        setMessageService(nullptr);
        AppPaths::reset();
        ReportFixture::TearDown();
    }
    RecordingMessageService msgs;
};

// Each of the fifteen kinds prints to PDF from fixture data.
TEST_F(ReportUiTest, FifteenKindsToPdf)
{
    const std::map<QString, std::pair<Routine, QString>> routines = {
        {"rkd", {Routine::RK, "RK0001"}},  {"thd", {Routine::TH, "CT0001"}},    {"xsd", {Routine::XS, "CK0001"}},
        {"xsthd", {Routine::XSTH, "XT0001"}}, {"dbd", {Routine::DBD, "DB0001"}}, {"bsd", {Routine::BSD, "BS0001"}},
        {"byd", {Routine::BYD, "BY0001"}}, {"wxd", {Routine::WXD, "WX0001"}},   {"gjd", {Routine::GJD, "GJ0001"}},
        {"skd", {Routine::SKD, "SK0001"}}, {"fkd", {Routine::FKD, "FK0001"}},
    };
    ReportHost host;
    for (const QString& kind : ReportKinds::all()) {
        QString number;
        if (auto it = routines.find(kind); it != routines.end()) {
            host.load(ReportRoutines::gather(it->second.first, *db, it->second.second));
            number = it->second.second;
        } else {
            host.load(sheetJob(kind));
            number = kind.toUpper() + "0001";
        }
        const QString pdf = home.file(kind + ".pdf");
        ASSERT_TRUE(host.exportPdf(pdf)) << kind.toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains("单号")) << kind.toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains(number)) << kind.toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains(ReportKinds::caption(kind))) << kind.toStdString();
        // No radical stands for the ideograph that shares its glyph.
        static const QRegularExpression radicals(QStringLiteral("[\\x{2E80}-\\x{2FDF}\\x{31C0}-\\x{31EF}]"));
        EXPECT_FALSE(text.contains(radicals)) << kind.toStdString() << text.toStdString();
        EXPECT_EQ(pdfInfo(pdf, "Title"), ReportKinds::caption(kind) + ' ' + number) << kind.toStdString();
    }
    // The company logo goes into Picture1.
    session().CompanyLogo.width = 4;
    session().CompanyLogo.height = 4;
    session().CompanyLogo.rgb = QByteArray(48, char(0x80));
    host.load(ReportRoutines::gather(Routine::RK, *db, "RK0001"));
    ASSERT_EQ(host.prepare().pictures.size(), 1u);
    ASSERT_TRUE(host.exportPdf(home.file("logo.pdf")));
    QProcess images;
    images.start("pdfimages", {"-list", home.file("logo.pdf")});
    ASSERT_TRUE(images.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(), 3);  // header, rule, image
    // A few values as they print.
    host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001"));
    ASSERT_TRUE(host.exportPdf(home.file("sale.pdf")));
    const QString sale = pdfText(home.file("sale.pdf"));
    EXPECT_TRUE(sale.contains("a'[单号]"));
    EXPECT_TRUE(sale.contains("180.00"));
    EXPECT_TRUE(sale.contains("通达手机店"));
    EXPECT_TRUE(sale.contains("第1页 共1页"));
    // Searching finds the characters drawn, not the radicals that share
    // their glyphs (⾦ for 金, ⼾ for 户, ⽇ for 日, ⼈ for 人, ⻚ for 页).
    for (const char* word : {"金额", "客户", "日期", "联系人", "第1页"})
        EXPECT_TRUE(sale.contains(QString::fromUtf8(word))) << word << "\n" << sale.toStdString();
    EXPECT_EQ(pdfInfo(home.file("sale.pdf"), "Title"), "销售单 CK0001");
    EXPECT_EQ(pdfInfo(home.file("sale.pdf"), "Creator"), "QuTovu");
}

TEST_F(ReportUiTest, BrokenTemplatePrintsItsDefaultAndLogsOneLine)
{
    {
        QFile f(ReportStore::templatePath("xsd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"QuTovu report\", \"version\": 1, \"bands\": [");
    }
    ReportHost host;
    host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001"));
    ASSERT_TRUE(host.exportPdf(home.file("x.pdf")));
    const QString text = pdfText(home.file("x.pdf"));
    EXPECT_TRUE(text.contains("销售单"));
    EXPECT_TRUE(text.contains("CK0001")) << text.toStdString();
    QFile log(home.file("DebugLog/report.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 1);
    // The next print does not reuse the last template: a return still
    // prints as a return.
    host.load(ReportRoutines::gather(Routine::XSTH, *db, "XT0001"));
    EXPECT_EQ(host.kind(), "xsthd");
    EXPECT_TRUE(host.prepare().pageText(0).contains("销售退货单"));
}

// Prepared pages: lines flow onto further pages, each with the page header's
// and column header's texts; page numbers and sums come out once.
TEST_F(ReportUiTest, PreparedPagesFlow)
{
    ReportTemplate t = ReportStore::defaultTemplate("xsd");
    ReportData d;
    d.setVariable("单号", "CK0100");
    ResultSet rs({Column{"P_Name", "TEXT"}, Column{"zje", "MONEY"}});
    for (int i = 0; i < 100; ++i) rs.addRow({QString("商品%1").arg(i), Money(1)});
    d.bind("RMDBDataSet1", rs);
    const PreparedReport r = ReportLayout::prepare(t, d);
    ASSERT_GE(r.pageCount(), 3);
    for (int p = 0; p < r.pageCount(); ++p) {
        EXPECT_TRUE(r.pageText(p).contains("商品名称")) << p;
        EXPECT_TRUE(r.pageText(p).contains(QString("第%1页 共%2页").arg(p + 1).arg(r.pageCount())));
        for (const PreparedItem& it : r.pages[size_t(p)].items)
            EXPECT_LE(it.rect.bottom(), t.page.height - t.page.bottom + 1e-6);
    }
    EXPECT_EQ(r.pageText(0).count("CK0100"), 1);
    EXPECT_FALSE(r.pageText(1).contains("CK0100"));
    EXPECT_TRUE(r.pageText(r.pageCount() - 1).contains("100.00"));
    EXPECT_EQ(r.find("商品99"), r.pageCount() - 1);
    // A printer's page range: pages 2 and 3 only (printed to a PDF file).
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(home.file("range.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        ReportLayout::paint(printer, r, 2, 3);
    }
    EXPECT_EQ(pdfInfo(home.file("range.pdf"), "Title"), "销售单 CK0100");
    const QString range = pdfText(home.file("range.pdf"));
    EXPECT_EQ(range.count('\f'), 2);
    EXPECT_TRUE(range.contains(QString("第2页 共%1页").arg(r.pageCount())));
    EXPECT_FALSE(range.contains(QString("第1页")));
    // No rows: the column header once, no lines.
    ReportData empty;
    const PreparedReport e = ReportLayout::prepare(t, empty);
    EXPECT_EQ(e.pageCount(), 1);
    EXPECT_EQ(e.pageText(0).count("商品名称"), 1);
}

// The preview: pages, zoom, find, page setup, PDF export; Esc closes.
TEST_F(ReportUiTest, Preview)
{
    ReportHost host;
    bool shown = false;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        shown = true;
        EXPECT_EQ(p.prepared().pageCount(), 1);
        EXPECT_TRUE(p.prepared().pageText(0).contains("￥88.00"));
        p.setZoom(75);
        EXPECT_FALSE(p.btnNext->isEnabled());
        EXPECT_TRUE(p.findNext("老李"));
        EXPECT_FALSE(p.findNext("不存在的字"));
        QTest::qWait(50);
        EXPECT_TRUE(p.grab().save(screenshotDir() + "/report-preview.png"));
        ReportPageSetup small;
        small.width = 120;
        small.height = 45;
        small.left = small.right = small.top = small.bottom = 5;
        p.applyPageSetup(small);
        EXPECT_GT(p.prepared().pageCount(), 1);
        p.btnLast->click();
        EXPECT_EQ(p.currentPage(), p.prepared().pageCount() - 1);
        p.btnFirst->click();
        EXPECT_EQ(p.currentPage(), 0);
        EXPECT_TRUE(p.exportPdfTo(home.file("preview.pdf")));
        EXPECT_TRUE(pdfText(home.file("preview.pdf")).contains("SK0001"));
        QTest::keyClick(&p, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    showDocument(host, Routine::SKD, *db, "SK0001");
    EXPECT_TRUE(shown);
    // The preview runs modally without the hook; its close button ends it.
    ReportHost::setPreviewHook({});
    whenModal("F_ReportPreview", [](QWidget* w) { static_cast<TF_ReportPreview*>(w)->btnClose->click(); });
    host.ShowReport();
}

// Moving "单号" of the sale in the designer and saving moves it in the next
// print, without a restart.
TEST_F(ReportUiTest, DesignerMoveShowsInTheNextPrint)
{
    ReportHost host;
    host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001"));
    auto numberRect = [&] {
        const PreparedReport r = host.prepare();
        for (const PreparedItem& it : r.pages[0].items)
            if (it.text.contains("CK0001")) return it.rect;
        return QRectF();
    };
    const QRectF before = numberRect();
    ASSERT_FALSE(before.isNull());

    whenModal("F_ReportDesigner", [&](QWidget* w) {
        auto* d = static_cast<TF_ReportDesigner*>(w);
        ASSERT_TRUE(d->selectObject("[单号]"));
        const QString name = d->Canvas->selected()->name;
        const QRect r = d->Canvas->objectRect(name);
        const double k = d->Canvas->pxPerMm();
        QTest::mousePress(d->Canvas, Qt::LeftButton, {}, r.center());
        QMouseEvent move(QEvent::MouseMove, QPointF(r.center() + QPoint(int(20 * k), int(3 * k))),
                         d->Canvas->mapToGlobal(QPointF(r.center() + QPoint(int(20 * k), int(3 * k)))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->Canvas, &move);
        QTest::mouseRelease(d->Canvas, Qt::LeftButton, {}, r.center() + QPoint(int(20 * k), int(3 * k)));
        EXPECT_TRUE(d->modified());
        QTest::qWait(30);
        EXPECT_TRUE(d->grab().save(screenshotDir() + "/report-designer-xsd.png"));
        ASSERT_TRUE(d->save());
        d->reject();
    });
    TF_Report dlg(host);
    dlg.show();
    dlg.button("销售单")->click();

    host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001"));
    const QRectF after = numberRect();
    EXPECT_NEAR(after.x() - before.x(), 20, 1.01);
    EXPECT_NEAR(after.y() - before.y(), 3, 1.01);
}

TEST_F(ReportUiTest, DesignerEditsObjectsBandsAndPage)
{
    TF_ReportDesigner d("wxd", ReportStore::templatePath("wxd"));
    d.show();
    const size_t before = d.reportTemplate().band(ReportBand::Type::Summary)->objects.size();
    ASSERT_TRUE(d.selectObject("[备注]"));
    d.insertToken("[操作员]");
    EXPECT_TRUE(d.Canvas->selected()->text.endsWith("[操作员]"));
    for (auto k : {ReportObject::Kind::Text, ReportObject::Kind::Picture, ReportObject::Kind::Line, ReportObject::Kind::Rect})
        d.addObject(k);
    EXPECT_EQ(d.reportTemplate().band(ReportBand::Type::Summary)->objects.size(), before + 4);
    d.deleteSelected();
    EXPECT_EQ(d.reportTemplate().band(ReportBand::Type::Summary)->objects.size(), before + 3);
    d.edBandHeight->setValue(80);
    EXPECT_EQ(d.reportTemplate().band(ReportBand::Type::Summary)->height, 80);
    EXPECT_TRUE(d.VarList->findItems("[交车日期]", Qt::MatchExactly).size() == 1);
    EXPECT_TRUE(d.FieldList->findItems("[RMDBDataSet2.R_Name]", Qt::MatchExactly).size() == 1);
    ReportPageSetup pg;
    pg.width = 241;
    pg.height = 140;
    d.setPage(pg);
    ASSERT_TRUE(d.saveAs(home.file("report/my_wxd.rmf")));
    const ReportTemplate saved = ReportStore::loadFile(home.file("report/my_wxd.rmf"), "wxd");
    EXPECT_EQ(saved.page.width, 241);
    EXPECT_EQ(saved.band(ReportBand::Type::Summary)->height, 80);
    // Save as leaves the shop's own wxd.rmf as it was.
    EXPECT_EQ(ReportStore::load("wxd").page.width, 210);
}

TEST_F(ReportUiTest, ReportDialogButtonsAndEsc)
{
    ReportHost host;
    TF_Report dlg(host);
    dlg.show();
    QStringList captions;
    for (QPushButton* b : dlg.buttons) captions << b->text();
    EXPECT_EQ(captions, QStringList({"入库单", "采购退货单", "销售单", "销售退货单", "销售换货单", "采购订单", "调拔单", "报损单",
                                     "报溢单", "付款单", "收款单", "销售订单", "客户借货单", "退出"}));
    QTest::qWait(30);
    EXPECT_TRUE(dlg.grab().save(screenshotDir() + "/report-dialog.png"));
    // Each button designs its own template.
    whenModal("F_ReportDesigner", [](QWidget* w) {
        EXPECT_TRUE(w->windowTitle().contains("khjh.rmf"));
        static_cast<QDialog*>(w)->reject();
    });
    dlg.button("客户借货单")->click();
    // Esc closes the dialog without opening the designer.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ReportUiTest, PrintSetup)
{
    QDir().mkpath(home.file("dev"));
    ReceiptPrinter::setDeviceFolders({home.file("dev")});
    for (const char* n : {"lp0", "lp1"}) {
        QFile f(home.file(QString("dev/") + n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    IniFile ini = IniFile::sysSetup();
    ini.WriteString("F_Print_Setup", "Print_Name", home.file("dev/lp7"));  // gone since
    ini.WriteString("F_Print_Setup", "bt1", "通达手机");
    const QByteArray iniBefore = [&] {
        QFile f(ini.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        TF_Print_Setup dlg;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "小票设置");
        EXPECT_EQ(dlg.ComboBox1->count(), 2);
        EXPECT_EQ(dlg.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(dlg.ComboBox1->currentText(), "");
        EXPECT_EQ(dlg.Edit1->text(), "通达手机");
        EXPECT_EQ(dlg.SpinEdit1->value(), 10);
        EXPECT_EQ(dlg.SpinEdit2->value(), 1);
        QTest::qWait(30);
        EXPECT_TRUE(dlg.grab().save(screenshotDir() + "/print-setup.png"));
        dlg.Button1->click();
        EXPECT_EQ(msgs.last(), "请选择打印机！");
        EXPECT_EQ(msgs.shown.back().caption, "系统信息");
        EXPECT_TRUE(dlg.isVisible());
        QFile f(ini.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), iniBefore);
        // A typed name that is neither a device nor a network printer.
        dlg.ComboBox1->setEditText("/etc/passwd");
        dlg.Button1->click();
        EXPECT_EQ(msgs.last(), "请选择打印机！");

        dlg.ComboBox1->setCurrentIndex(1);
        dlg.CheckBox1->setChecked(true);
        dlg.SpinEdit1->setValue(0);
        dlg.SpinEdit2->setValue(2);
        QTest::keyClick(dlg.Edit4, Qt::Key_Return);  // Enter in "小票脚注2：" saves
        EXPECT_EQ(msgs.last(), "保存成功！");
        EXPECT_FALSE(dlg.isVisible());
    }
    ini.reload();
    const ReceiptSettings s = ReceiptSettings::read(ini);
    EXPECT_EQ(s.Print_Name, home.file("dev/lp1"));
    EXPECT_TRUE(s.qx);
    EXPECT_EQ(s.kh, 0);
    EXPECT_EQ(s.fs, 2);
    {
        TF_Print_Setup again;
        EXPECT_EQ(again.ComboBox1->currentText(), home.file("dev/lp1"));
        again.ComboBox1->setEditText("192.168.1.50:9100");
        again.Button1->click();
        EXPECT_EQ(msgs.last(), "保存成功！");
    }
    ini.reload();
    EXPECT_EQ(ReceiptSettings::read(ini).Print_Name, "192.168.1.50:9100");
    TF_Print_Setup third;
    EXPECT_EQ(third.ComboBox1->currentText(), "192.168.1.50:9100");
    ReceiptPrinter::setDeviceFolders({});
}

// A goods name longer than its column wraps and its row grows, none of it
// cut; the total shows the quantity beside the amount; the company's
// address and phone print under its name; short documents go on the half
// page of the continuous forms. Five documents are pictured.
TEST_F(ReportUiTest, LongNamesGrowTheirRowAndTotalsShowTheQuantity)
{
    const QString longName = "诺基亚N95八GB经典黑色限量版手机含原装电池充电器与蓝牙耳机礼盒装";
    db->execute("update PartBasic set P_Name = :v0", {longName});
    session().CompanyInfo.C_Name = "通达手机连锁";
    session().CompanyInfo.C_Address = "深圳市福田区华强北路1号";
    session().CompanyInfo.C_Tel = "0755-88886666";
    const std::pair<QString, std::pair<Routine, QString>> docs[] = {
        {"xsd", {Routine::XS, "CK0001"}}, {"rkd", {Routine::RK, "RK0001"}}, {"xsthd", {Routine::XSTH, "XT0001"}},
        {"dbd", {Routine::DBD, "DB0001"}}, {"skd", {Routine::SKD, "SK0001"}}};
    ReportHost host;
    for (const auto& [kind, doc] : docs) {
        host.load(ReportRoutines::gather(doc.first, *db, doc.second));
        const PreparedReport r = host.prepare();
        ASSERT_GT(r.pageCount(), 0) << kind.toStdString();
        EXPECT_EQ(r.page.width, 241) << kind.toStdString();
        EXPECT_EQ(r.page.height, 140) << kind.toStdString();
        EXPECT_TRUE(ReportLayout::renderPage(r, 0, 5.0).save(screenshotDir() + "/print-" + kind + ".png"));
        const QString pdf = home.file(kind + "-long.pdf");
        ASSERT_TRUE(host.exportPdf(pdf));
        const QString text = pdfText(pdf);
        if (kind == "skd") continue;  // a voucher has no lines
        // The text layer in drawing order holds the whole name, wrapped.
        QString flat = pdfText(pdf, true);
        flat.remove(QRegularExpression("\\s"));
        EXPECT_TRUE(flat.contains(longName)) << kind.toStdString() << flat.toStdString();
        EXPECT_TRUE(text.contains("深圳市福田区华强北路1号")) << kind.toStdString();
        EXPECT_TRUE(text.contains("0755-88886666")) << kind.toStdString();
        // The name's cell, and the row's other cells, grew to hold it.
        double nameHeight = 0, codeHeight = 0;
        QString quantityTotal;
        for (const PreparedItem& it : r.pages[0].items) {
            if (it.text == longName) nameHeight = it.rect.height();
            if (it.text == "P001" || it.text == "P002") codeHeight = it.rect.height();
            if (it.name.endsWith("Sl")) quantityTotal = it.text;
        }
        EXPECT_GT(nameHeight, 7.5) << kind.toStdString();
        EXPECT_DOUBLE_EQ(codeHeight, nameHeight) << kind.toStdString();
        EXPECT_FALSE(quantityTotal.isEmpty()) << kind.toStdString();
    }
    // The repair order keeps the A4 its template asks for.
    host.load(ReportRoutines::gather(Routine::WXD, *db, "WX0001"));
    EXPECT_EQ(host.prepare().page.height, 297);
}

// With no printer installed a print opens the preview; a print after a save
// that fails says the document was saved.
TEST_F(ReportUiTest, WithoutAPrinterThePrintAfterASaveShowsThePreview)
{
    ReportHost::setPrinterCheck([] { return false; });
    int previews = 0;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        ++previews;
        EXPECT_TRUE(p.prepared().pageText(0).contains("CK0001"));
    });
    printAfterSave(nullptr, [&](ReportHost& host) { host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001")); });
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(msgs.shown.empty());
    {
        ReportHost host;
        host.load(ReportRoutines::gather(Routine::XS, *db, "CK0001"));
        EXPECT_TRUE(host.PrintReport(true));
        EXPECT_EQ(previews, 2);
    }
    printAfterSave(nullptr, [](ReportHost&) { throw std::runtime_error("模板损坏"); });
    EXPECT_EQ(previews, 2);
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_TRUE(msgs.last().startsWith("单据已经保存，但打印失败！")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains("模板损坏"));
    ReportHost::setPrinterCheck({});
    EXPECT_EQ(ReportLayout::withPdfSuffix("/tmp/销售单"), "/tmp/销售单.pdf");
    EXPECT_EQ(ReportLayout::withPdfSuffix("/tmp/a.PDF"), "/tmp/a.PDF");
}
