#pragma once
// 客户销售跟踪分析 TF_s_khxsfx (customers by last purchase, spending and
// debt) and 客户事件跟踪 TF_s_khsjgz (the outbound documents of a period).

#include "AnalysisScreen.h"

class QLineEdit;
class QStackedWidget;

class TF_s_khxsfx : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_khxsfx(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 查询条件
    QStackedWidget* pages;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QLineEdit *Edit1, *Edit2, *Edit3;  // N, spending amount, debt amount
    QComboBox *ComboBox1, *ComboBox2;  // comparisons
    QPushButton* SMSButton;
    DataGrid* DBGridEh1;
    bool loaded() const { return loaded_; }

private:
    void query();
    ResultSet list_;
    bool loaded_ = false;
};

class TF_s_khsjgz : public TF_Analysis {
    Q_OBJECT
public:
    TF_s_khsjgz(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;
    QPushButton* SpeedButton5;  // 查看单据
    DataGrid* DBGridEh1;
    // The print routine of a document kind ("" when it has none).
    static QString printOf(int djZt);
    void showDocument();
};

void registerCustomerTrackingScreens();
