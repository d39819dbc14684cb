#pragma once
// The repair item picker TF_SelectItems ("选择维修项目"), the repair item
// editor TF_SetItemsAdd ("添加维修项目") and the staff picker TF_SelectYG
// ("选择员工"), all modal and made for one use. The repair order and the
// quotation open the item picker alike: set DocID, run SpeedButton6Click,
// show it, reload the labour list on OK.

#include "db/DbConnection.h"

#include <QDialog>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
struct GridEdit;

class TF_SetItemsAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_SetItemsAdd(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;   // 维修代码：
    QLineEdit* AdvEdit2 = nullptr;   // 维修名称：
    MoneyEdit* AdvEdit3 = nullptr;   // 标准工时：
    MoneyEdit* AdvEdit4 = nullptr;   // 每工时收费：
    MoneyEdit* AdvEdit5 = nullptr;   // 提成金额：
    QLineEdit* AdvEdit6 = nullptr;   // 备    注：
    MoneyEdit* AdvEdit7 = nullptr;   // 维修总费用：
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

    void save();
    QString savedCode() const { return saved_; }
    // After a save that keeps the editor open, with the code saved.
    std::function<void(const QString&)> onContinue;

private:
    DbConnection& db_;
    QString saved_;
};

class TF_SelectItems : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectItems(DbConnection& db, QWidget* parent = nullptr);
    ~TF_SelectItems() override;

    QString DocID;

    QLineEdit* AdvEdit1 = nullptr;        // 维修编号或名称：
    QPushButton* SpeedButton6 = nullptr;  // 查询
    QPushButton* SpeedButton1 = nullptr;  // 选中
    QPushButton* SpeedButton4 = nullptr;  // 新增
    QPushButton* SpeedButton3 = nullptr;  // 退出
    QPushButton* SpeedButton2 = nullptr;  // 保存
    DataGrid* DBGridEh1 = nullptr;        // items
    QTabWidget* PageControl1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;        // 已选择的维修项目
    DataGrid* DBGridEh3 = nullptr;        // 该客户维修记录
    QWidget* Panel1 = nullptr;            // the entry panel
    MoneyEdit* AdvEdit2 = nullptr;        // 标准工时：
    MoneyEdit* AdvEdit3 = nullptr;        // 每工时收费：
    MoneyEdit* AdvEdit4 = nullptr;        // 工时费：

    // The repair order disables the charge box and the staged fee column
    // when its own fee is locked by rights.
    void setFeeLocked(bool locked);
    // The customer's earlier labour lines for the second tab.
    void setCustomerHistory(const QString& customerName);

    void SpeedButton6Click();  // 查询
    void reloadStaged();
    void choose();             // 选中: opens the entry panel
    void confirmEntry();       // 确定 of the panel
    void addItem();            // 新增
    void deleteStaged();
    void save();               // 保存

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool commitStaged(const GridEdit& e);
    DbConnection& db_;
    bool feeLocked_ = false;
};

class TF_SelectYG : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectYG(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;        // 员工编号或名称：
    QPushButton* SpeedButton6 = nullptr;  // 查询
    QPushButton* SpeedButton1 = nullptr;  // 选中
    QPushButton* SpeedButton2 = nullptr;  // 新增
    QPushButton* SpeedButton3 = nullptr;  // 退出
    QPushButton* SpeedButton4 = nullptr;  // 修改
    DataGrid* DBGridEh1 = nullptr;

    void SpeedButton6Click();
    void choose();
    void addStaff();
    void editStaff();
    // The chosen employee's name after OK.
    QString chosenName() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reloadAt(const QString& id);
    DbConnection& db_;
};
