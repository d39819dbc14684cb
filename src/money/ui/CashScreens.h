#pragma once
// Cash and bank: the statement window TF_Money_Yh, the deposit and
// withdrawal dialog TF_Money_Yh_Crk and the transfer dialog TF_Money_Yh_Zz.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QDateTime>
#include <QDialog>

class DataGrid;
class MoneyEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TF_Money_Yh_Crk : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh_Crk(DbConnection& db, QWidget* parent);
    // Tag 2 deposit, 1 withdrawal (as created); Hint the number edited.
    int Tag = 1;
    QString Hint;
    Money OldAmount;
    // The deposit captions ("入款", "入款金额", "入款金额：").
    void setDeposit();

    QGroupBox* GroupBox1;
    QLabel* Label2;  // amount label
    QComboBox* AdvComboBox1;  // account
    QPushButton* SpeedButton1;  // the account list
    MoneyEdit* AdvEdit1;
    QComboBox* AdvComboBox2;  // employee
    QLineEdit* AdvEdit2;      // remark
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    QDateTime created;  // the time of day the record takes

    void save();

private:
    DbConnection& db_;
};

class TF_Money_Yh_Zz : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh_Zz(DbConnection& db, QWidget* parent);
    QString Hint;
    QComboBox* AdvComboBox1;  // from
    QComboBox* AdvComboBox3;  // to
    MoneyEdit* AdvEdit1;
    QComboBox* AdvComboBox2;  // employee
    QLineEdit* AdvEdit2;
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;

    void save();

private:
    DbConnection& db_;
};

class TF_Money_Yh : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh(DbConnection& db, QWidget* parent);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;  // account filter
    QPushButton* BitBtn1;
    QTabWidget* PageControl1;
    DataGrid* DBGridEh1;  // summary
    DataGrid* DBGridEh2;  // statement

    void query();
    void depositClick(bool deposit);
    void transferClick();
    void editClick();
    void deleteClick();
    void accountDetail();
    void exportClick();
    void printClick();

private:
    void refillFilter();
    DbConnection& db_;
};
