/*
 * Shows a prepared report one page at a time in a modal dialog. The constructor builds the tool
 * bar and page label, lays the report out once and draws the first page. Changes of page, zoom or
 * paper end in refresh(), which brings the shared page_, zoom_ and prepared_ onto the screen.
 * Printing and PDF export use the same prepared_ pages, so they follow the last page setup but not
 * the zoom.
 */
#include "ReportPreview.h"
#include "core/AppPaths.h"

#include "core/Messages.h"
#include "kit/ui/PrintJob.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds a text-only button to the bar, which owns it; an empty tip falls back to the caption.
QToolButton* tool(QToolBar* bar, const char* name, const QString& text, const QString& tip = QString())
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

// A print job set to the page; null (and said why) without the print module.
std::unique_ptr<PrintJob> jobFor(const ReportPageSetup& pg)
{
    std::unique_ptr<PrintJob> job = PrintJobs::makeOrSay();
    if (!job) return nullptr;
    // Pages are painted from the paper's top left corner, so the job must not start at the
    // margins.
    job->setFullPage(true);
    // QPageSize matches loosely by default: 210 x 297 becomes A4, while an odd size stays a custom
    // one.
    job->device().setPageSize(QPageSize(QSizeF(pg.width, pg.height), QPageSize::Millimeter));
    job->device().setPageMargins(QMarginsF(pg.left, pg.top, pg.right, pg.bottom), QPageLayout::Millimeter);
    return job;
}

}  // namespace

// The template is copied, so a page setup made here leaves the caller's template alone. The data
// is only referenced and read again by each applyPageSetup, so it must outlive the dialog.
TF_ReportPreview::TF_ReportPreview(const ReportTemplate& t, const ReportData& data, QWidget* parent)
    : QDialog(parent), template_(t), data_(data)
{
    setObjectName(QStringLiteral("F_ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    lay->addWidget(ToolBar1);

    ZoomBox = new QComboBox(ToolBar1);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    // The percentage travels as item data; the page-width entry carries 0, which zoom() takes as
    // fit to width.
    for (int z : {50, 75, 100, 150, 200}) ZoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    ZoomBox->addItem(QStringLiteral("页宽"), 0);
    // Entry 2 is 100%, the same as the starting value of zoom_.
    ZoomBox->setCurrentIndex(2);
    ToolBar1->addWidget(ZoomBox);
    // activated comes only from the user's choice, so setCurrentIndex inside setZoom does not call
    // back here.
    connect(ZoomBox, &QComboBox::activated, this, [this](int i) { setZoom(ZoomBox->itemData(i).toInt()); });
    ToolBar1->addSeparator();
    btnFirst = tool(ToolBar1, "btnFirst", QStringLiteral("首页"));
    btnPrior = tool(ToolBar1, "btnPrior", QStringLiteral("上页"));
    PageBox = new QSpinBox(ToolBar1);
    PageBox->setObjectName(QStringLiteral("PageBox"));
    PageBox->setMinimum(1);
    ToolBar1->addWidget(PageBox);
    PagesLabel = new QLabel(ToolBar1);
    ToolBar1->addWidget(PagesLabel);
    btnNext = tool(ToolBar1, "btnNext", QStringLiteral("下页"));
    btnLast = tool(ToolBar1, "btnLast", QStringLiteral("末页"));
    ToolBar1->addSeparator();
    FindEdit = new QLineEdit(ToolBar1);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("查找内容"));
    FindEdit->setMaximumWidth(140);
    ToolBar1->addWidget(FindEdit);
    btnFind = tool(ToolBar1, "btnFind", QStringLiteral("查找"));
    ToolBar1->addSeparator();
    btnPageSetup = tool(ToolBar1, "btnPageSetup", QStringLiteral("页面设置"));
    btnPrint = tool(ToolBar1, "btnPrint", QStringLiteral("打印"));
    btnPdf = tool(ToolBar1, "btnPdf", QStringLiteral("导出PDF"));
    btnClose = tool(ToolBar1, "btnClose", QStringLiteral("关闭"));

    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Scroll->setBackgroundRole(QPalette::Dark);
    PageView = new QLabel;
    PageView->setObjectName(QStringLiteral("PageView"));
    Scroll->setWidget(PageView);
    lay->addWidget(Scroll, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { showPage(prepared_.pageCount() - 1); });
    // The box counts from 1 and page_ from 0; a value that already matches the shown page is
    // ignored.
    connect(PageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != page_) showPage(v - 1);
    });
    auto find = [this] {
        if (!findNext(FindEdit->text()))
            messages().info(QStringLiteral("没有找到“%1”！").arg(FindEdit->text()));
    };
    connect(btnFind, &QToolButton::clicked, this, find);
    connect(FindEdit, &QLineEdit::returnPressed, this, find);
    connect(btnPageSetup, &QToolButton::clicked, this, &TF_ReportPreview::pageSetupClicked);
    connect(btnPrint, &QToolButton::clicked, this, &TF_ReportPreview::printClicked);
    connect(btnPdf, &QToolButton::clicked, this, &TF_ReportPreview::pdfClicked);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);

    // The pages must exist before refresh(), which takes the page count and the paper width from
    // them.
    prepared_ = ReportLayout::prepare(template_, data_);
    // At most 980 x 760, less on a small screen: the fallback of 1024 x 768 gives 980 x 728, as 40
    // pixels of height stay free.
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1024, 768);
    resize(std::min(980, avail.width()), std::min(760, avail.height() - 40));
    refresh();
}

// Pixels per millimetre for renderPage. At 96 dpi, 100% is 96 / 25.4 = 3.78 and 150% is 5.67. Fit
// to width divides the viewport, less 20 pixels, by the paper's width: 960 pixels on 210 mm give
// 940 / 210 = 4.48, and never below 0.5.
double TF_ReportPreview::zoom() const
{
    const double screenPxPerMm = logicalDpiX() / 25.4;
    if (zoom_ > 0) return screenPxPerMm * zoom_ / 100.0;
    const int w = Scroll->viewport()->width() - 20;
    return std::max(0.5, w / prepared_.page.width);
}

// A percentage that is not in the list still applies; the box then keeps its old entry.
void TF_ReportPreview::setZoom(int percent)
{
    zoom_ = percent;
    const int i = ZoomBox->findData(percent);
    if (i >= 0) ZoomBox->setCurrentIndex(i);
    refresh();
}

void TF_ReportPreview::showPage(int page)
{
    // The buttons may ask for a page beyond either end. The inner max keeps the upper bound from
    // being -1 for a report without pages, as clamp needs low <= high.
    page_ = std::clamp(page, 0, std::max(0, prepared_.pageCount() - 1));
    refresh();
}

void TF_ReportPreview::refresh()
{
    // A report without pages counts as one, so the box keeps a valid range and all four page
    // buttons are off.
    const int n = std::max(1, prepared_.pageCount());
    page_ = std::clamp(page_, 0, n - 1);
    {
        // Without the blocker the box's valueChanged handler would run in the middle of this
        // refresh.
        const QSignalBlocker b(PageBox);
        PageBox->setMaximum(n);
        PageBox->setValue(page_ + 1);
    }
    PagesLabel->setText(QStringLiteral(" / %1 页 ").arg(n));
    btnFirst->setEnabled(page_ > 0);
    btnPrior->setEnabled(page_ > 0);
    btnNext->setEnabled(page_ < n - 1);
    btnLast->setEnabled(page_ < n - 1);
    const QImage img = ReportLayout::renderPage(prepared_, page_, zoom());
    PageView->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not size its widget by itself here, so the label takes the picture's
    // size and the scroll bars follow it.
    PageView->resize(img.size());
}

bool TF_ReportPreview::findNext(const QString& text)
{
    if (text.isEmpty()) return false;
    // Starts after the current page, then wraps to the first. The second pass also covers the
    // current page, so a text found only there returns true and the view stays put.
    int p = prepared_.find(text, page_ + 1);
    if (p < 0) p = prepared_.find(text, 0);
    if (p < 0) return false;
    showPage(p);
    return true;
}

void TF_ReportPreview::applyPageSetup(const ReportPageSetup& page)
{
    template_.page = page;
    prepared_ = ReportLayout::prepare(template_, data_);
    // The page number is kept and cut to the new count: on page 5 of 5, a setup that gives 3 pages
    // shows page 3.
    refresh();
}

bool TF_ReportPreview::exportPdfTo(const QString& path) const { return ReportLayout::exportPdf(prepared_, path); }

void TF_ReportPreview::pageSetupClicked()
{
    // A temporary job carries the current paper into the dialog and the chosen one back; without
    // the print module or after Cancel nothing changes.
    const std::unique_ptr<PrintJob> job = jobFor(template_.page);
    if (!job || !job->setUpPage(this)) return;
    const QPageLayout l = job->device().pageLayout();
    // Points are 1/72 inch, and the product of a QSize and a factor is rounded to whole
    // millimetres: A4's 595 x 842 points give 209.9 x 297.04, thus 210 x 297.
    const QSizeF size = l.fullRectPoints().size() * (25.4 / 72.0);
    const QMarginsF m = l.margins(QPageLayout::Millimeter);
    ReportPageSetup pg;
    pg.width = size.width();
    pg.height = size.height();
    pg.left = m.left();
    pg.top = m.top();
    pg.right = m.right();
    pg.bottom = m.bottom();
    applyPageSetup(pg);
}

void TF_ReportPreview::printClicked()
{
    // template_.page is also the paper prepared_ was laid out for, since applyPageSetup changes
    // both together.
    const std::unique_ptr<PrintJob> job = jobFor(template_.page);
    if (!job || !job->choose(this, 1, std::max(1, prepared_.pageCount()))) return;
    // Set again after the dialog, so that painting starts at the paper's corner on the printer
    // just chosen.
    job->setFullPage(true);
    ReportLayout::paint(job->device(), prepared_, job->fromPage(), job->toPage());
}

void TF_ReportPreview::pdfClicked()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), AppPaths::documentsDir(), QStringLiteral("PDF 文件 (*.pdf)"));
    // Cancel gives an empty path.
    if (path.isEmpty()) return;
    path = ReportLayout::withPdfSuffix(path);
    if (!exportPdfTo(path)) messages().info(QStringLiteral("文件不能写入：") + path);
}
