// The print module: print jobs, their dialogs and the printers installed,
// through Qt Print Support, opened by the program at its first print
// (kit/ui/PrintJob.h).

#include "PrintJob.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// One QPrinter serves all the dialogs and the painting, so what is set in the page setup or the
// print dialog still holds when the caller paints on device().
class QtPrintJob : public PrintJob {
public:
    QtPrintJob() : printer_(QPrinter::HighResolution) {}
    QPagedPaintDevice& device() override { return printer_; }
    void setFullPage(bool on) override { printer_.setFullPage(on); }
    bool choose(QWidget* parent, int firstPage, int lastPage) override
    {
        QPrintDialog dlg(&printer_, parent);
        // With lastPage at 0 the dialog gets no page limits; 1 and 5 offer the pages 1 to 5.
        if (lastPage > 0) dlg.setMinMax(firstPage, lastPage);
        return dlg.exec() == QDialog::Accepted;
    }
    // The printer's page numbers count only when a page range was chosen; another choice gives 0.
    int fromPage() const override { return printer_.printRange() == QPrinter::PageRange ? printer_.fromPage() : 0; }
    int toPage() const override { return printer_.printRange() == QPrinter::PageRange ? printer_.toPage() : 0; }
    bool setUpPage(QWidget* parent) override
    {
        QPageSetupDialog dlg(&printer_, parent);
        return dlg.exec() == QDialog::Accepted;
    }
    void preview(QWidget* parent, const QString& name, const std::function<void(QPagedPaintDevice&)>& paint) override
    {
        QPrintPreviewDialog dlg(&printer_, parent);
        dlg.setObjectName(name);
        // Capturing `paint` by reference holds because exec() returns only after the dialog has
        // closed.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) { paint(*p); });
        dlg.exec();
    }

private:
    QPrinter printer_;
};

}  // namespace

// C linkage keeps the plain name by which the module's table finds the function. The caller owns
// the job; PrintJobs::make puts it into a unique_ptr.
extern "C" __attribute__((visibility("default"))) PrintJob* qutovuMakePrintJob() { return new QtPrintJob; }

extern "C" __attribute__((visibility("default"))) bool qutovuAnyPrinter()
{
    // The list of names is asked for only when there is no default printer.
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinterNames().isEmpty();
}

extern "C" __attribute__((visibility("default"))) void qutovuDescribePrinter(QPagedPaintDevice* device, const QString& title,
                                                                             const QString& creator)
{
    // A device that is no QPrinter gives a null pointer here and is left as it is.
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        printer->setDocName(title);
        printer->setCreator(creator);
    }
}

extern "C" __attribute__((visibility("default"))) QString qutovuPrinterPdfFile(QPagedPaintDevice* device)
{
    auto* printer = dynamic_cast<QPrinter*>(device);
    return printer && printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
}
