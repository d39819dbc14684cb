#pragma once
// A print on a printer: the paged paint device to paint on and the dialogs
// that set it up. The printers come from the print module
// (libqutovu_print.so, beside the program), opened at the first print: the
// program's start then does not load the print support library.

#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QWidget;

class PrintJob {
public:
    virtual ~PrintJob() = default;
    // The printer (at high resolution) to paint on.
    virtual QPagedPaintDevice& device() = 0;
    virtual void setFullPage(bool on) = 0;
    // The print dialog, offering the pages from `firstPage` to `lastPage`
    // when given; false when it is cancelled.
    virtual bool choose(QWidget* parent, int firstPage = 0, int lastPage = 0) = 0;
    // The pages chosen in the print dialog, counted from 1; 0 and 0 for all.
    virtual int fromPage() const = 0;
    virtual int toPage() const = 0;
    // The page setup dialog; false when it is cancelled.
    virtual bool setUpPage(QWidget* parent) = 0;
    // The preview dialog named `name`, painted by `paint` whenever it asks
    // (on a printer of the orientation chosen in it).
    virtual void preview(QWidget* parent, const QString& name, const std::function<void(QPagedPaintDevice&)>& paint) = 0;
};

namespace PrintJobs {

inline constexpr const char* kFileName = "libqutovu_print.so";

// A new print job; null with a readable reason in `error` when the print
// module cannot be opened.
std::unique_ptr<PrintJob> make(QString* error = nullptr);
// A new print job; null, once the reason is shown, without the module.
std::unique_ptr<PrintJob> makeOrSay();
// Whether the machine has a printer (false without the print module).
bool anyPrinter();
// When `device` is a printer: its document name and creator.
void describe(QPagedPaintDevice& device, const QString& title, const QString& creator);
// The PDF file a printer writes to; empty when `device` is no printer or
// prints on paper.
QString pdfFile(QPagedPaintDevice& device);
// Whether the module has been opened in this process.
bool loaded();

}  // namespace PrintJobs
