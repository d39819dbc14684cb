#pragma once
// The customer screens: the customer list with its type tree
// (TF_Set_Customer) on the customer editor (CustomerEditor.h), the
// receivables statement (TF_SK), the receipt voucher (TF_SK_SKD) and the
// payment history of a document (TF_SK_Procedure).

#include "CustomerEditor.h"
#include "customers/Receipts.h"
#include "customers/Statement.h"
#include "db/DbConnection.h"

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
class QTreeWidget;

void registerCustomerScreens();

// The statement as a sheet opens it ("客户账务信息"): modal, the customer's
// name in its customer box, "显示所有账务" ticked and its query run.
void openCustomerAccounts(DbConnection& db, QWidget* parent, const QString& customerName);

// Reads the customer-type tree again from its table.
void reloadCustomerTypes(DbConnection& db);

class TF_Set_Customer : public QWidget {
    Q_OBJECT
public:
    explicit TF_Set_Customer(DbConnection& db, QWidget* parent = nullptr);

    QTreeWidget* RzTreeView1;
    DataGrid* DBGridEh1;
    QLineEdit* AdvEdit1;
    QCheckBox* CheckBox1;

    void RzTreeView1Change();
    void SpeedButton6Click();  // search
    void addClick();
    void editClick();
    void deleteClick();
    void addType();
    void deleteType();

private:
    void reopen(const QString& id);
    void rebuildTree(const QString& select);
    DbConnection& db_;
    bool lastWasType_ = false;
    QString lastTypes_;
};

class TF_SK_SKD : public QDialog {
    Q_OBJECT
public:
    explicit TF_SK_SKD(DbConnection& db, QWidget* parent = nullptr);

    QString CustomerID;
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5, *AdvEdit6, *AdvEdit13, *AdvEdit7, *AdvEdit10;
    QLabel* BalanceLabel;
    MoneyEdit *AdvEdit8, *AdvEdit9;
    QComboBox *AdvComboBox2, *AdvComboBox3;
    QDateEdit* DateTimePicker1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QLabel *CountLabel, *TotalLabel;
    DataGrid* DBGridEh1;
    QPushButton *Button2, *Button3, *SpeedButton1;

    // Presets the customer (the statement's "收款").
    void setCustomer(const QString& id);
    void SpeedButton1Click();  // choose the customer through the picker
    void Button2Click();       // save
    const Receipts::ReceiptModel& model() const { return model_; }
    Receipts::ReceiptModel& model() { return model_; }
    void showList();

private:
    DbConnection& db_;
    Receipts::ReceiptModel model_;
};

class TF_SK_Procedure : public QDialog {
    Q_OBJECT
public:
    TF_SK_Procedure(DbConnection& db, const QString& documentId, QWidget* parent = nullptr);
    DataGrid* DBGridEh1;

private:
    DbConnection& db_;
};

class TF_SK : public QWidget {
    Q_OBJECT
public:
    explicit TF_SK(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit* AdvEditBtn1;  // 客户名称
    QLineEdit* AdvEditBtn2;  // 客户类型
    QComboBox* AdvComboBox4;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;  // 显示所有账务, 显示所有欠款客户, 显示所有欠款单据
    DataGrid *Grid0, *Detail0, *Grid1, *Detail1, *Grid2, *Grid3;
    QLabel* DetailCaption;

    void BitBtn1Click();       // 查询
    void SpeedButton2Click();  // 收款
    void SpeedButton3Click();  // 查看单据
    void showProcedure();      // 收款过程
    Statement::Filter filter() const;

private:
    void showDetail0();
    void showDetail1();
    DataGrid* currentGrid() const;
    DbConnection& db_;
    QString typeList_;
    int kind1_ = 0;
};
