#pragma once
// 销售日报 TF_s_xsrb and 销售月报 TF_s_xsyb: the sales per day (month) of a
// range, every day (month) a row, with a line chart and the lines of the
// clicked day (month).

#include "AnalysisScreen.h"

class QStackedWidget;

class TF_SalesReport : public TF_Analysis {
    Q_OBJECT
public:
    TF_SalesReport(DbConnection& db, bool monthly, QWidget* parent);
    bool monthly() const { return monthly_; }
    QComboBox* AdvComboBox1;  // 操作员
    QRadioButton *RadioButton1, *RadioButton2;  // 表格显示, 图表显示
    QRadioButton *RadioButton7, *RadioButton8;  // 按销售总额显示, 按销售利润显示
    QStackedWidget* book;
    DataGrid *DBGridEh1, *DBGridEh2;
    QLabel* Label3;  // 当前日期：
    ChartPanel* chart;
    void drill();
    void fillChart();

private:
    void query();
    bool monthly_;
};

class TF_s_xsrb : public TF_SalesReport {
    Q_OBJECT
public:
    TF_s_xsrb(DbConnection& db, QWidget* parent) : TF_SalesReport(db, false, parent) {}
};

class TF_s_xsyb : public TF_SalesReport {
    Q_OBJECT
public:
    TF_s_xsyb(DbConnection& db, QWidget* parent) : TF_SalesReport(db, true, parent) {}
};

void registerSalesReportScreens();
