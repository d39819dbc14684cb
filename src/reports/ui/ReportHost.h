#pragma once
// The report component of the main window (Form1.RMReport1): load a
// template, set variables, bind datasets, preview, print (direct or with
// the print dialog), export PDF, design. Every load reads the template
// file afresh; a missing or broken file gives the default of its kind.

#include "reports/ReportRoutines.h"
#include "reports/ReportTemplate.h"
#include "ReportLayout.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class TF_ReportPreview;

class ReportHost : public QObject {
    Q_OBJECT
public:
    explicit ReportHost(QWidget* window = nullptr);

    // The kind's template from the program folder; the data is cleared.
    void LoadFromFile(const QString& kind);
    // A job of the printing routines: its template, data and company block.
    void load(const ReportJob& job);

    void setVariable(const QString& name, const QString& value) { data_.setVariable(name, value); }
    void bind(const QString& dataset, const ResultSet& rows) { data_.bind(dataset, rows); }
    ReportData& data() { return data_; }
    ReportTemplate& reportTemplate() { return template_; }
    const QString& kind() const { return kind_; }

    PreparedReport prepare() const;
    // The modal preview; returns when it is closed.
    void ShowReport();
    // Prints on the default printer, or after the print dialog; false when
    // nothing was printed. With no printer installed the preview opens
    // instead (it saves a PDF) and the print counts as done.
    bool PrintReport(bool withDialog);
    bool exportPdf(const QString& path) const;
    // The designer on the loaded template's file, modally.
    void DesignReport();

    // Test seam: called with the preview instead of running it modally.
    static void setPreviewHook(std::function<void(TF_ReportPreview&)> hook);
    // Test seam: whether a printer is installed (null: ask the system).
    static void setPrinterCheck(std::function<bool()> check);
    static bool hasPrinter();

private:
    QPointer<QWidget> window_;
    QString kind_;
    ReportTemplate template_;
    ReportData data_;
};

// The print of a document just saved ("保存后打印单据"): setUp loads the
// report, then it prints (after the print dialog when withDialog). The save
// stands whatever happens; a print that fails tells the clerk so.
void printAfterSave(QWidget* window, const std::function<void(ReportHost&)>& setUp, bool withDialog = false);
// What the clerk is told then: the document was saved, its print failed.
QString printFailedAfterSave(const QString& detail = QString());

// Loads, fills and previews one document print of the routines.
void showDocument(ReportHost& host, ReportRoutines::Routine r, DbConnection& db, const QString& id);
