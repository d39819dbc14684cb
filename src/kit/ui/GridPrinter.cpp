/*
 * Lays a grid out in millimetres, splits its lines into pages, and only then paints, so the page
 * total is known when the first page footer is drawn. The preview and the print dialog both end in
 * the same painting routine, which sets the device's orientation and margins from its options. A
 * choice made in a dialog therefore has to be copied into the options before painting. The
 * row-count functions and the painting code share the same band heights and must change together.
 */
#include "GridPrinter.h"

#include "DataGrid.h"
#include "PdfOutput.h"
#include "PrintJob.h"

#include <QPainter>
#include <QPagedPaintDevice>
#include <cmath>

namespace {

constexpr double TitleMm = 10;
constexpr double PageFooterMm = 8;
// A column 100 pixels wide on screen prints 25 mm wide before any shrinking.
constexpr double MmPerScreenPixel = 0.25;

// A second title level takes one more row height, on every page.
double headerMm(const GridPrintOptions& o, bool twoLevel) { return o.rowHeightMm * (twoLevel ? 2 : 1); }

struct PrintColumn {
    int column;
    double x, w;  // device pixels
};

}  // namespace

QString GridPrinter::pageFooterTemplate()
{
    return QStringLiteral("第&[Page]页/共&[Pages]页     打印时间：&[Date] &[Time] ");
}

QString GridPrinter::pageFooter(int page, int pages, const QDateTime& at)
{
    QString t = pageFooterTemplate();
    // The closing bracket keeps "&[Page]" from matching inside "&[Pages]", so the two can be
    // replaced in either order.
    t.replace(QLatin1String("&[Pages]"), QString::number(pages));
    t.replace(QLatin1String("&[Page]"), QString::number(page));
    t.replace(QLatin1String("&[Date]"), at.date().toString(QStringLiteral("yyyy-MM-dd")));
    t.replace(QLatin1String("&[Time]"), at.time().toString(QStringLiteral("hh:mm:ss")));
    return t;
}

int GridPrinter::rowsOnFirstPage(double pageHeightMm, const GridPrintOptions& o, bool twoLevel)
{
    // With the default options and 277 mm between the margins, one title level leaves (277 - 10 -
    // 5 - 8) / 5 = 50.8, so 50 rows. The floor keeps a part row off the page footer, and the
    // minimum of 1 lets paging advance on a very low page.
    return std::max(1, int(std::floor((pageHeightMm - TitleMm - headerMm(o, twoLevel) - PageFooterMm) / o.rowHeightMm)));
}

int GridPrinter::rowsOnOtherPages(double pageHeightMm, const GridPrintOptions& o, bool twoLevel)
{
    // Without the title band the same page gives 264 / 5 = 52.8, so 52 rows.
    return std::max(1, int(std::floor((pageHeightMm - headerMm(o, twoLevel) - PageFooterMm) / o.rowHeightMm)));
}

int GridPrinter::print(const DataGrid& grid, QPagedPaintDevice* printer, const GridPrintOptions& o)
{
    const GridModel* m = grid.model();
    const bool twoLevel = grid.hasTwoLevelTitles();
    // Orientation and margins come before the area is read, because the paintable size depends on
    // both.
    printer->setPageOrientation(o.orientation);
    printer->setPageMargins(QMarginsF(o.marginMm, o.marginMm, o.marginMm, o.marginMm), QPageLayout::Millimeter);
    const int resolution = printer->logicalDpiX();
    // Dots per millimetre: 600 dpi gives about 23.6. Every length below is turned into device
    // pixels with it.
    const double dpmm = resolution / 25.4;
    const QRectF area(QPointF(0, 0), printer->pageLayout().paintRectPixels(resolution).size());
    const double areaMmH = area.height() / dpmm;
    const double rowH = o.rowHeightMm * dpmm;

    // Columns: visible ones in display order, shrunk to the page width when asked.
    std::vector<PrintColumn> cols;
    double total = 0;
    for (int c : grid.displayOrder()) {
        if (!grid.isColumnVisible(c)) continue;
        const double w = grid.columnWidth(c) * MmPerScreenPixel * dpmm;
        cols.push_back({c, total, w});
        total += w;
    }
    if (o.fitToWidth && total > area.width() && total > 0) {
        // Positions and widths shrink by one factor, so columns still touch: 380 mm of columns on
        // 190 mm of paper gives 0.5. Row height and font size stay, so long texts are elided
        // sooner. Narrow grids are not stretched.
        const double k = area.width() / total;
        for (auto& c : cols) { c.x *= k; c.w *= k; }
        total = area.width();
    }
    bool anyFooter = false;
    for (const auto& c : cols) anyFooter = anyFooter || m->column(c.column).footer != GridColumn::Footer::None;

    // Pages: rows per page, and one more line for the grid's footer.
    const int first = rowsOnFirstPage(areaMmH, o, twoLevel), other = rowsOnOtherPages(areaMmH, o, twoLevel);
    std::vector<std::pair<int, int>> pages;  // first row, row count
    // The grid footer counts as a line and may land on a page of its own: 50 rows that just fill
    // the first page push it to the second.
    const int lines = m->shownCount() + (anyFooter ? 1 : 0);
    // With 50 and 52 rows per page, 121 lines give {0,50}, {50,52} and {102,19}. An empty list
    // without a footer still gets one page, {0,0}, showing the titles.
    for (int done = 0; done < lines || pages.empty();) {
        const int cap = pages.empty() ? first : other;
        const int n = std::min(cap, lines - done);
        pages.push_back({done, n});
        done += n;
        if (lines == 0) break;
    }

    // Read once, so all pages carry the same print time.
    const QDateTime at = o.printTime.isValid() ? o.printTime : QDateTime::currentDateTime();
    const QString title = o.title.isEmpty() ? grid.title() : o.title;
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // The size follows the row height; the lower limit is there because Qt refuses a pixel size of
    // 0.
    font.setPixelSize(std::max(1, int(rowH * 0.55)));
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPixelSize(std::max(1, int(TitleMm * dpmm * 0.5)));

    PdfOutput::describe(*printer, title);
    QPainter p;
    if (!p.begin(printer)) return 0;
    const QPen thin(Qt::black, std::max(1.0, dpmm * 0.1));
    // Draws one framed box and cuts its text to fit. The text is measured with the painter's
    // current font, so callers set the font first.
    auto cell = [&](const QRectF& r, const QString& text, int align) {
        p.setPen(thin);
        p.drawRect(r);
        const QRectF inner = r.adjusted(dpmm * 0.8, 0, -dpmm * 0.8, 0);
        p.drawText(inner, align, p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
    };
    for (size_t pi = 0; pi < pages.size(); ++pi) {
        // Beginning the painter already opened the first page.
        if (pi > 0) printer->newPage();
        double y = 0;
        if (pi == 0) {
            p.setFont(titleFont);
            if (o.subtitle.isEmpty()) {
                p.drawText(QRectF(0, 0, area.width(), TitleMm * dpmm), Qt::AlignCenter, title);
            } else {
                p.drawText(QRectF(0, 0, area.width(), TitleMm * dpmm * 0.65), Qt::AlignCenter, title);
                p.setFont(font);
                p.drawText(QRectF(0, TitleMm * dpmm * 0.65, area.width(), TitleMm * dpmm * 0.35), Qt::AlignLeft | Qt::AlignVCenter, o.subtitle);
            }
            y += TitleMm * dpmm;
        }
        // Column titles, the upper band across its columns.
        p.setFont(bold);
        for (size_t i = 0; i < cols.size(); ++i) {
            const GridColumn& gc = m->column(cols[i].column);
            if (twoLevel && !gc.topTitle().isEmpty()) {
                // The band is drawn once, at the first of neighbouring columns with the same upper
                // title, and spans their summed widths. If another column stands between them, the
                // band is drawn again after it.
                if (i == 0 || m->column(cols[i - 1].column).topTitle() != gc.topTitle()) {
                    double w = 0;
                    for (size_t j = i; j < cols.size() && m->column(cols[j].column).topTitle() == gc.topTitle(); ++j) w += cols[j].w;
                    cell(QRectF(cols[i].x, y, w, rowH), gc.topTitle(), Qt::AlignCenter);
                }
                cell(QRectF(cols[i].x, y + rowH, cols[i].w, rowH), gc.leafTitle(), Qt::AlignCenter);
            } else {
                // A column without an upper title fills the height of both levels.
                cell(QRectF(cols[i].x, y, cols[i].w, headerMm(o, twoLevel) * dpmm), gc.leafTitle(), Qt::AlignCenter);
            }
        }
        y += headerMm(o, twoLevel) * dpmm;
        p.setFont(font);
        const auto [from, count] = pages[pi];
        for (int line = from; line < from + count; ++line) {
            // The line after the last shown row is the footer; it has no model row, so its text
            // comes from footerText and not from a cell.
            const bool footerLine = line >= m->shownCount();
            if (footerLine) p.setFont(bold);
            for (const auto& c : cols) {
                const GridColumn& gc = m->column(c.column);
                QString text;
                int align = int((gc.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
                if (footerLine) text = m->footerText(c.column);
                else if (gc.editor == GridColumn::Editor::Check) {
                    text = m->value(line, c.column).toBool() ? QStringLiteral("√") : QString();
                    align = Qt::AlignCenter;
                } else {
                    text = m->displayText(line, c.column);
                    const QVariant a = m->data(m->index(line, c.column), Qt::TextAlignmentRole);
                    // An alignment given by the model wins over the default of numbers right,
                    // texts left.
                    if (a.isValid()) align = a.toInt();
                }
                cell(QRectF(c.x, y, c.w, rowH), text, align);
            }
            y += rowH;
        }
        // The grid footer may have left the bold font set.
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, area.height() - PageFooterMm * dpmm, area.width(), PageFooterMm * dpmm),
                   Qt::AlignRight | Qt::AlignVCenter, pageFooter(int(pi) + 1, int(pages.size()), at));
    }
    // The painter must end before the file is mended, since the PDF is complete only then.
    p.end();
    PdfOutput::finished(*printer);
    return int(pages.size());
}

namespace {
std::function<void(const DataGrid&, const GridPrintOptions&)>& previewHook()
{
    static std::function<void(const DataGrid&, const GridPrintOptions&)> hook;
    return hook;
}
}  // namespace

void GridPrinter::setPreviewHook(std::function<void(const DataGrid&, const GridPrintOptions&)> hook) { previewHook() = std::move(hook); }

void GridPrinter::preview(const DataGrid& grid, const GridPrintOptions& o, QWidget* parent)
{
    if (previewHook()) {
        previewHook()(grid, o);
        return;
    }
    const std::unique_ptr<PrintJob> job = PrintJobs::makeOrSay();
    if (!job) return;
    job->device().setPageOrientation(o.orientation);
    job->preview(parent, QStringLiteral("GridPreview"), [&](QPagedPaintDevice& pr) {
        GridPrintOptions chosen = o;  // the orientation chosen in the preview
        // Painting applies the orientation in its options to the device, so passing the caller's
        // value would undo the choice.
        chosen.orientation = pr.pageLayout().orientation();
        print(grid, &pr, chosen);
    });
}

bool GridPrinter::printWithDialog(const DataGrid& grid, const GridPrintOptions& o, QWidget* parent)
{
    const std::unique_ptr<PrintJob> job = PrintJobs::makeOrSay();
    if (!job) return false;
    job->device().setPageOrientation(o.orientation);
    // Cancelling gives false, as do a missing job and a painter that cannot start.
    if (!job->choose(parent)) return false;
    GridPrintOptions chosen = o;
    chosen.orientation = job->device().pageLayout().orientation();
    return print(grid, &job->device(), chosen) > 0;
}
