// A sale of 1,000 lines prepared from the default template and written as
// PDF, beside the least work that writes the same texts to a PDF (every
// line's cells drawn at fixed places, no template, no tokens).

#include "reports/ReportStore.h"
#include "reports/ui/ReportLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds a sale of kLines rows once, then in each iteration times preparing and exporting it as a
// report and, on the same clock, drawing the same rows directly with QPainter. Both passes read
// the one ReportData, so they handle the same line texts. The application object must exist before
// either pass, since drawing text needs Qt's font system. The two summed times become averages and
// a ratio at the end.
constexpr int kLines = 1000;

void ensureApp()
{
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "qutovu_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    // The platform is read when the application is constructed, so this must come first; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

ReportData saleData()
{
    ReportData d;
    for (const char* v : {"单号", "日期", "客户", "出货仓库", "经办人", "应收金额", "实收金额", "操作员"})
        d.setVariable(QString::fromUtf8(v), QStringLiteral("CK20240305001"));
    ResultSet rs({Column{"P_ID", "TEXT"}, Column{"P_Name", "TEXT"}, Column{"ch", "TEXT"}, Column{"P_Unit", "TEXT"},
                  Column{"dj", "MONEY"}, Column{"sl", "MONEY"}, Column{"dzl", "MONEY"}, Column{"zje", "MONEY"},
                  Column{"bz", "TEXT"}});
    // Row 7 gets code P000007 and the 15-digit serial 358000000000007; its total is 1999 * 0.95 =
    // 1899.05.
    for (int i = 0; i < kLines; ++i)
        rs.addRow({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("诺基亚N%1").arg(i),
                   QStringLiteral("3580000%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("台"), Money(1999),
                   Money(1), Money::parse(QStringLiteral("0.95")), Money::parse(QStringLiteral("1899.05")), QString()});
    d.bind(QStringLiteral("RMDBDataSet1"), rs);
    return d;
}

void baselineOnce(const ResultSet& rs, const QString& path)
{
    {
        QPdfWriter w(path);
        // The fixed coordinates below assume this resolution: 75 pixels at 600 dpi is a 9 point
        // font.
        w.setResolution(600);
        QPainter p(&w);
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        f.setPixelSize(75);
        f.setStyleStrategy(QFont::PreferNoShaping);
        p.setFont(f);
        int y = 400;
        for (int r = 0; r < rs.rowCount(); ++r) {
            // Rows at y = 400 to 6340 fit, 37 a page, so 1,000 rows take 28 pages. Breaking before
            // a row is drawn leaves no blank last page.
            if (y > 6500) {
                w.newPage();
                y = 400;
            }
            int x = 200;
            for (int c = 0; c < rs.columnCount(); ++c, x += 500) p.drawText(x, y, rs.at(r, c).toString());
            y += 165;
        }
    }
}

void BM_ReportPdf1000Lines(benchmark::State& state)
{
    ensureApp();
    QTemporaryDir dir;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const ReportTemplate t = ReportStore::defaultTemplate(QStringLiteral("xsd"));
    const ReportData d = saleData();
    int pages = 0;
    double ours = 0, base = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        const PreparedReport r = ReportLayout::prepare(t, d);
        pages = r.pageCount();
        ReportLayout::exportPdf(r, dir.filePath(QStringLiteral("sale_%1.pdf").arg(pid)));
        ours += clock.nsecsElapsed() / 1e6;
        // Keeps the baseline out of the framework's own time; it reaches the results only through
        // base.
        state.PauseTiming();
        clock.start();
        baselineOnce(*d.dataset(QStringLiteral("RMDBDataSet1")), dir.filePath(QStringLiteral("base_%1.pdf").arg(pid)));
        base += clock.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["ours_ms"] = ours / n;
    state.counters["baseline_ms"] = base / n;
    state.counters["ratio"] = base > 0 ? ours / base : 0;
}

}  // namespace

BENCHMARK(BM_ReportPdf1000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
