#pragma once
// The stock query TF_KC_Stock ("库存综合查询", F_KC_Stock) with its seven
// tabs, and the dialogs it opens: the goods movement detail TF_KC_MX
// ("商品明细"), the goods distribution TF_KC_FB ("商品分布"), the serial list
// TF_Batch ("商品串号查询"), the average-cost adjustment TF_ChangeCB
// ("调整均价") and the serial information edit TF_xgxx ("修改信息").

#include "db/DbConnection.h"
#include "kit/GridModel.h"
#include "kit/ui/ScreenRegistry.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "商品类型：" with its drop-down category tree: the chosen node and its
// descendants as the list "'c1','c2'" (empty for 所有类型).
class CategoryChooser : public QWidget {
    Q_OBJECT
public:
    CategoryChooser(DbConnection& db, QWidget* parent);
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
    QFrame* panel = nullptr;
    QTreeWidget* tree = nullptr;
    const QString& list() const { return list_; }
    void choose(QTreeWidgetItem* item);

signals:
    void chosen();

private:
    QString list_;
};

class TF_KC_MX : public QDialog {
    Q_OBJECT
public:
    TF_KC_MX(DbConnection& db, QWidget* parent = nullptr);
    QString SpID;
    QComboBox* AdvComboBox4 = nullptr;  // 仓库名称
    QComboBox* AdvComboBox1 = nullptr;  // 单据类型
    QLabel* Label4 = nullptr;           // 商品名称
    QLabel* Label6 = nullptr;           // 库存数量
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    void SpeedButton6Click();  // the search
    void warehouseChanged();
    void viewDocument();

protected:
    void done(int r) override;

private:
    DbConnection& db_;
};

class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    TF_KC_FB(DbConnection& db, QWidget* parent = nullptr);
    QString SpID;
    QLabel* Label2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* StringGrid1 = nullptr;  // 统计信息
    void OpenDate();

private:
    DbConnection& db_;
};

class TF_Batch : public QDialog {
    Q_OBJECT
public:
    TF_Batch(DbConnection& db, QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;  // warehouse text
    QLabel* Label4 = nullptr;  // goods code
    QLabel* Label6 = nullptr;  // goods name
    DataGrid* DBGridEh1 = nullptr;
    void load();
    void viewDocument();

protected:
    void done(int r) override;

private:
    DbConnection& db_;
};

class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangeCB(QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
};

class TF_xgxx : public QDialog {
    Q_OBJECT
public:
    TF_xgxx(DbConnection& db, QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* AdvEdit6 = nullptr;      // serial, read only
    QComboBox* AdvComboBox1 = nullptr;  // colour
    QComboBox* CheckListEdit1 = nullptr;  // configuration text
    QLineEdit* AdvEdit4 = nullptr;      // 成本单价
    QCheckBox* CheckBox1 = nullptr;     // 同时修改本商品所有串号
};

class TF_KC_Stock : public QWidget, public SetSwitchAware {
    Q_OBJECT
public:
    explicit TF_KC_Stock(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QComboBox* ware[6] = {};          // the warehouse boxes of tabs 0, 1, 2, 3, 5 (index by tab; 4 and 6 none)
    QLineEdit* text[7] = {};          // the search texts
    CategoryChooser* category[6] = {};  // tabs 0, 4, 5
    QCheckBox* CheckBox1 = nullptr;   // 隐藏0库存商品
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    DataGrid* grid[7] = {};
    QPushButton* SpeedButton1 = nullptr;  // 调整均价
    QStringList WareIDList;

    void query(int tab);     // the tab's 查询
    void queryActive() { query(currentTab()); }
    int currentTab() const;
    void showDetail();       // F4
    void showSerials();      // F5
    void showSpread();       // F6
    void SpeedButton1Click();  // F7 调整均价
    void editSerial();       // 修改信息 of tab 5
    void exportActive();
    void printActive();
    void setChanged() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillWarehouses();
    void hideCosts();
    QString wareOf(int tab) const;  // empty for 所有仓库
    bool currentGoods(QString& code, QString& name, QString& quantity) const;
    DbConnection& db_;
};

void registerStockQueryScreens();

struct StockSummaryRow;

// What the stock screens of the analyses share with the stock query: the
// movement summary's grid columns and rows, the serial list's columns, the
// distribution pivot's columns after the fixed ones (five per warehouse name,
// then the totals), and the serial information edit of a list's current row
// (right U_Kc 17, the dialog, the edit; the edited line's Auto_ID, 0 when
// nothing was saved).
namespace StockUi {
std::vector<GridColumn> movementColumns();
ResultSet movementRows(const std::vector<StockSummaryRow>& rows);
std::vector<GridColumn> serialColumns();
std::vector<GridColumn> distributionColumns(std::vector<GridColumn> fixed, const QStringList& names);
int64_t editSerialRow(DbConnection& db, DataGrid* grid, QWidget* parent);
}  // namespace StockUi
