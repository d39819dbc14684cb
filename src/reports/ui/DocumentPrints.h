#pragma once
// The document prints of the main window's report component: the posted or
// red-reversed document of that number, loaded, filled and previewed. The
// main window is the one owner (it hands over its connection and keeps the
// prints reachable under their names); screens reach the prints through
// documentPrints(), which is null while no main window exists, so a screen
// shown alone (a test) falls back to a report host of its own.

#include <QString>

class DbConnection;
class QWidget;
class ReportHost;

class DocumentPrints {
public:
    explicit DocumentPrints(QWidget* window);
    virtual ~DocumentPrints();
    DocumentPrints(const DocumentPrints&) = delete;
    DocumentPrints& operator=(const DocumentPrints&) = delete;

    // The report component, made on first use.
    ReportHost* RMReport1 = nullptr;
    ReportHost& reportHost();

    // The report centre's "F_Report" and the printer setup "F_Print_Setup",
    // registered with the screen registry; the defaults the program folder
    // lacks are installed (never over a shop's own).
    void registerReportScreens();

    void PrintRK(const QString& id);
    void PrintTH(const QString& id);
    void PrintXS(const QString& id);
    void PrintXSTH(const QString& id);
    void PrintDBD(const QString& id);
    void PrintBSD(const QString& id);
    void PrintBYD(const QString& id);
    void PrintWXD(const QString& id);
    void PrintGJD(const QString& id);
    void PrintSKD(const QString& id);
    void PrintFKD(const QString& id);
    void PrintRK_HC(const QString& id);
    void PrintTH_HC(const QString& id);
    void PrintXS_HC(const QString& id);
    void PrintXSTH_HC(const QString& id);
    void PrintDBD_HC(const QString& id);
    void PrintBSD_HC(const QString& id);
    void PrintBYD_HC(const QString& id);
    void PrintWXD_HC(const QString& id);

protected:
    // The connection the prints read (the session's).
    virtual DbConnection& printConnection() = 0;

private:
    QWidget* window_;
};

// The main window's prints, or null when there is none.
DocumentPrints* documentPrints();
