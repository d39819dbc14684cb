#pragma once
// The exchange sheet TF_S_HH: goods taken back from a customer and goods
// given out in one document, on the sheet frame. The frame's grid holds the
// goods given out (its warehouse and serial box are the given-out side's);
// the sheet adds the returned side's grid, warehouse, buttons and serial
// box above it. Lines taken back live in T_Table with a negative quantity
// and are shown positive. Saving always posts (no hold, no open).

#include "kit/ui/SheetFrame.h"
#include "sales/ExchangePosting.h"
#include "sales/SaleAmounts.h"

class DataGrid;
class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportHost;

class TF_S_HH : public SheetFrame {
    Q_OBJECT
public:
    explicit TF_S_HH(DbConnection& db, QWidget* parent = nullptr);

    // The returned side.
    QComboBox* ReturnWarehouse = nullptr;  // 退回仓库：
    QLineEdit* Edit9 = nullptr;            // return serial box
    DataGrid* DBGridEh2 = nullptr;         // goods taken back
    QPushButton* ReturnAdd = nullptr;
    QPushButton* ReturnEdit = nullptr;
    QPushButton* ReturnDelete = nullptr;
    MoneyEdit* BackTotal = nullptr;  // 退回总额：
    MoneyEdit* OutTotal = nullptr;   // 换出总额：
    QLabel* PaidLabel = nullptr;     // 实收金额： / 实退金额：

    const Sales::ExchangeAmounts& amounts() const { return amounts_; }
    const ResultSet& returnedLines() const { return returned_; }
    const QString& customerId() const { return customerId_; }

    void SelectKH(const QString& id = QString());
    void NextSheet();
    bool SaveCK();
    // The sheet's header as the posting takes it.
    Sales::ExchangeSheet sheetValues() const;
    // The returned side's operations.
    void addReturnedGoods();
    void editReturnedLine();
    void deleteReturnedLine();
    void returnSerialEntered();

protected:
    ResultSet loadLines() override;
    bool hasAnyLines() const override { return hasLines() || returned_.rowCount() > 0; }
    void linesLoaded() override;
    void addGoods() override;
    void editLine() override;
    void serialEntered() override;
    void saveSheet() override;
    void printSheet() override;
    void pickPartner() override;
    void sheetClosing() override;
    bool printPosted() override;
    void startNextSheet() override { NextSheet(); }

private:
    void showAmounts();
    void setUpReport(ReportHost& host) const;
    void fillLists();

    Sales::ExchangeAmounts amounts_;
    ResultSet returned_;
    QString customerId_, customerAddress_;
    bool showing_ = false;
};

void registerExchangeScreens();
