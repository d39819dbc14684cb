// The charts module: the chart panels drawn with Qt Charts, opened by the
// program when it makes its first chart (kit/ui/ChartPanel.h).

#include "ChartPanel.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds one QChart and its view for the panel's whole life. Each show method first calls clear(),
// then builds new series and axes, so a panel can switch between bars, a line and a pie. The title
// belongs to the chart itself and outlives these changes.
class ChartsPanel : public ChartPanel {
public:
    ChartsPanel(const QString& title, QWidget* parent) : ChartPanel(parent)
    {
        // Made without a parent because the QChartView built below takes ownership of the chart
        // and deletes it.
        chart_ = new QChart;
        chart_->setTitle(title);
        chart_->legend()->hide();
        view_ = new QChartView(chart_, this);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(view_);
    }

    void setTitle(const QString& title) override { chart_->setTitle(title); }

    void showBars(const std::vector<ChartItem>& items) override
    {
        clear();
        // One set a bar, so that each bar takes its own colour.
        auto* series = new QStackedBarSeries;
        series->setLabelsVisible(true);
        const QStringList labels = uniqueLabels(items);
        const int n = int(items.size());
        // Each set holds n values, zero except at its own bar. Values 5, 7, 2 give the sets
        // {5,0,0}, {0,7,0} and {0,0,2}; stacked, each category shows one bar at its full height.
        for (int r = 0; r < n; ++r) {
            auto* set = new QBarSet(labels[r]);
            for (int k = 0; k < n; ++k) set->append(k == r ? items[size_t(r)].value : 0.0);
            set->setColor(items[size_t(r)].colour);
            set->setLabelColor(Qt::black);
            series->append(set);
        }
        // The series has to be in the chart before attachAxis(), which fails for a series that has
        // no chart.
        chart_->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(labels);
        auto* y = new QValueAxis;
        chart_->addAxis(x, Qt::AlignBottom);
        chart_->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    }

    void showLine(const std::vector<ChartItem>& items, const QColor& colour) override
    {
        clear();
        auto* series = new QLineSeries;
        series->setObjectName(QStringLiteral("BarSeries2"));
        series->setColor(colour);
        series->setPointLabelsVisible(true);
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        auto* x = new QCategoryAxis;
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const QStringList labels = uniqueLabels(items);
        // Starting both at 0 keeps the zero line in view whatever the sign of the values.
        double lo = 0, hi = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const double v = items[i].value;
            series->append(double(i), v);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // With labels placed on the value, label i stands exactly under the point at x = i.
            x->append(labels[int(i)], double(i));
        }
        // Many points: upright labels, so that each stays readable.
        if (items.size() > 12) x->setLabelsAngle(-90);
        chart_->addSeries(series);
        // Leaves half a step free at either end: four items give -0.5 to 3.5. With no items the
        // lower limit of 0.5 keeps the range from collapsing.
        x->setRange(-0.5, std::max<double>(0.5, double(items.size()) - 0.5));
        auto* y = new QValueAxis;
        // Adds a tenth above the highest point: values 20 and 50 give 0 to 55. When all values are
        // 0, or there are none, the range becomes 0 to 1 instead of having no height.
        y->setRange(lo, hi > lo ? hi * 1.1 : lo + 1);
        chart_->addAxis(x, Qt::AlignBottom);
        chart_->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    }

    void showPie(const std::vector<ChartItem>& items) override
    {
        clear();
        auto* pie = new QPieSeries;
        for (const ChartItem& item : items) {
            QPieSlice* s = pie->append(item.label, item.value);
            s->setColor(item.colour);
            s->setLabelVisible(true);
        }
        chart_->addSeries(pie);
        chart_->legend()->setAlignment(Qt::AlignRight);
        // Only the pie shows the legend; clear() hides it again before the next chart.
        chart_->legend()->show();
        view_->setRenderHint(QPainter::Antialiasing);
    }

private:
    // removeAllSeries() deletes the series, but removeAxis() hands the axis back to the caller,
    // hence the delete. Without this, axes would pile up with each new chart.
    void clear()
    {
        chart_->removeAllSeries();
        for (QAbstractAxis* a : chart_->axes()) {
            chart_->removeAxis(a);
            delete a;
        }
        chart_->legend()->hide();
    }

    // The items' labels, made unique as a category axis needs.
    static QStringList uniqueLabels(const std::vector<ChartItem>& items)
    {
        // Repeats get trailing spaces, which look the same on screen: "A", "A", "A" become "A", "A
        // " and "A  ". The result keeps the length and order of the items, so callers can index
        // both alike.
        QStringList labels;
        for (const ChartItem& item : items) {
            QString label = item.label;
            while (labels.contains(label)) label += QLatin1Char(' ');
            labels << label;
        }
        return labels;
    }

    QChart* chart_;
    QChartView* view_;
};

}  // namespace

// C linkage keeps the exported name equal to ChartModule::kMakerName, by which it is looked up.
// The signature must stay that of ChartModule::Maker, since the caller casts the pointer without a
// check.
extern "C" __attribute__((visibility("default"))) ChartPanel* qutovuMakeChartPanel(const QString& title, QWidget* parent)
{
    return new ChartsPanel(title, parent);
}
