#pragma once
// The open-sheet dialogs: TF_OpenTempSheet ("打开单据") lists held sheets,
// posted receipts and sales, quotations and orders with the lines of the
// current one; choosing one (with its right) fills the operator's chooser
// lines and opens TF_OpenTempSP ("选择要打开的商品信息"), where lines are
// unticked and quantities lowered. The caller copies the chosen lines.

#include "goods/OpenSheet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct GridEdit;

class TF_OpenTempSheet : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenTempSheet(DbConnection& db, QWidget* parent = nullptr);

    int DocZt = 4;

    QTabWidget* PageControl1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;  // 临时保存单据
    DataGrid* DBGridEh2 = nullptr;  // 进货单
    DataGrid* DBGridEh3 = nullptr;  // 销售单
    DataGrid* DBGridEh4 = nullptr;  // 估价单
    DataGrid* DBGridEh5 = nullptr;  // 采购订单
    DataGrid* DBGridEh7 = nullptr;  // 销售订单
    DataGrid* DBGridEh6 = nullptr;  // detail
    QGroupBox* DetailBox = nullptr;
    QLabel* DetailId = nullptr;
    QLineEdit* Edit1 = nullptr;      // 单据号
    QLabel* PartnerLabel = nullptr;  // 供货商：/ 客户名称：
    QComboBox* ComboBox1 = nullptr;  // counterparty
    QComboBox* ComboBox2 = nullptr;  // 经办人
    QCheckBox* CheckBox1 = nullptr;  // 查询时间
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* MoreButton = nullptr;  // 更多查询
    QCheckBox* CheckBox2 = nullptr;  // 显示已过账单据
    QPushButton* SpeedButton6 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;

    enum Page { Held, Receipts, Sales, Quotations, PurchaseOrders, SalesOrders };
    void setPageVisible(Page page, bool visible);
    void setCustomerCaptions();
    OpenSheet::Tab currentTab() const;
    DataGrid* currentList() const;

    void SpeedButton6Click();  // search
    void choose();
    void remove();
    void showDetail();

    // The chooser of a choice, for whoever wants to answer it (tests).
    static void setChooserHook(std::function<void(QDialog&)> hook);

private:
    OpenSheet::Filter filter() const;
    DataGrid* list(OpenSheet::Tab tab) const;
    DbConnection& db_;
};

class TF_OpenTempSP : public QDialog {
    Q_OBJECT
public:
    TF_OpenTempSP(DbConnection& db, const QString& useName, const QString& id, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 全部选中
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    void reload();

private:
    bool commit(const GridEdit& e);
    DbConnection& db_;
    QString useName_, id_;
};
