#include "PrintJob.h"

#include "core/SystemLibrary.h"

#include <QPagedPaintDevice>

#include <atomic>

namespace PrintJobs {

namespace {

std::atomic<bool> opened{false};

struct Module {
    PrintJob* (*make)() = nullptr;
    bool (*anyPrinter)() = nullptr;
    void (*describe)(QPagedPaintDevice*, const QString&, const QString&) = nullptr;
    QString (*pdfFile)(QPagedPaintDevice*) = nullptr;
};

// The module's functions, opened at the first call; a failed opening is
// tried again at the next.
const Module* module(QString* error)
{
    static QMutex mutex;
    static Module table;
    QMutexLocker lock(&mutex);
    if (table.make) return &table;
    const char* const names[] = {"qutovuMakePrintJob", "qutovuAnyPrinter", "qutovuDescribePrinter", "qutovuPrinterPdfFile"};
    void* a[4] = {};
    QString reason;
    if (!SystemLibrary::loadModule(kFileName, SystemLibrary::moduleFolders(), names, a, 4, &reason)) {
        if (error) *error = QStringLiteral("无法加载打印组件：%1").arg(reason);
        return nullptr;
    }
    table.anyPrinter = reinterpret_cast<decltype(table.anyPrinter)>(a[1]);
    table.describe = reinterpret_cast<decltype(table.describe)>(a[2]);
    table.pdfFile = reinterpret_cast<decltype(table.pdfFile)>(a[3]);
    table.make = reinterpret_cast<decltype(table.make)>(a[0]);
    opened = true;
    return &table;
}

// Only a printer (QInternal::Printer) needs the module's look at it.
bool isPrinter(const QPagedPaintDevice& device) { return device.devType() == QInternal::Printer; }

}  // namespace

std::unique_ptr<PrintJob> make(QString* error)
{
    const Module* m = module(error);
    return m ? std::unique_ptr<PrintJob>(m->make()) : nullptr;
}

bool anyPrinter()
{
    const Module* m = module(nullptr);
    return m && m->anyPrinter();
}

void describe(QPagedPaintDevice& device, const QString& title, const QString& creator)
{
    if (!isPrinter(device)) return;
    if (const Module* m = module(nullptr)) m->describe(&device, title, creator);
}

QString pdfFile(QPagedPaintDevice& device)
{
    if (!isPrinter(device)) return {};
    const Module* m = module(nullptr);
    return m ? m->pdfFile(&device) : QString();
}

bool loaded() { return opened; }

}  // namespace PrintJobs
