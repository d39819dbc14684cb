#include "StartupUiSupport.h"

#include "app/ui/MainWindow.h"
#include "kit/ui/ScreenRegistry.h"
#include "reports/ReportStore.h"
#include "reports/ui/ReportHost.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportScreens.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

using ReportCommandsTest = StartupFixture;

// 报表设计 opens TF_Report; the first start put the defaults into the
// program folder; the document prints preview through the report component.
TEST_F(ReportCommandsTest, DesignCommandAndDocumentPrints)
{
    TForm1 w(&chooser);
    w.show();
    for (const QString& kind : ReportKinds::all()) EXPECT_TRUE(QFile::exists(ReportStore::templatePath(kind))) << kind.toStdString();
    ASSERT_TRUE(w.RMReport1);

    bool opened = false;
    whenModal("F_Report", [&](QWidget* d) {
        opened = true;
        EXPECT_EQ(d->windowTitle(), "报表设计");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(screens().run("menu.Report"));
    EXPECT_TRUE(opened);

    QStringList kinds;
    ReportHost::setPreviewHook([&](TF_ReportPreview& p) {
        kinds << w.RMReport1->kind();
        // The demonstration set has no such document: an empty print.
        EXPECT_EQ(p.prepared().pageCount(), 1);
    });
    w.PrintXS("CK-none");
    w.PrintWXD_HC("WX-none");
    w.PrintGJD("GJ-none");
    ReportHost::setPreviewHook({});
    EXPECT_EQ(kinds, QStringList({"xsd", "wxd", "gjd"}));
}
