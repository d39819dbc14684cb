#pragma once
// 前台POS销售查询 TF_POS_xscx: the POS front end's sale documents with their
// lines, its sold lines, and per cashier the collections with the cashier's
// lines. Only the active tab is queried.

#include "AnalysisScreen.h"

class QComboBox;
class QLabel;
class QTabWidget;

class TF_POS_xscx : public TF_Analysis {
    Q_OBJECT
public:
    TF_POS_xscx(DbConnection& db, QWidget* parent);
    QComboBox *AdvComboBox1, *AdvComboBox2;  // 经办人, 收银员
    QTabWidget* PageControl1;
    DataGrid *DBGridEh1, *DBGridEh2;  // documents, their lines
    DataGrid* DBGridEh3;              // sold lines
    DataGrid *DBGridEh4, *DBGridEh5;  // cashiers, their lines
    QLabel *Label5, *Label7;          // 单据号码：, 收银员：
    void documentClicked();
    void cashierClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void query();
};

void registerPosSalesScreen();
