/*
 * Draws one list of items as bars, then as a line, then as a pie on a single panel, and checks
 * each result on the QChart inside the panel's QChartView. The chart pointer is fetched once and
 * used after each refill, so the panel has to refill that same chart, and series or axes of the
 * former kind must be gone. The second test asks for a module file that is not found and hands the
 * resulting error text to a substitute panel, which has to show it in a label.
 */
#include "core/SystemLibrary.h"
#include "kit/ui/ChartPanel.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives null when the panel holds no chart view, so the caller can stop with its own message
// before touching the chart.
QChart* drawn(ChartPanel* panel)
{
    auto* view = panel->findChild<QChartView*>();
    return view ? view->chart() : nullptr;
}

}  // namespace

TEST(ChartPanel, DrawsBarsLinesAndPiesAndARefillReplacesWhatWasShown)
{
    std::unique_ptr<ChartPanel> panel(makeChartPanel(QStringLiteral("图表"), nullptr));
    QChart* chart = drawn(panel.get());
    ASSERT_TRUE(chart) << "the charts module did not make the panel";
    EXPECT_EQ(chart->title(), QStringLiteral("图表"));

    // One set a bar in its item's colour; a repeated label stays apart.
    const std::vector<ChartItem> items{{QStringLiteral("甲"), 3, Qt::red}, {QStringLiteral("甲"), 5, Qt::blue}, {QStringLiteral("乙"), -2, Qt::green}};
    panel->showBars(items);
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QStackedBarSeries*>(chart->series()[0]);
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->count(), 3);
    EXPECT_EQ(bars->barSets()[1]->color(), QColor(Qt::blue));
    // A set holds its value at its own item's position and 0 at the others: set 1 has 5 at index 1
    // and 0 at index 0, so stacking the sets still shows separate bars.
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(1), 5.0);
    EXPECT_DOUBLE_EQ(bars->barSets()[1]->at(0), 0.0);
    EXPECT_NE(bars->barSets()[0]->label(), bars->barSets()[1]->label());
    EXPECT_FALSE(chart->legend()->isVisible());

    // A line over the same items: one series, two axes, nothing left of the bars.
    panel->showLine(items, Qt::red);
    ASSERT_EQ(chart->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(chart->series()[0]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->count(), 3);
    EXPECT_EQ(line->color(), QColor(Qt::red));
    EXPECT_EQ(chart->axes().size(), 2);
    auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->count(), 3);

    panel->showPie(items);
    ASSERT_EQ(chart->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(chart->series()[0]);
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 3);
    EXPECT_EQ(pie->slices()[2]->color(), QColor(Qt::green));
    EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("甲"));
    EXPECT_TRUE(chart->axes().isEmpty());
    // An empty list leaves a pie series with no slices.
    panel->showPie({});
    EXPECT_EQ(qobject_cast<QPieSeries*>(chart->series().value(0))->count(), 0);
    EXPECT_TRUE(ChartModule::loaded());
}

TEST(ChartPanel, AMissingModuleIsNamedInTheChartsPlace)
{
    // A module of the charts' kind whose file is in none of the folders.
    SystemLibrary::Module missing("libqutovu_no_charts.so", ChartModule::kWhat, {ChartModule::kMakerName});
    QString error;
    EXPECT_EQ(missing.functions(&error), nullptr);
    EXPECT_FALSE(missing.opened());
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法加载图表组件"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("libqutovu_no_charts.so"))) << error.toStdString();
    std::unique_ptr<ChartPanel> panel(ChartModule::makeMissingPanel(error, nullptr));
    // Filling the substitute panel must leave the message in place, so the label is read after
    // this call.
    panel->showBars({{QStringLiteral("甲"), 1, Qt::red}});
    auto* text = panel->findChild<QLabel*>(QStringLiteral("ChartMissing"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), error);
}
