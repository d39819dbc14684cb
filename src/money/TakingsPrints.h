#pragma once
// The printed forms of the takings, built into the program: the shift
// report "操作员交班统计" and the detail panel of the business report, each
// one A4 page, with the figures handed over as report variables.

#include "money/Takings.h"
#include "reports/ReportData.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>

namespace TakingsPrints {

// The shift report's template and its variables (rq1, rq2 as
// "yyyy-MM-dd HH:mm:ss", 操作员, and every figure formatted "0.00").
ReportTemplate shiftTemplate();
void shiftData(ReportData& data, const Takings::Row& r, const QDateTime& from, const QDateTime& to, const QString& operatorText);

// The business report's detail panel of one row, A4 with 5.7 mm margins.
ReportTemplate panelTemplate(bool monthly);
void panelData(ReportData& data, const Takings::Row& r, const QString& warehouseText);

// The panel's figures in their order: caption and amount (the captions of
// the daily or the monthly tab). Shared by the screen and the print.
struct Figure {
    QString group, caption;
    Money amount;
};
std::vector<Figure> panelFigures(const Takings::Row& r, bool monthly);
// The three caption lines under the groups ("入库总额=期初建账+...").
QStringList panelFormulas(bool monthly);

}  // namespace TakingsPrints
