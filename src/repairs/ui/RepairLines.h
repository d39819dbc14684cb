#pragma once
// The repair-lines frame that the repair order and the quotation stand on:
// the customer with contact, phone and balance, the plate and the vehicle,
// the parts list (使用配件) and the labour list (维修项目) of the sheet's
// T_Table lines with their edit panels, the price chooser and the totals
// (parts, labour, other fees, total). Every edit is written to T_Table at
// once and the list is read again; the frame keeps no lines itself.

#include "db/DbConnection.h"
#include "repairs/RepairOrder.h"

#include <QWidget>
#include <functional>

class DataGrid;
class MoneyEdit;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct GridEdit;

class RepairLinesFrame : public QWidget {
    Q_OBJECT
public:
    explicit RepairLinesFrame(DbConnection& db, QWidget* parent = nullptr);

    // The customer's C_ID; empty: no customer chosen (the name box alone
    // does not count).
    QString CustomerID;

    QLineEdit* Edit1 = nullptr;           // 客户名称：
    QPushButton* SpeedButton8 = nullptr;  // 查找客户
    QLineEdit* Edit2 = nullptr;           // 联系人：
    QLineEdit* Edit3 = nullptr;           // 联系电话：
    QLabel* BalanceLabel = nullptr;       // 客户欠款： / 客户预付：
    MoneyEdit* AdvEdit7 = nullptr;        // balance
    QComboBox* ComboBox1 = nullptr;       // 车牌号码：
    QLineEdit* Edit4 = nullptr;           // 品牌车型：

    QGroupBox* GroupBox1 = nullptr;       // 使用配件
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // 添加配件
    QPushButton* SpeedButton2 = nullptr;  // 修改配件
    QPushButton* SpeedButton3 = nullptr;  // 删除配件
    QGroupBox* GroupBox2 = nullptr;       // 维修项目
    DataGrid* DBGridEh2 = nullptr;
    QPushButton* SpeedButton9 = nullptr;   // 添加维修
    QPushButton* SpeedButton10 = nullptr;  // 修改维修
    QPushButton* SpeedButton11 = nullptr;  // 删除维修

    QWidget* Panel1 = nullptr;            // part panel
    MoneyEdit* AdvEdit8 = nullptr;        // 售价：
    MoneyEdit* AdvEdit9 = nullptr;        // 数量：
    MoneyEdit* AdvEdit10 = nullptr;       // 总金额：
    QPushButton* PriceButton = nullptr;   // 选择其它价格
    QWidget* Panel2 = nullptr;            // labour panel
    MoneyEdit* AdvEdit11 = nullptr;       // 标准工时：
    MoneyEdit* AdvEdit12 = nullptr;       // 工时费：

    MoneyEdit* AdvEdit1 = nullptr;  // 配件费用：
    MoneyEdit* AdvEdit2 = nullptr;  // 工时费用：
    MoneyEdit* AdvEdit3 = nullptr;  // 其它费用：
    MoneyEdit* AdvEdit4 = nullptr;  // 合计费用：

    // The header grid (rows 0 and 1 hold the customer and the vehicle): a
    // sheet adds its own boxes beside them.
    QGridLayout* header() const { return header_; }
    // The totals row: a sheet adds its amounts after the four boxes.
    QGridLayout* totalsRow() const { return totals_; }

    void setSheetId(const QString& id) { sheetId_ = id; }
    const QString& sheetId() const { return sheetId_; }
    // The warehouse the parts are taken from (the goods picker's).
    std::function<QString()> warehouse;
    // Rights: the parts' price and the labour fee may be locked.
    void setPriceLocked(bool locked);
    void setFeeLocked(bool locked);
    bool feeLocked() const { return feeLocked_; }
    // The 确认更换 check column of the parts list, edited in place (the
    // quotation's).
    void showReplaceColumn();
    // Grid layouts are kept under the form's section.
    void keepLayouts(const QString& section);

    // Both lists read again (LoadRepairLines).
    void LoadRepairLines();
    Repairs::Totals totals() const;
    bool hasParts() const;
    bool hasLines() const;

    // The customer picker with the text as its search text; on OK the
    // customer and its vehicles are shown.
    void pickCustomer(const QString& text);
    // Shows the customer (name, contact, phone, balance); the plate list
    // takes its vehicles, the only one selected.
    void showCustomer(const Repairs::Customer& c, bool withVehicles = true);
    void clearCustomer();
    // Leaving the plate box: the vehicle's type, and its owner when the
    // plate belongs to another customer.
    void plateLeft();

    void addParts();
    void editPart();
    void confirmPart();
    void deletePart();
    // The price chooser of the current part line: into the panel's price
    // box, or written to the line.
    void choosePrice(bool intoPanel);
    void addLabour();
    void editLabour();
    void confirmLabour();
    void deleteLabour();
    void pickTechnician();

    // Tests answer the pickers this frame opens (customer, goods, items,
    // staff, price) through this hook; without it they run modally.
    static void setDialogHook(std::function<int(QDialog&)> hook);

signals:
    void totalChanged(Money total);
    void partsChanged(bool hasParts);
    void customerShown();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int run(QDialog& d);
    bool commitPart(const GridEdit& e);
    bool commitLabour(const GridEdit& e);
    void recompute();
    DbConnection& db_;
    QString sheetId_;
    QGridLayout* header_ = nullptr;
    QGridLayout* totals_ = nullptr;
    bool priceLocked_ = false;
    bool feeLocked_ = false;
    Money lastTotal_ = Money(-1);
};
