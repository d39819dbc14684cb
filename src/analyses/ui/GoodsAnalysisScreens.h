#pragma once
// The goods analyses: 商品销售月分析 TF_s_xsyfx (the year's sales per goods
// and month, with one goods' months as a chart), 滞销商品查询 TF_s_zxsptj and
// 商品销售分析 TF_spxsfx (the goods not sold after their last purchase).

#include "AnalysisScreen.h"

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TF_s_xsyfx : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_xsyfx(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 仓库名称
    QPushButton* SpeedButton1;  // 图表分析
    DataGrid* DBGridEh1;
    // The chart of the current row: its title and twelve points; false when
    // the table is empty.
    bool chartOf(bool quantities, QString& title, std::vector<ChartPoint>& points) const;
    void showChart(bool quantities);

private:
    void query();
};

class TF_s_zxsptj : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_zxsptj(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 仓库名称
    DataGrid* DBGridEh1;
};

class TF_spxsfx : public TF_Analysis {
    Q_OBJECT
public:
    TF_spxsfx(DbConnection& db, QWidget* parent);
    QRadioButton *RadioButton1, *RadioButton2;  // 显示最后一次进货后 … 天内未销售的商品, 进货后一直未销售的商品
    QLineEdit* AdvEdit1;  // the days
    DataGrid* DBGridEh1;
};

void registerGoodsAnalysisScreens();
