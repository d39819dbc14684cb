#pragma once
// The profit statement TF_Money_Jyqk and its detail list TF_Money_Mx.

#include "money/ProfitStatement.h"

#include <QDialog>

class DataGrid;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

class TF_Money_Mx : public QDialog {
    Q_OBJECT
public:
    // The rows of `line` in `month` ("yyyy-MM").
    TF_Money_Mx(DbConnection& db, const QString& month, const QString& caption, int line, QWidget* parent);
    QLabel* Label2;  // the month
    QLabel* Label4;  // the line's caption
    DataGrid* DBGridEh1;
    void exportClick();
    void printClick();
    void showDocument();

private:
    DbConnection& db_;
};

class TF_Money_Jyqk : public QDialog {
    Q_OBJECT
public:
    TF_Money_Jyqk(DbConnection& db, QWidget* parent);
    QDateEdit* DateTimePicker1;  // only its year and month count
    QPushButton* BitBtn1;        // 查询
    QTreeWidget* RzTreeView1;
    QPushButton* ToolButton2;    // 打印 (hidden)

    // The picker's month as "yyyy-MM".
    QString month() const;
    void LoadProfitTotals();
    void query();
    void saveToExcel();
    void showDetail();

private:
    DbConnection& db_;
    ProfitStatement::Amounts total_{}, month_{};
};
