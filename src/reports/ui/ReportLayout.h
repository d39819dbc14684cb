#pragma once
// Prepared pages of a report: the template's bands laid out on pages with
// the data's rows, every token replaced, and their output through QPainter
// (preview, printer, PDF).
//
// Each page: page header at its top, page footer at its bottom; the title
// once; the column header on every page that prints lines of
// RMDBDataSet1; a band that does not fit on the page goes to the next.

#include "reports/ReportData.h"
#include "reports/ReportTemplate.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QPagedPaintDevice;

struct PreparedItem {
    ReportObject::Kind kind = ReportObject::Kind::Text;
    QString name;
    QRectF rect;  // millimetres on the page
    QString text;  // expanded text; the picture's name for pictures
    double fontSize = 10;
    bool bold = false;
    ReportObject::Align align = ReportObject::Align::Left;
    bool frame = false;
    double lineWidth = 0.2;
};

struct PreparedPage {
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString title;  // the document's caption and number ("销售单 XS0001"), the title of its PDF
    ReportPageSetup page;
    std::vector<PreparedPage> pages;
    std::vector<std::pair<QString, QImage>> pictures;

    int pageCount() const { return int(pages.size()); }
    // All texts of a page joined by line breaks (find, tests).
    QString pageText(int page) const;
    // The first page from `fromPage` on with a text containing `what`
    // (without case), -1 when none.
    int find(const QString& what, int fromPage = 0) const;
    const QImage* picture(const QString& name) const;
};

namespace ReportLayout {

PreparedReport prepare(const ReportTemplate& t, const ReportData& data, const QDateTime& now = QDateTime::currentDateTime());

// Draws one page; the painter's device shows `pxPerMm` pixels per millimetre
// from its origin (the page's top left corner).
void paintPage(QPainter& p, const PreparedReport& r, int page, double pxPerMm, bool paper = true);
// One page as a picture at that scale (preview).
QImage renderPage(const PreparedReport& r, int page, double pxPerMm);
// Pages `from` to `to` (1-based; 0 = all) onto a printer or PDF writer
// whose page size is set already; false when the device cannot be painted.
bool paint(QPagedPaintDevice& device, const PreparedReport& r, int from = 0, int to = 0);
// Writes the report as a PDF file; false when it cannot be written.
bool exportPdf(const PreparedReport& r, const QString& path);
// The name a PDF is written under: ".pdf" added when it lacks it.
QString withPdfSuffix(const QString& path);

}  // namespace ReportLayout
