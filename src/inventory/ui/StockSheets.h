#pragma once
// The three stock sheets on the one sheet frame: transfer TF_KC_Change
// ("库存调拔", F_KC_Change), damage TF_Bsd ("报损单", F_Bsd) and overage
// TF_Byd ("报溢单", F_Byd). They differ in their header (one or two
// warehouses), grid columns, picker mode, line dialog and template; all
// post through the inventory posting service.

#include "inventory/StockPosting.h"
#include "kit/ui/SheetFrame.h"

class ReportHost;

class StockSheetScreen : public SheetFrame {
    Q_OBJECT
public:
    StockSheetScreen(DbConnection& db, Inventory::SheetKind kind, QWidget* parent);

    Inventory::SheetKind stockKind() const { return stock_; }
    // NewDBD / NewBSD / NewBYD: today, the next number, the lines reloaded.
    void NewSheet();
    // SaveDBD / SaveBSD / SaveBYD: checks and posting; true when posted.
    bool SaveSheet();
    // The template with the sheet's lines and variables.
    void setUpReport(ReportHost& host) const;
    Inventory::StockSheet sheetValues() const;

protected:
    void addGoods() override;
    void editLine() override;
    void printSheet() override;
    void saveSheet() override;
    void serialEntered() override;
    void sheetClosing() override;
    bool printPosted() override;
    void startNextSheet() override { NewSheet(); }
    bool eventFilter(QObject* o, QEvent* e) override;
    // The keys the main window hands to the screen of the active tab.
    void keyPressEvent(QKeyEvent* e) override;

private:
    Inventory::SheetKind stock_;
};

class TF_KC_Change : public StockSheetScreen {
    Q_OBJECT
public:
    explicit TF_KC_Change(DbConnection& db, QWidget* parent = nullptr);
};

class TF_Bsd : public StockSheetScreen {
    Q_OBJECT
public:
    explicit TF_Bsd(DbConnection& db, QWidget* parent = nullptr);
};

class TF_Byd : public StockSheetScreen {
    Q_OBJECT
public:
    explicit TF_Byd(DbConnection& db, QWidget* parent = nullptr);
};

// The three sheets and the two queries, by their form names.
void registerInventoryScreens();
