#pragma once
// The purchase order TF_p_DD ("采购订单", form object F_p_DD): the order
// sheet on the sheet frame and the order list with "订单入库".

#include "kit/ui/SheetFrame.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReportHost;
class TF_p_DD;
class TF_P_Purchase;

class TF_p_DD_Entry : public SheetFrame {
    Q_OBJECT
public:
    TF_p_DD_Entry(DbConnection& db, TF_p_DD* owner);
    QString ProvideID;
    void SelectGhs(const QString& id = QString());
    QString GetDDid();
    void NextSheet();
    bool SaveDD();
    void setUpReport(ReportHost& host) const;

protected:
    void addGoods() override;
    void editLine() override;
    void printSheet() override;
    void saveSheet() override;
    void pickPartner() override;
    bool dateChanged(const QDate& oldDate, const QDate& newDate) override;
    void linesLoaded() override;
    void sheetClosing() override;
    void requestClose() override;
    bool commitCell(const GridEdit& e, bool& written) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TF_p_DD* owner_;
};

class TF_p_DD : public QWidget, public FollowsSheetPage {
    Q_OBJECT
public:
    explicit TF_p_DD(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    TF_p_DD_Entry* Entry = nullptr;
    // 订单查询
    QLineEdit* Edit1 = nullptr;  // 供货商名称或电话：
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;       // 显示已入库订单
    QPushButton* SpeedButton1 = nullptr;  // 查询
    QPushButton* MoreButton = nullptr;    // 更多查询
    QPushButton* SpeedButton2 = nullptr;  // 查看单据
    QPushButton* SpeedButton3 = nullptr;  // 修改
    QPushButton* SpeedButton4 = nullptr;  // 删除
    QPushButton* SpeedButton5 = nullptr;  // 订单入库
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
    void receiveOrder();
    // The receipt sheet of "订单入库", for whoever wants to drive it (tests).
    static void setReceiptHook(std::function<void(TF_P_Purchase&)> hook);

protected:
    void closeEvent(QCloseEvent* e) override;
    SheetFrame* switchSheet() const override { return Entry; }

private:
    void currentOrderChanged();
    void runSearch();
    DbConnection& db_;
};
