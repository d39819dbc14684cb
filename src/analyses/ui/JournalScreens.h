#pragma once
// 经营历程 TFzhcx (the journal of posted and red-reversed documents, with
// the red reversal and its confirmation TFzhcx_hcdj), 反结账记录 TF_fjzjl
// (the un-posted and deleted documents) and 串号变动查询 TF_chcx (a
// handset's path).

#include "AnalysisScreen.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

// The confirmation of a red reversal; the caller fills the four values.
class TFzhcx_hcdj : public QDialog {
    Q_OBJECT
public:
    explicit TFzhcx_hcdj(QWidget* parent = nullptr);
    QLabel *Label2, *Label4, *Label6, *Label8;  // number, date, partner, kind
    QPushButton *Button1, *Button2;             // 确定, 取消
};

class TFzhcx : public TF_Analysis {
    Q_OBJECT
public:
    TFzhcx(DbConnection& db, QWidget* parent);
    ~TFzhcx() override;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox3, *AdvComboBox4;  // kind, warehouse, staff, payment
    QPushButton *SpeedButton5, *SpeedButton14;                              // 查看单据 F4, 红冲单据 F5
    QTabWidget* RzPageControl1;
    DataGrid *DBGridEh1, *DBGridEh2;  // all documents, red-reversed
    QAction *ReverseAction1, *ReverseAction2;  // the grids' 红冲单据

    void query();
    // The red reversal of the current row of the first list.
    void SpeedButton13Click();
    void showDocument();
    // The print routine of a movement kind, its "_HC" twin for the
    // archive; empty for kinds without print (split, bundle).
    static QString printOf(int zt, bool reversed);
};

class TF_fjzjl : public TF_Analysis {
    Q_OBJECT
public:
    TF_fjzjl(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;  // 单据状态
    DataGrid *DBGridEh1, *DBGridEh2;
    QLabel* Label4;  // the record's number
    void query();
    void showLines();
};

class TF_chcx : public TF_Analysis {
    Q_OBJECT
public:
    TF_chcx(DbConnection& db, QWidget* parent);
    QPushButton* SpeedButton5;  // 查看单据 F4
    DataGrid* DBGridEh1;
    void query();
    void showDocument();
};

void registerJournalScreens();
