#pragma once
// The purchase receipt TF_P_Purchase ("商品入库单", F_P_Purchase) and the
// purchase return TF_P_TH ("商品退货", F_P_TH) on the one sheet frame: one
// supplier, one warehouse, held or posted through the purchase posting
// service.

#include "kit/ui/SheetFrame.h"
#include "purchasing/PurchaseAmounts.h"
#include "purchasing/PurchasePosting.h"

class ReportHost;

class PurchaseSheetFrame : public SheetFrame {
    Q_OBJECT
public:
    PurchaseSheetFrame(DbConnection& db, SheetKind kind, bool receipt, QWidget* parent);

    // ProvideID, CgddID (a receipt) and TempID, as callers set them.
    QString ProvideID, CgddID, TempID, ReceiptOf;

    // Loads a supplier (empty: the default supplier).
    void SelectGhs(const QString& id = QString());
    void NextSheet();
    bool SaveTemp();
    bool Save();  // SaveRK / SaveTH
    void setUpReport(ReportHost& host) const;
    const Purchasing::PurchaseAmounts& amounts() const { return amounts_; }
    // The payment boxes' rules after a caller put a paid amount in.
    void setPaid(Money paid);

protected:
    void printSheet() override;
    void saveSheet() override;
    void pickPartner() override;
    void moveLines(const QString& from, const QString& to, const QDate& newDate) override;
    void linesLoaded() override;
    void sheetClosing() override;
    void editLine() override;
    bool printPosted() override;
    void startNextSheet() override { NextSheet(); }

    bool receipt() const { return receipt_; }
    bool priceRight() const;
    void showAmounts();
    Purchasing::PurchaseSheet sheetValues() const;

    Purchasing::PurchaseAmounts amounts_;
    Money balance_;  // the supplier's balance as loaded
    bool showing_ = false;

private:
    bool receipt_;
};

class TF_P_Purchase : public PurchaseSheetFrame {
    Q_OBJECT
public:
    explicit TF_P_Purchase(DbConnection& db, QWidget* parent = nullptr);
    bool SaveTempRK() { return SaveTemp(); }
    bool SaveRK() { return Save(); }

protected:
    void addGoods() override;
    void openSheet() override;
    bool commitCell(const GridEdit& e, bool& written) override;
};

class TF_P_TH : public PurchaseSheetFrame {
    Q_OBJECT
public:
    explicit TF_P_TH(DbConnection& db, QWidget* parent = nullptr);
    bool SaveTempTH() { return SaveTemp(); }
    bool SaveTH() { return Save(); }

protected:
    void addGoods() override;
    void openSheet() override;
    void serialEntered() override;
};
