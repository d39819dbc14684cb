#pragma once
// The sales ranking TF_S_XSPH: goods, customer and employee rankings of a
// period, each grid sortable by any column.

#include "db/DbConnection.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TF_S_XSPH : public QWidget {
    Q_OBJECT
public:
    explicit TF_S_XSPH(DbConnection& db, QWidget* parent = nullptr);
    ~TF_S_XSPH() override;

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* GoodsPages = nullptr;     // 商品分类排行 / 商品明细排行
    QTabWidget* CustomerPages = nullptr;  // 客户分类排行 / 客户明细排行
    QDateEdit *GoodsFrom = nullptr, *GoodsTo = nullptr, *CustomerFrom = nullptr, *CustomerTo = nullptr, *StaffFrom = nullptr,
              *StaffTo = nullptr;
    QLineEdit* AdvEdit1 = nullptr;      // 商品编码：
    QComboBox* AdvComboBox1 = nullptr;  // 单据类型：
    QComboBox* AdvComboBox2 = nullptr;  // 仓库名称：
    QComboBox* AdvComboBox4 = nullptr;  // 经办人：
    QComboBox* AdvEditBtn1 = nullptr;   // 商品类型：
    QLineEdit* AdvEditBtn3 = nullptr;   // 客户/会员：
    QComboBox* AdvEditBtn2 = nullptr;   // 客户类型：
    QLineEdit* AdvEdit2 = nullptr;      // 客户名称或电话：
    QLineEdit* AdvEdit3 = nullptr;      // 员工名称或简码：
    DataGrid *CategoryGrid = nullptr, *GoodsGrid = nullptr, *TypeGrid = nullptr, *CustomerGrid = nullptr, *StaffGrid = nullptr;

    void queryGoods();
    void queryCustomers();
    void queryStaff();
    // The grid on view.
    DataGrid* gridOnView() const;
    // "查看明细": the sales query of the period for the current row.
    void showDetail();

private:
    DbConnection& db_;
    ResultSet goodsNodes_, typeNodes_;
};

void registerRankingScreens();
