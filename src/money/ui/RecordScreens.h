#pragma once
// Expense and other-income records: the twin list windows TF_Money_Out and
// TF_Money_In and their entry dialogs TF_Money_OutAdd and TF_Money_InAdd.
// One class of each serves both kinds.

#include "money/MoneyRecords.h"

#include <QDialog>

class DataGrid;
class MoneyEdit;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class MoneyRecordDialog : public QDialog {
    Q_OBJECT
public:
    MoneyRecordDialog(DbConnection& db, MoneyRecords::Kind kind, QWidget* parent);

    qint64 Tag = 0;  // the record edited, 0 for a new one
    QGroupBox* GroupBox1;
    QComboBox* AdvComboBox1;  // item
    QPushButton* SpeedButton1;  // the item list
    MoneyEdit* AdvEdit1;      // amount
    QComboBox* AdvComboBox2;  // employee
    QComboBox* AdvComboBox3;  // account
    QLineEdit* AdvEdit2;      // remark
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;  // 保存
    QPushButton* Button2;  // 退出

    void save();

private:
    DbConnection& db_;
    MoneyRecords::Kind kind_;
};

class TF_Money_OutAdd : public MoneyRecordDialog {
    Q_OBJECT
public:
    TF_Money_OutAdd(DbConnection& db, QWidget* parent) : MoneyRecordDialog(db, MoneyRecords::Expense, parent) {}
};
class TF_Money_InAdd : public MoneyRecordDialog {
    Q_OBJECT
public:
    TF_Money_InAdd(DbConnection& db, QWidget* parent) : MoneyRecordDialog(db, MoneyRecords::Income, parent) {}
};

class MoneyRecordList : public QDialog {
    Q_OBJECT
public:
    MoneyRecordList(DbConnection& db, MoneyRecords::Kind kind, QWidget* parent);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;  // item filter
    QPushButton* BitBtn1;  // 查询
    QTabWidget* PageControl1;
    DataGrid* DBGridEh1;  // summary
    DataGrid* DBGridEh2;  // detail

    void query();
    void addClick();
    void editClick();
    void deleteClick();
    void itemDetail();
    void exportClick();
    void printClick();

private:
    void refillFilter();
    DbConnection& db_;
    MoneyRecords::Kind kind_;
};

class TF_Money_Out : public MoneyRecordList {
    Q_OBJECT
public:
    TF_Money_Out(DbConnection& db, QWidget* parent) : MoneyRecordList(db, MoneyRecords::Expense, parent) {}
};
class TF_Money_In : public MoneyRecordList {
    Q_OBJECT
public:
    TF_Money_In(DbConnection& db, QWidget* parent) : MoneyRecordList(db, MoneyRecords::Income, parent) {}
};
