#pragma once
// What the analysis screens share on top of the kit's report frame: the
// screen itself (form name, caption, the frame), grid columns, the customer
// picker, the employee and warehouse lists, and a summary view (summary grid,
// the detail caption and grid, and a bar chart with its amount/quantity
// choice on a second page).

#include "kit/ui/ReportFrame.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;

class TF_Analysis : public QWidget {
    Q_OBJECT
public:
    TF_Analysis(DbConnection& db, const char* form, const QString& caption, const ReportFrame::Parts& parts, QWidget* parent);
    ReportFrame* frame() const { return frame_; }

protected:
    DbConnection& db_;
    ReportFrame* frame_;
};

namespace analysis {

GridColumn col(const char* field, const char* title, int width, const char* format = "");
GridColumn sum(const char* field, const char* title, int width = 80, const char* format = "0.00");
GridColumn countLabel(const char* field, const char* title, int width);  // footer "记录数："
GridColumn count(const char* field, const char* title, int width);       // footer: the row count

// The inline customer picker, with the members after the customers.
ReportFrame::PartnerPicker customerPicker(bool members, const char* label, const char* hint);
// A list with an "all" entry first, then `names`.
QComboBox* choiceList(QWidget* parent, const char* name, const QString& all, const QStringList& names);
// "仓库名称：" with "所有仓库" and `names` in the frame's filter bar; a
// choice runs the query.
QComboBox* warehouseFilter(QWidget* owner, ReportFrame* frame, const QStringList& names, const char* name = "AdvComboBox1");
// The names of the employees not stopped, as the database gives them.
QStringList staffNames(DbConnection& db);
// The list's choice as a condition: empty for the "all" entry.
QString chosen(const QComboBox* box);

// Rows into a summary grid in the order given (the grid's own title-click
// order is dropped).
void showRows(DataGrid* grid, ResultSet rows);
// A chart's points from a grid's rows in their shown order.
std::vector<ChartPoint> gridPoints(const DataGrid* grid, const QString& label, const QString& value);

// One view of a summary screen: page 0 the grids, page 1 the chart.
struct SummaryView {
    QStackedWidget* book = nullptr;
    DataGrid* summary = nullptr;
    QLabel* caption = nullptr;
    DataGrid* detail = nullptr;  // null for views without one
    ChartPanel* chart = nullptr;
    QRadioButton *byAmount = nullptr, *byQuantity = nullptr;
    QString labelField;
    // Refills the chart from the summary grid (zje or zsl by the choice).
    void fillChart() const;
};
SummaryView makeSummaryView(QWidget* parent, const char* summaryName, std::vector<GridColumn> summaryCols, const QString& chartTitle,
                            const QString& labelField, const char* detailName = nullptr, std::vector<GridColumn> detailCols = {});

}  // namespace analysis
