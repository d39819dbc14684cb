#pragma once
// 付款账务 TF_FK (what the shop owes its suppliers), the payment document
// TF_FK_FKD opened from it for the current row's supplier, and the payment
// history TF_FK_Procedure of one document.

#include "PurchaseReportFrame.h"
#include "purchasing/SupplierAccounts.h"
#include "purchasing/SupplierPayment.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReportHost;

class TF_FK_FKD : public QDialog {
    Q_OBJECT
public:
    TF_FK_FKD(DbConnection& db, QWidget* parent = nullptr);
    // Sets the supplier, fills the header from all its documents and lists
    // its open receipts.
    void setProvider(const QString& providerId);
    // 查找供货商 (and a double click, Enter or Space in the name): the
    // supplier picker; Cancel keeps the supplier.
    void chooseSupplier();
    // 设计付款单: the designer on the payment voucher's template.
    void designVoucher();
    // The voucher of the saved payment `id` as the dialog shows it.
    void setUpVoucher(ReportHost& host, const QString& id) const;
    const SupplierPayment::PaymentAllocation& allocation() const { return alloc_; }
    QString savedId() const { return savedId_; }

    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3;  // name, phone, contact
    QLabel *yfLabel, *sfLabel, *yhLabel, *qkCaption, *qkLabel, *yfkLabel, *countLabel, *totalLabel;
    DataGrid* DBGridEh1;
    MoneyEdit *AdvEdit4, *AdvEdit5;  // 付款金额, 优惠金额
    QComboBox *AdvComboBox3, *AdvComboBox2;  // 付款方式, 经办人
    QLineEdit* AdvEdit6;                      // 附加内容
    QDateEdit* DateTimePicker1;
    QCheckBox *CheckBox1, *CheckBox2;  // 保存后打印付款单, 选择全部欠款单据
    QPushButton *Button1, *Button2;    // 保存(F5), 取消(Esc)
    QPushButton *Button3, *SpeedButton1;  // 设计付款单, 查找供货商

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showList(int keepRow = -1);
    void save();
    DbConnection& db_;
    QString providerId_, savedId_;
    SupplierPayment::PaymentAllocation alloc_;
};

class TF_FK_Procedure : public QDialog {
    Q_OBJECT
public:
    TF_FK_Procedure(DbConnection& db, const ResultSet& document, QWidget* parent = nullptr);
    DataGrid* DBGridEh1;
};

class TF_FK : public QWidget {
    Q_OBJECT
public:
    TF_FK(DbConnection& db, QWidget* parent = nullptr);
    PurchaseReportFrame* frame;
    QComboBox* AdvComboBox1;  // 经办人
    QTabWidget* tabs;
    DataGrid *summary, *supplierDocs, *ledger, *goods, *payments, *lines;
    QLabel *supplierCaption, *documentCaption;
    QCheckBox* CheckBox1;  // 显示所有账务
    QPushButton *payButton, *viewButton;

    void query();
    void pay();
    void viewDocument();
    void showHistory();
    void ledgerKind(int kind);

private:
    SupplierAccounts::Filter currentFilter() const;
    void refreshSupplierDocs();
    void refreshGoods();
    DbConnection& db_;
};

void registerSupplierAccountScreens();

// Opens a posted supplier document by its kind (1 receipt, 2 return, 3 payment).
void showSupplierDocument(int kind, const QString& id);
