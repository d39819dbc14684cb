/*
 * Joins a report template with its data and hands the pair to the preview, the printer or a PDF
 * file. A load sets the kind, reads its template and empties the data, so variables and datasets
 * have to be set after it. Printing and export lay the report out afresh from the current template
 * and data through prepare(). The preview hook and the printer check are shared by all hosts in
 * the process.
 */
#include "ReportHost.h"

#include "ReportDesigner.h"
#include "ReportPreview.h"
#include "reports/ReportStore.h"

#include "core/Messages.h"
#include "kit/ui/PrintJob.h"

#include <QDebug>
#include <QPagedPaintDevice>

namespace {

std::function<void(TF_ReportPreview&)>& previewHook()
{
    static std::function<void(TF_ReportPreview&)> h;
    return h;
}

std::function<bool()>& printerCheck()
{
    static std::function<bool()> h;
    return h;
}

}  // namespace

ReportHost::ReportHost(QWidget* window) : QObject(window), window_(window) {}

void ReportHost::LoadFromFile(const QString& kind)
{
    kind_ = kind;
    template_ = ReportStore::load(kind);
    data_.clear();
}

void ReportHost::load(const ReportJob& job)
{
    // The order matters: LoadFromFile() clears data_, so the job's data has to come after it.
    LoadFromFile(job.kind);
    data_ = job.data;
}

PreparedReport ReportHost::prepare() const { return ReportLayout::prepare(template_, data_); }

void ReportHost::ShowReport()
{
    TF_ReportPreview dlg(template_, data_, window_);
    if (previewHook()) {
        dlg.show();
        // The dialog is destroyed when this method returns, so a hook must not keep the reference.
        previewHook()(dlg);
        return;
    }
    dlg.exec();
}

bool ReportHost::PrintReport(bool withDialog)
{
    if (!hasPrinter()) {
        // Nothing to print on: the preview shows the document and saves it as PDF.
        ShowReport();
        return true;
    }
    const std::unique_ptr<PrintJob> job = PrintJobs::makeOrSay();
    if (!job) return false;
    job->setFullPage(true);
    // The size is set before the dialog, so a choice made there comes later; paint() then scales
    // to the page the device ends up with.
    job->device().setPageSize(QPageSize(QSizeF(template_.page.width, template_.page.height), QPageSize::Millimeter));
    if (withDialog && !job->choose(window_)) return false;
    return ReportLayout::paint(job->device(), prepare());
}

void ReportHost::setPrinterCheck(std::function<bool()> check) { printerCheck() = std::move(check); }

bool ReportHost::hasPrinter()
{
    if (printerCheck()) return printerCheck()();
    return PrintJobs::anyPrinter();
}

bool ReportHost::exportPdf(const QString& path) const { return ReportLayout::exportPdf(prepare(), path); }

void ReportHost::DesignReport()
{
    if (kind_.isEmpty()) return;
    // The designer gets the file's path, not template_; its edits reach this host only with the
    // next load.
    TF_ReportDesigner dlg(kind_, ReportStore::templatePath(kind_), window_);
    dlg.exec();
}

void ReportHost::setPreviewHook(std::function<void(TF_ReportPreview&)> hook) { previewHook() = std::move(hook); }

QString printFailedAfterSave(const QString& detail)
{
    QString text = QStringLiteral("单据已经保存，但打印失败！");
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    return text;
}

void printAfterSave(QWidget* window, const std::function<void(ReportHost&)>& setUp, bool withDialog)
{
    QString detail;
    try {
        ReportHost host(window);
        setUp(host);
        // False after the print dialog: the clerk cancelled it.
        if (host.PrintReport(withDialog) || withDialog) return;
    } catch (const std::exception& e) {
        // An exception from setUp or from the printing becomes the message's detail; a plain false
        // leaves it empty.
        detail = QString::fromUtf8(e.what());
        qWarning() << "the print after saving failed:" << e.what();
    }
    messages().info(printFailedAfterSave(detail));
}

void showDocument(ReportHost& host, ReportRoutines::Routine r, DbConnection& db, const QString& id)
{
    // The rows are read and copied before the preview opens; nothing stays open.
    host.load(ReportRoutines::gather(r, db, id));
    host.ShowReport();
}
