#pragma once
// The quotation query TF_wx_QuotationsCX ("估价单查询"): the saved
// quotations of a period, by customer and handler; reprinting one, turning
// one into a repair order, and deleting the selected, the listed or all
// quotations.

#include "db/DbConnection.h"

#include <QDialog>
#include <functional>

class DataGrid;
class QComboBox;
class QMenu;
class QPushButton;
class ReportFrame;

class TF_wx_QuotationsCX : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_QuotationsCX(DbConnection& db, QWidget* parent = nullptr);

    ReportFrame* frame = nullptr;
    QComboBox* ComboBox1 = nullptr;     // 客户名称：
    QComboBox* AdvComboBox1 = nullptr;  // 经办人：
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;  // 查看单据
    QPushButton* SpeedButton5 = nullptr;  // 删除单据
    QMenu* DeleteMenu = nullptr;

    void SpeedButton6Click();  // 查询
    void view();               // 查看单据
    void N19Click();           // 生成维修单
    void N14Click();           // 删除当前选中的估价单
    void N15Click();           // 删除当前查询到的估价单
    void N16Click();           // 删除所有的估价单

private:
    void removeQuotations(const std::function<void()>& remove);
    DbConnection& db_;
};
