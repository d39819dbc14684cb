#pragma once
// The series a chart panel draws (none when the charts module did not make
// it), for the screens' chart checks.

#include "kit/ui/ChartPanel.h"

#include <QChart>
#include <QChartView>

inline QList<QAbstractSeries*> drawnSeries(ChartPanel* panel)
{
    const auto* view = panel ? panel->findChild<QChartView*>() : nullptr;
    return view ? view->chart()->series() : QList<QAbstractSeries*>();
}
