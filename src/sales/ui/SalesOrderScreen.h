#pragma once
// The sales order TF_S_DD ("销售订单", form object F_S_DD): the entry page
// on the sheet frame and the order list with "订单出库".

#include "kit/ui/SheetFrame.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReportHost;
class TF_S_DD;
class TF_S_XS;

class TF_S_DD_Entry : public SheetFrame {
    Q_OBJECT
public:
    TF_S_DD_Entry(DbConnection& db, TF_S_DD* owner);
    ~TF_S_DD_Entry() override;
    void SelectKH(const QString& customerId = QString());
    QString GetDDid();
    void NextSheet();
    bool SaveCK();
    void setUpReport(ReportHost& host, bool withAddress) const;
    QString customerId() const { return customerId_; }
    void setCustomerId(const QString& id) { customerId_ = id; }

protected:
    void addGoods() override;
    void editLine() override;
    void printSheet() override;
    void saveSheet() override;
    void serialEntered() override;
    void pickPartner() override;
    bool dateChanged(const QDate& oldDate, const QDate& newDate) override;
    void linesLoaded() override;
    void sheetClosing() override;
    void requestClose() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TF_S_DD* owner_;
    QString customerId_, customerAddress_;
    int priceLevel_ = 0;
};

class TF_S_DD : public QWidget, public FollowsSheetPage {
    Q_OBJECT
public:
    explicit TF_S_DD(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    TF_S_DD_Entry* Entry = nullptr;
    // 订单查询
    QLineEdit* Edit1 = nullptr;  // 客户名称或电话：
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 显示已销售过订单
    QPushButton* SpeedButton1 = nullptr;  // 查询
    QPushButton* MoreButton = nullptr;    // 更多查询
    QPushButton* SpeedButton2 = nullptr;  // 查看单据
    QPushButton* SpeedButton3 = nullptr;  // 修改
    QPushButton* SpeedButton4 = nullptr;  // 删除
    QPushButton* SpeedButton5 = nullptr;  // 订单出库
    QPushButton* SpeedButton6 = nullptr;  // 导出
    QPushButton* SpeedButton7 = nullptr;  // 打印
    QPushButton* SpeedButton8 = nullptr;  // 退出
    DataGrid* DBGridEh2 = nullptr;  // orders
    QLabel* LinesCaption = nullptr;
    DataGrid* DBGridEh3 = nullptr;  // the current order's lines

    void search();
    void viewOrder();
    void changeOrder();
    void deleteOrder();
    void deliverOrder();
    // The sale sheet of "订单出库", for whoever wants to drive it (tests).
    static void setDeliveryHook(std::function<void(TF_S_XS&)> hook);

protected:
    void closeEvent(QCloseEvent* e) override;
    SheetFrame* switchSheet() const override { return Entry; }

private:
    void currentOrderChanged();
    DbConnection& db_;
};
