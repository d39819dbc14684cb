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

class QPrinter;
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
    // nothing was printed.
    bool PrintReport(bool withDialog);
    bool exportPdf(const QString& path) const;
    // The designer on the loaded template's file, modally.
    void DesignReport();

    // Test seam: called with the preview instead of running it modally.
    static void setPreviewHook(std::function<void(TF_ReportPreview&)> hook);

private:
    QPointer<QWidget> window_;
    QString kind_;
    ReportTemplate template_;
    ReportData data_;
};

// Loads, fills and previews one document print of the routines.
void showDocument(ReportHost& host, ReportRoutines::Routine r, DbConnection& db, const QString& id);
