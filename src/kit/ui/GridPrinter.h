#pragma once
// Printing of a grid: the list's title centred and bold on the first page,
// the column titles on every page, the rows, the grid's footer after the
// last row, and on every page the footer
// "第&[Page]页/共&[Pages]页     打印时间：&[Date] &[Time] ".

#include <QDateTime>
#include <QPageLayout>
#include <QString>

#include <functional>

class DataGrid;
class QPagedPaintDevice;
class QWidget;

struct GridPrintOptions {
    QString title;  // empty: the grid's title
    QString subtitle;  // a line under the title ("统计日期：..."), when set
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool fitToWidth = true;  // shrink wide grids to the page width
    double marginMm = 10;
    double rowHeightMm = 5;
    QDateTime printTime;  // null: now
};

class GridPrinter {
public:
    static QString pageFooterTemplate();
    // The footer template with &[Page], &[Pages], &[Date], &[Time] filled in.
    static QString pageFooter(int page, int pages, const QDateTime& at);

    // Rows on the first and on the following pages for a page of that height.
    static int rowsOnFirstPage(double pageHeightMm, const GridPrintOptions& o, bool twoLevelTitles);
    static int rowsOnOtherPages(double pageHeightMm, const GridPrintOptions& o, bool twoLevelTitles);

    // Paints onto the printer (page size as set on it); gives the pages printed.
    static int print(const DataGrid& grid, QPagedPaintDevice* printer, const GridPrintOptions& o = {});
    // Preview and print dialogs.
    static void preview(const DataGrid& grid, const GridPrintOptions& o = {}, QWidget* parent = nullptr);
    static bool printWithDialog(const DataGrid& grid, const GridPrintOptions& o = {}, QWidget* parent = nullptr);
    // Test seam: the preview hands the grid and its options to the hook
    // instead of opening (empty: the dialog).
    static void setPreviewHook(std::function<void(const DataGrid&, const GridPrintOptions&)> hook);
};
