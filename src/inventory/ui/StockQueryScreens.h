#pragma once
// The lists of posted stock documents: the transfer query TF_KC_ChangeCX
// ("库存调拔查询", F_KC_ChangeCX) and the damage and overage query TF_BsByCX
// ("报损报溢查询", F_BsByCX), on the list kit; "查看单据" previews the
// chosen document through its template.

#include "db/DbConnection.h"
#include "kit/ui/ScreenRegistry.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

class StockQueryScreen : public QWidget, public SetSwitchAware {
    Q_OBJECT
public:
    StockQueryScreen(DbConnection& db, bool damage, QWidget* parent);

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // 更多查询 (period menu)
    QMenu* PeriodMenu = nullptr;
    QComboBox* AdvComboBox4 = nullptr;  // 仓库名称
    QComboBox* AdvComboBox1 = nullptr;  // 经办人
    QComboBox* AdvComboBox2 = nullptr;  // 类型 (damage and overage)
    QPushButton* BitBtn1 = nullptr;       // 查询
    QPushButton* SpeedButton10 = nullptr; // 导出
    QPushButton* SpeedButton12 = nullptr; // 打印
    QPushButton* SpeedButton3 = nullptr;  // 查看单据
    QPushButton* SpeedButton13 = nullptr; // 退出
    DataGrid* DBGridEh1 = nullptr;
    QLabel* StatusBar1 = nullptr;

    void SpeedButton6Click();  // the query
    void viewDocument();       // 查看单据
    void exportList();
    void printList();
    // Another account set: its warehouses and clerks, and the query again.
    void setChanged() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The keys the main window hands to the screen of the active tab.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillLists();

    DbConnection& db_;
    bool damage_;
    QString formName_;
};

class TF_KC_ChangeCX : public StockQueryScreen {
    Q_OBJECT
public:
    explicit TF_KC_ChangeCX(DbConnection& db, QWidget* parent = nullptr) : StockQueryScreen(db, false, parent) {}
};

class TF_BsByCX : public StockQueryScreen {
    Q_OBJECT
public:
    explicit TF_BsByCX(DbConnection& db, QWidget* parent = nullptr) : StockQueryScreen(db, true, parent) {}
};
