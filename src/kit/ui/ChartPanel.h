#pragma once
// A chart on a screen: bars, a line or a pie over plain items. The charts
// are drawn by the charts module (libqutovu_charts.so, beside the program),
// opened when the first chart is made: the program's start then does not
// load the chart library. Without the module a panel says why in its place.

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

struct ChartItem {
    QString label;
    double value = 0;
    QColor colour;
};

class ChartPanel : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setTitle(const QString& title) = 0;
    // One bar an item, labelled with its value, in the item's colour; no
    // legend.
    virtual void showBars(const std::vector<ChartItem>& items) = 0;
    // One line through the items in `colour`, each value written at its
    // point; no legend.
    virtual void showLine(const std::vector<ChartItem>& items, const QColor& colour) = 0;
    // One labelled slice an item, in the item's colour; the legend on the
    // right.
    virtual void showPie(const std::vector<ChartItem>& items) = 0;
};

// A panel titled `title`, made by the charts module (opened at the first
// call; a panel saying why when it cannot be).
ChartPanel* makeChartPanel(const QString& title, QWidget* parent);

namespace ChartModule {

// The module's file name.
inline constexpr const char* kFileName = "libqutovu_charts.so";
// What the module serves, as its failure names it ("无法加载图表组件：…").
inline constexpr const char* kWhat = "图表";
// The name of the panel maker the module exports.
inline constexpr const char* kMakerName = "qutovuMakeChartPanel";
using Maker = ChartPanel* (*)(const QString& title, QWidget* parent);
// Whether the module has been opened in this process.
bool loaded();
// The panel shown in a chart's place when the module cannot be opened.
ChartPanel* makeMissingPanel(const QString& reason, QWidget* parent);

}  // namespace ChartModule
