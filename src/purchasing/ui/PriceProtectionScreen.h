#pragma once
// 供货商价保 TF_Ghsjb: the entry of one price-protection record (serials of
// the supplier still in its purchase batches, their adjusted prices, the
// refund in cash or as a prepayment) and the record query.

#include "PurchaseReportFrame.h"
#include "purchasing/PriceProtection.h"

#include <QWidget>

class DataGrid;
class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TF_Ghsjb : public QWidget {
    Q_OBJECT
public:
    TF_Ghsjb(DbConnection& db, QWidget* parent = nullptr);
    // Shows the supplier (the default supplier for an empty id).
    void Open_Ghsxx(const QString& providerId);
    void NextSheet();
    void addSerial();
    void save();
    const std::vector<PriceProtection::Line>& lines() const { return lines_; }

    QTabWidget* tabs;
    QLineEdit *supplierName, *linkman, *phone, *serialBox, *remark;
    QPushButton *findSupplier, *deleteLine, *saveButton, *quitButton;
    DataGrid* DBGridEh1;
    QLabel* payableLabel;
    MoneyEdit* paidEdit;
    QComboBox *AdvComboBox_fkfs, *AdvComboBox_jbr;
    QRadioButton *cashRadio, *prepayRadio;
    PurchaseReportFrame* records;
    DataGrid *recordGrid, *recordLines;

private:
    void showLines();
    DbConnection& db_;
    QString providerId_;
    std::vector<PriceProtection::Line> lines_;
};

void registerPriceProtectionScreen();
