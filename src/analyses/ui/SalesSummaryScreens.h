#pragma once
// 销售汇总报表 TF_s_xshz (by goods, category, customer and employee) and
// 客户消费能力排行 TF_s_khxfnl (by customer, by customer type, the lines).

#include "AnalysisScreen.h"

class QRadioButton;
class QTabWidget;

class TF_s_xshz : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_xshz(DbConnection& db, QWidget* parent);
    QTabWidget* tabs;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox4;
    QRadioButton *RadioButton1, *RadioButton2;
    std::vector<analysis::SummaryView> views;
    // The drill-down of a view's current summary row.
    void drill(int view);
    ReportFilter current() const;

private:
    void query();
};

class TF_s_khxfnl : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_khxfnl(DbConnection& db, QWidget* parent);
    QTabWidget* tabs;
    QRadioButton *RadioButton1, *RadioButton2;
    std::vector<analysis::SummaryView> views;  // the two rankings
    DataGrid* DBGridEh3;                       // the lines

private:
    void query();
};

void registerSalesSummaryScreens();
