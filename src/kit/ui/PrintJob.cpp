/*
 * Passes print requests on to the print module through function pointers taken from one shared
 * module object. Making a job reports why the module did not open, while the other requests fall
 * back to false, nothing or an empty string.
 */
#include "PrintJob.h"

#include "core/Messages.h"
#include "core/SystemLibrary.h"

#include <QPagedPaintDevice>

namespace PrintJobs {

namespace {

// The order of the names fixes the indexes used below: 0 makes a job, 1 asks for printers, 2
// describes, 3 gives the PDF file.
SystemLibrary::Module& module()
{
    static SystemLibrary::Module m(kFileName, "打印", {"qutovuMakePrintJob", "qutovuAnyPrinter", "qutovuDescribePrinter", "qutovuPrinterPdfFile"});
    return m;
}

// The cast is unchecked, so F must match the signature of the module's function at index i.
template <class F>
F function(int i)
{
    void* const* f = module().functions(nullptr);
    return f ? reinterpret_cast<F>(f[i]) : nullptr;
}

// Only a printer (QInternal::Printer) needs the module's look at it.
bool isPrinter(const QPagedPaintDevice& device) { return device.devType() == QInternal::Printer; }

}  // namespace

std::unique_ptr<PrintJob> make(QString* error)
{
    void* const* f = module().functions(error);
    if (!f) return nullptr;
    return std::unique_ptr<PrintJob>(reinterpret_cast<PrintJob* (*)()>(f[0])());
}

std::unique_ptr<PrintJob> makeOrSay()
{
    QString error;
    std::unique_ptr<PrintJob> job = make(&error);
    if (!job) messages().error(error);
    return job;
}

bool anyPrinter()
{
    const auto any = function<bool (*)()>(1);
    return any && any();
}

void describe(QPagedPaintDevice& device, const QString& title, const QString& creator)
{
    if (!isPrinter(device)) return;
    if (const auto f = function<void (*)(QPagedPaintDevice*, const QString&, const QString&)>(2)) f(&device, title, creator);
}

QString pdfFile(QPagedPaintDevice& device)
{
    if (!isPrinter(device)) return {};
    const auto f = function<QString (*)(QPagedPaintDevice*)>(3);
    return f ? f(&device) : QString();
}

bool loaded() { return module().opened(); }

}  // namespace PrintJobs
