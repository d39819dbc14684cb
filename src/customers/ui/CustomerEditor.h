#pragma once
// The customer editor "添加客户" (TF_Set_CustomerAdd): a new customer or the
// one chosen in a list, with its type, opening balance and discount.

#include "db/DbConnection.h"

#include <QDialog>
#include <QString>
#include <functional>

class MoneyEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

class TF_Set_CustomerAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_CustomerAdd(DbConnection& db, QWidget* parent = nullptr);

    QString TypeNum;  // Child_Num of the chosen type
    QString OldName;  // the name before editing

    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5, *AdvEdit7;
    MoneyEdit* AdvEdit6;  // 期初建账
    MoneyEdit* AdvEdit8;  // 销售折扣
    QLineEdit* AdvEditBtn1;  // 客户类型
    QPushButton* TypeButton;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QComboBox *AdvComboBox1, *AdvComboBox2;
    QPushButton *SpeedButton4, *Button1, *Button2;
    QWidget* Panel1;
    QTreeWidget* TypeTree;
    // After a save with "保存后继续添加": the list may reopen on that code.
    std::function<void(const QString&)> onContinue;

    // Fills the fields from a row of the customer list's select (edit mode).
    void loadForEdit(const ResultSet& rows, int row);
    bool editing() const;
    void Button1Click();

private:
    void takeType();
    DbConnection& db_;
};
