#pragma once
// 员工销售能力分析 TF_s_ygxsfx (summary, lines, commissions), 员工提成统计
// TF_ygtctj and its detail 员工提成明细 TF_tcmx.

#include "AnalysisScreen.h"
#include "money/Commission.h"

#include <QDialog>

class QDateEdit;
class QTabWidget;

// The commission rows of the two screens: ygmc xsje xslr tcms tcje bz tczt.
ResultSet commissionRows(const std::vector<Commission::Earning>& earnings, bool goodsNote);

class TF_s_ygxsfx : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_ygxsfx(DbConnection& db, QWidget* parent);
    QTabWidget* tabs;
    QComboBox* AdvComboBox1;  // 员工名称
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
    QLabel* Label5;  // the commission detail's employee
    void commissionDetail();

private:
    void query();
};

class TF_ygtctj : public TF_Analysis {
    Q_OBJECT
public:
    TF_ygtctj(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 经办人
    DataGrid* ListView1;
    // The list's rows with their "合计" row.
    void openDetail();

private:
    void query();
};

class TF_tcmx : public QDialog {
    Q_OBJECT
public:
    TF_tcmx(DbConnection& db, const QString& employee, const QDate& from, const QDate& to, QWidget* parent);
    ReportFrame* frame;
    QLabel* Label3;
    DataGrid* DBGridEh1;

private:
    DbConnection& db_;
};

void registerStaffSalesScreens();
