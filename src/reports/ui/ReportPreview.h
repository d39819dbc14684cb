#pragma once
// The print preview: zoom, pages, find, page setup, print, PDF export and
// close. Modal; its pages are prepared when it opens.

#include "ReportLayout.h"
#include "reports/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;

class TF_ReportPreview : public QDialog {
    Q_OBJECT
public:
    TF_ReportPreview(const ReportTemplate& t, const ReportData& data, QWidget* parent = nullptr);

    QToolBar* ToolBar1 = nullptr;
    QComboBox* ZoomBox = nullptr;
    QSpinBox* PageBox = nullptr;
    QLabel* PagesLabel = nullptr;
    QLineEdit* FindEdit = nullptr;
    QScrollArea* Scroll = nullptr;
    QLabel* PageView = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnPageSetup = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnPdf = nullptr;
    QToolButton* btnClose = nullptr;

    const PreparedReport& prepared() const { return prepared_; }
    int currentPage() const { return page_; }
    void showPage(int page);
    // Zoom in percent of the paper's size; 0 fits the page's width.
    void setZoom(int percent);
    double zoom() const;
    // The next page with the text (from the one after the current); false
    // when there is none.
    bool findNext(const QString& text);
    // The page setup: new paper and margins, pages prepared again.
    void applyPageSetup(const ReportPageSetup& page);
    bool exportPdfTo(const QString& path) const;

private:
    void pageSetupClicked();
    void printClicked();
    void pdfClicked();
    void refresh();

    ReportTemplate template_;
    const ReportData& data_;
    PreparedReport prepared_;
    int page_ = 0;
    int zoom_ = 100;
};
