#pragma once
// The sale sheet TF_S_XS ("商品销售", form object F_S_XS) on the one sheet
// frame: one sale to one customer, entered, held or posted through the
// sale posting service.

#include "kit/ui/SheetFrame.h"
#include "sales/SaleAmounts.h"
#include "sales/SalePosting.h"

class ReportHost;

class TF_S_XS : public SheetFrame {
    Q_OBJECT
public:
    explicit TF_S_XS(DbConnection& db, QWidget* parent = nullptr);

    // Loads a customer (empty: the default customer).
    void SelectKH(const QString& customerId = QString());
    void NextSheet();
    bool SaveTemp();
    bool SaveCK();
    // The sale's print set up on a report host ("xsd").
    void setUpReport(ReportHost& host) const;

    const Sales::SaleAmounts& amounts() const { return amounts_; }
    QString customerId() const { return customerId_; }
    QString orderTakenOver() const { return orderId_; }
    QString heldSheet() const { return heldId_; }
    void setOrderTakenOver(const QString& id) { orderId_ = id; }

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
    QString customerId_, customerAddress_;
    Money customerDiscount_ = Money(1);
    int priceLevel_ = 0;
    QString orderId_, heldId_;
    bool showing_ = false;
};


