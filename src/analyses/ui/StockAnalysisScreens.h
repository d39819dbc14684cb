#pragma once
// The stock analyses: 进销存变动情况 TF_kc_jxcbdqk (the movement summary of a
// period per goods, with the goods' movement lines), 库存分布情况
// TF_kc_kcfbqk (stock per warehouse as a table or a pie, and the per-goods
// pivot over the warehouses) and 串号库存情况 TF_kc_chkcqk (the serials in
// stock, with the edit of colour, configuration and unit cost).

#include "AnalysisScreen.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TF_KC_MX;

class TF_kc_jxcbdqk : public TF_Analysis {
    Q_OBJECT
public:
    TF_kc_jxcbdqk(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 仓库名称
    QPushButton* SpeedButton1;  // 查看明细
    DataGrid* DBGridEh1;
    // The goods movement detail of the current row, searched and ready to
    // show; null when the list is empty.
    TF_KC_MX* makeDetail();
    void showDetail();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void query();
};

class TF_kc_kcfbqk : public TF_Analysis {
    Q_OBJECT
public:
    TF_kc_kcfbqk(DbConnection& db, QWidget* parent);
    QTabWidget* PageControl1;
    // Tab 库存分布情况.
    QComboBox* AdvComboBox1;
    QPushButton* BitBtn2;
    QRadioButton *RadioButton1, *RadioButton2;  // 表格显示, 图表显示
    QStackedWidget* book;
    DataGrid* DBGridEh1;
    ChartPanel* chart;
    QRadioButton *RadioButton3, *RadioButton4, *RadioButton5;  // 按库存数量/成本总值/销售总值显示
    // Tab 库存分布明细.
    QComboBox* AdvComboBox2;
    QLineEdit* AdvEdit2;
    QPushButton* BitBtn3;
    DataGrid* DBGridEh2;
    void querySummary();
    void queryPivot();
    void fillPie();

private:
    QStringList names_;
};

class TF_kc_chkcqk : public TF_Analysis {
    Q_OBJECT
public:
    TF_kc_chkcqk(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 仓库名称
    QPushButton* SpeedButton1;  // 修改
    DataGrid* DBGridEh1;
    void edit();
    void copySerial();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void query();
};

void registerStockAnalysisScreens();
