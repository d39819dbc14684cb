#pragma once
// The sales return sheet TF_S_XSTH ("销售退货", form object F_S_XSTH) on the
// one sheet frame: goods a customer brings back, entered, held or posted
// through the return direction of the sale posting service.

#include "kit/ui/SheetFrame.h"
#include "sales/SaleAmounts.h"
#include "sales/SalePosting.h"

class ReportHost;

class TF_S_XSTH : public SheetFrame {
    Q_OBJECT
public:
    explicit TF_S_XSTH(DbConnection& db, QWidget* parent = nullptr);

    void SelectKH(const QString& customerId = QString());
    void NextSheet();
    bool SaveTemp();
    bool SaveCK();
    void setUpReport(ReportHost& host) const;

    const Sales::SaleAmounts& amounts() const { return amounts_; }
    QString customerId() const { return customerId_; }
    QString returnOf() const { return returnOf_; }
    QString heldSheet() const { return heldId_; }

protected:
    void addGoods() override;
    void editLine() override;
    void printSheet() override;
    void saveSheet() override;
    void openSheet() override;
    void serialEntered() override;
    void pickPartner() override;
    void linesLoaded() override;
    void sheetClosing() override;
    bool printPosted() override;
    void startNextSheet() override { NextSheet(); }

private:
    void showAmounts();
    Sales::SaleSheet sheetValues() const;
    void fillLists();

    Sales::SaleAmounts amounts_;
    QString customerId_;
    Money customerDiscount_ = Money(1);
    int priceLevel_ = 0;
    QString returnOf_, heldId_;
    bool showing_ = false;
};

void registerReturnScreens();
