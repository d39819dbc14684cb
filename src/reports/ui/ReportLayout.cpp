/*
 * Turns a template and its data into pages of positioned items, then paints those pages through a
 * QPainter. prepare() works in millimetres and in two passes: the first gives each placed band its
 * page, position and height, the second creates the items once the page count is known.
 * paintPage() multiplies by the pixels of a millimetre, so image, printer and PDF share one layout
 * and differ in scale. Measuring and painting use the same font and padding, so a row grown for
 * wrapped text is painted by the rules it was measured with.
 */
#include "ReportLayout.h"

#include "kit/ui/PdfOutput.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

// One band set down on a page by the first pass of prepare(). The pointer leads into the template,
// which must stay unchanged until the second pass is done. Row -1 with an empty dataset marks a
// band not tied to a data row.
struct Placement {
    const ReportBand* band;
    QString dataset;
    int row;
    int page;
    double y;
    double height;  // the band's height on this row (a row grows with its longest cell)
};

// Inner padding of a text cell, millimetres: the text keeps off the frame.
constexpr double kPadX = 1.0;
constexpr double kPadY = 0.6;
// The scale texts are measured at (pixels a millimetre).
constexpr double kMeasureScale = 20.0;

QFont reportFont(double fontSize, bool bold, double pxPerMm)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    // Points become whole pixels at the given scale: 10 pt is 3.53 mm, so 71 pixels at 20 a
    // millimetre and 83 at 600 dpi. The floor of 1 is there because Qt rejects a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(fontSize * 25.4 / 72.0 * pxPerMm))));
    f.setBold(bold);
    // Without shaping the PDF keeps a text layer that reads back
    // (shaped Latin runs of the CJK font lose their digits there).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The height a text needs in a cell of that width, millimetres.
double textHeight(const QString& text, double width, double fontSize, bool bold)
{
    if (text.isEmpty()) return 0;
    const QFontMetricsF fm(reportFont(fontSize, bold, kMeasureScale));
    // A 40 mm cell leaves 38 mm for text, 760 pixels at the measuring scale. The floor keeps a
    // cell narrower than its padding from giving a negative width; the rectangle's huge height
    // lets the text wrap freely.
    const double inner = std::max(1.0, (width - 2 * kPadX) * kMeasureScale);
    const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e7), int(Qt::AlignLeft | Qt::TextWordWrap), text);
    return r.height() / kMeasureScale + 2 * kPadY;
}

bool isLineBand(const ReportBand& b)
{
    return b.type == ReportBand::Type::MasterData || b.type == ReportBand::Type::DetailData;
}

// A line of the table is as tall as its longest cell needs (never less than
// designed): a long goods name wraps onto further lines instead of being cut.
double rowHeight(const ReportBand& b, const TokenContext& ctx)
{
    double h = b.height;
    if (!isLineBand(b)) return h;
    for (const ReportObject& o : b.objects) {
        if (o.kind != ReportObject::Kind::Text) continue;
        // The cell's offset in the band counts too: a text at y 1 that needs 9 mm asks for 10, so
        // a 6 mm row becomes 10 mm tall.
        const double need = o.y + textHeight(ReportTokens::expand(o.text, ctx), o.w, o.fontSize, o.bold);
        h = std::max(h, need);
    }
    return h;
}

// Cells that reach the band's bottom grow with their row.
bool reachesBottom(const ReportObject& o, const ReportBand& b) { return o.y + o.h >= b.height - 1e-6; }

// Raw pixels are taken only when the buffer holds every row; otherwise the encoded bytes are
// tried. The result is a null image when neither works, which the caller has to check.
QImage toImage(const ReportPicture& p)
{
    if (p.width > 0 && p.height > 0 && p.rgb.size() >= qsizetype(p.width) * p.height * 3)
        return QImage(reinterpret_cast<const uchar*>(p.rgb.constData()), p.width, p.height, p.width * 3,
                      QImage::Format_RGB888)
            .copy();
    QImage img;
    if (!p.encoded.isEmpty()) img.loadFromData(p.encoded);
    return img;
}

}  // namespace

QString PreparedReport::pageText(int page) const
{
    QStringList parts;
    if (page < 0 || page >= pageCount()) return QString();
    for (const PreparedItem& it : pages[size_t(page)].items)
        if (it.kind == ReportObject::Kind::Text) parts << it.text;
    return parts.join(QLatin1Char('\n'));
}

// Gives the zero-based index of the first matching page, or -1 when there is none or the search
// text is empty. A negative start counts as 0, and the search does not wrap round to earlier
// pages.
int PreparedReport::find(const QString& what, int fromPage) const
{
    if (what.isEmpty()) return -1;
    for (int p = std::max(0, fromPage); p < pageCount(); ++p)
        for (const PreparedItem& it : pages[size_t(p)].items)
            if (it.kind == ReportObject::Kind::Text && it.text.contains(what, Qt::CaseInsensitive)) return p;
    return -1;
}

// The result points into pictures, so it must not be kept once that list changes.
const QImage* PreparedReport::picture(const QString& name) const
{
    for (const auto& [n, img] : pictures)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return &img;
    return nullptr;
}

namespace ReportLayout {

PreparedReport prepare(const ReportTemplate& t, const ReportData& data, const QDateTime& now)
{
    using T = ReportBand::Type;
    PreparedReport out;
    out.page = t.page;
    out.title = ReportKinds::caption(t.kind);
    if (const QString* number = data.variable(QStringLiteral("单号")); number && !number->isEmpty())
        out.title += QLatin1Char(' ') + *number;
    const double top = t.page.top;
    const double bottom = t.page.height - t.page.bottom;
    const ReportBand* header = t.band(T::PageHeader);
    const ReportBand* footer = t.band(T::PageFooter);
    const double headerH = header ? header->height : 0;
    const double footerH = footer ? footer->height : 0;
    const double bodyBottom = bottom - footerH;

    // First pass: where every band goes. Band heights are fixed, so the
    // page count is known before any text is expanded.
    std::vector<Placement> placed;
    int page = 0;
    double y = top + headerH;
    bool inLines = false;
    const ReportBand* columnHeader = t.band(T::ColumnHeader);
    auto newPage = [&] {
        ++page;
        y = top + headerH;
        // Only a break among the master rows repeats the column header.
        if (inLines && columnHeader) {
            placed.push_back({columnHeader, QString(), -1, page, y, columnHeader->height});
            y += columnHeader->height;
        }
    };
    TokenContext measure;
    measure.data = &data;
    measure.now = now;
    measure.defaults = &t.variables;
    auto place = [&](const ReportBand* b, const QString& dataset, int row) {
        if (!b) return;
        measure.dataset = dataset;
        measure.row = row;
        const double h = rowHeight(*b, measure);
        // A band moves on when it would cross into the footer: with the body ending at 277, a 6 mm
        // row at 274 would reach 280. The second test keeps a band taller than the body from
        // leaving an empty page before it. The 1e-9 absorbs rounding, so an exact fit stays.
        if (y + h > bodyBottom + 1e-9 && y > top + headerH + (inLines && columnHeader ? columnHeader->height : 0) + 1e-9)
            newPage();
        placed.push_back({b, dataset, row, page, y, h});
        y += h;
    };
    place(t.band(T::Title), QString(), -1);
    if (const ReportBand* master = t.band(T::MasterData)) {
        place(columnHeader, QString(), -1);
        // Set only after the first column header is placed; otherwise a page break caused by that
        // header would put it on the new page twice.
        inLines = true;
        const QString ds = master->dataset();
        for (int r = 0; r < data.rowCount(ds); ++r) place(master, ds, r);
        inLines = false;
    } else {
        place(columnHeader, QString(), -1);
    }
    place(t.band(T::DataFooter), QString(), -1);
    if (const ReportBand* detail = t.band(T::DetailData)) {
        const QString ds = detail->dataset();
        for (int r = 0; r < data.rowCount(ds); ++r) place(detail, ds, r);
    }
    place(t.band(T::Summary), QString(), -1);
    const int pages = page + 1;
    out.pages.resize(size_t(pages));

    auto emitBand = [&](const ReportBand& b, const QString& dataset, int row, int pg, double by, double bh) {
        // What the first pass added to the designed height. A 6 mm row placed at 10 mm has 4,
        // which goes to the objects reaching its bottom edge, so their frames stay level; the
        // others keep their size.
        const double grown = bh - b.height;
        TokenContext ctx;
        ctx.data = &data;
        ctx.dataset = dataset;
        ctx.row = row;
        ctx.page = pg + 1;
        ctx.pages = pages;
        ctx.now = now;
        ctx.defaults = &t.variables;
        for (const ReportObject& o : b.objects) {
            PreparedItem it;
            it.kind = o.kind;
            it.name = o.name;
            it.rect = QRectF(t.page.left + o.x, by + o.y, o.w, o.h + (grown > 0 && reachesBottom(o, b) ? grown : 0));
            it.fontSize = o.fontSize;
            it.bold = o.bold;
            it.align = o.align;
            it.frame = o.frame;
            it.lineWidth = o.lineWidth;
            if (o.kind == ReportObject::Kind::Text) it.text = ReportTokens::expand(o.text, ctx);
            else if (o.kind == ReportObject::Kind::Picture) it.text = o.text.isEmpty() ? o.name : o.text;
            out.pages[size_t(pg)].items.push_back(std::move(it));
        }
    };
    // Header and footer items go in before the body's, and painting follows that order, so the
    // body lies on top where they overlap.
    for (int pg = 0; pg < pages; ++pg) {
        if (header) emitBand(*header, QString(), -1, pg, top, header->height);
        if (footer) emitBand(*footer, QString(), -1, pg, bodyBottom, footer->height);
    }
    for (const Placement& p : placed) emitBand(*p.band, p.dataset, p.row, p.page, p.y, p.height);

    for (const ReportBand& b : t.bands)
        for (const ReportObject& o : b.objects) {
            if (o.kind != ReportObject::Kind::Picture) continue;
            const QString name = o.text.isEmpty() ? o.name : o.text;
            // Names compare without case and the first usable image wins, so a picture shared by
            // several objects is stored once. One that cannot be decoded is left out, and
            // paintPage() then draws nothing for it.
            if (out.picture(name)) continue;
            if (const ReportPicture* pic = data.picture(name)) {
                const QImage img = toImage(*pic);
                if (!img.isNull()) out.pictures.emplace_back(name, img);
            }
        }
    return out;
}

void paintPage(QPainter& p, const PreparedReport& r, int page, double k, bool paper)
{
    if (page < 0 || page >= r.pageCount()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (paper) p.fillRect(QRectF(0, 0, r.page.width * k, r.page.height * k), Qt::white);
    auto px = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    for (const PreparedItem& it : r.pages[size_t(page)].items) {
        QPen pen(Qt::black);
        // At least half a pixel, so thin lines survive a small scale: 0.1 mm at 4 pixels a
        // millimetre would be 0.4.
        pen.setWidthF(std::max(0.5, it.lineWidth * k));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF box = px(it.rect);
        switch (it.kind) {
        case ReportObject::Kind::Line:
            // A line runs along the longer side of its box.
            if (it.rect.width() >= it.rect.height()) p.drawLine(box.topLeft(), box.topRight());
            else p.drawLine(box.topLeft(), box.bottomLeft());
            break;
        case ReportObject::Kind::Rect: p.drawRect(box); break;
        case ReportObject::Kind::Picture:
            if (const QImage* img = r.picture(it.text)) {
                // The picture keeps its proportions and sits at the top left: a square one in a 40
                // by 20 mm box is drawn 20 by 20.
                const QSizeF s = QSizeF(img->size()).scaled(box.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(box.topLeft(), s), *img);
            }
            break;
        case ReportObject::Kind::Text: {
            if (it.frame) p.drawRect(box);
            p.setFont(reportFont(it.fontSize, it.bold, k));
            const Qt::Alignment h = it.align == ReportObject::Align::Centre  ? Qt::AlignHCenter
                                    : it.align == ReportObject::Align::Right ? Qt::AlignRight
                                                                             : Qt::AlignLeft;
            const double padX = kPadX * k, padY = kPadY * k;
            // The clip is for this text alone; without the inner save and restore it would also
            // cut the items painted after it.
            p.save();
            p.setClipRect(box);
            p.drawText(box.adjusted(padX, padY, -padX, -padY), int(h | Qt::AlignVCenter | Qt::TextWordWrap), it.text);
            p.restore();
            break;
        }
        }
    }
    p.restore();
}

QImage renderPage(const PreparedReport& r, int page, double k)
{
    // Sizes round up, so a fraction of a pixel at the right or bottom edge still belongs to the
    // image.
    QImage img(int(std::ceil(r.page.width * k)), int(std::ceil(r.page.height * k)), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, r, page, k);
    return img;
}

bool paint(QPagedPaintDevice& device, const PreparedReport& r, int from, int to)
{
    // from and to count from 1, and 0 leaves that end open: 2 to 3 gives indexes 1 and 2, and a to
    // beyond the end stops at the last page. An empty range prints nothing and counts as success.
    const int first = from > 0 ? from - 1 : 0;
    const int last = to > 0 ? std::min(to, r.pageCount()) - 1 : r.pageCount() - 1;
    if (first > last) return true;
    PdfOutput::describe(device, r.title);
    QPainter p(&device);
    if (!p.isActive()) return false;
    const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
    // The scale comes from the device's full page width, so the report fills the width of the
    // paper in use even when it differs from the template's.
    const double k = full.width() / r.page.width;
    for (int i = first; i <= last; ++i) {
        if (i > first) device.newPage();
        paintPage(p, r, i, k, false);
    }
    p.end();
    PdfOutput::finished(device);
    return true;
}

QString withPdfSuffix(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

bool exportPdf(const PreparedReport& r, const QString& path)
{
    QPdfWriter w(path);
    if (!w.setPageSize(QPageSize(QSizeF(r.page.width, r.page.height), QPageSize::Millimeter))) return false;
    // The items already include the template's margins, so the writer must add none of its own.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(600);
    PdfOutput::describe(w, r.title);
    QPainter p;
    if (!p.begin(&w)) return false;
    const double k = 600 / 25.4;
    for (int i = 0; i < r.pageCount(); ++i) {
        if (i > 0) w.newPage();
        paintPage(p, r, i, k, false);
    }
    // end() has to finish the file before mendTextLayer() gets its path; if it fails, the mending
    // is skipped and the export returns false.
    return p.end() && PdfOutput::mendTextLayer(path);
}

}  // namespace ReportLayout
