#pragma once
// The repair order sheet TF_wx_wxd ("维修单"), a modal dialog on the
// repair-lines frame: date and number, invoice and hand-over date,
// warehouse, handler and settlement account, paid, discount and debt with
// the repayment date, the memo; holding, opening and posting through the
// repair order's core, the print after posting.

#include "db/DbConnection.h"
#include "repairs/RepairOrder.h"

#include <QDialog>

class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RepairLinesFrame;

class TF_wx_wxd : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_wxd(DbConnection& db, QWidget* parent = nullptr);
    ~TF_wx_wxd() override;

    RepairLinesFrame* Lines = nullptr;
    QLineEdit* Edit5 = nullptr;              // 日期：
    QLineEdit* Edit6 = nullptr;              // 单号：
    QLineEdit* Edit7 = nullptr;              // 发票号码：
    QDateEdit* DateTimePicker1 = nullptr;    // 交车日期：
    QComboBox* AdvComboBox3 = nullptr;       // 出货仓库：
    QComboBox* AdvComboBox2 = nullptr;       // 经办人：
    QComboBox* AdvComboBox4 = nullptr;       // 付款方式：
    MoneyEdit* AdvEdit13 = nullptr;          // 实收金额：
    MoneyEdit* AdvEdit14 = nullptr;          // 优惠金额：
    MoneyEdit* AdvEdit15 = nullptr;          // 欠款金额：
    QCheckBox* CheckBox3 = nullptr;          // 还款日期
    QDateEdit* DateTimePicker2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;         // 备注说明
    QCheckBox* CheckBox1 = nullptr;          // 保存后继续添加
    QCheckBox* CheckBox2 = nullptr;          // 保存后打印单据
    QPushButton* SpeedButton5 = nullptr;     // 保存(F5)
    QPushButton* SpeedButton6 = nullptr;     // 打开(F4)
    QPushButton* SpeedButton7 = nullptr;     // 设计维修单
    QPushButton* SpeedButton4 = nullptr;     // 退出(Esc)

    QString& CustomerID;
    QString sheetId() const;
    QDate sheetDate() const;

    void ResetRepairSheet();
    QString NextRepairOrderNo();
    void LoadRepairLines();
    bool SaveRepairDraft();
    bool PostRepairOrder();
    void save();        // 保存(F5)
    void openSheet();   // 打开(F4)
    // The sheet as the core reads it.
    Repairs::RepairSheet sheet() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setNumber(const QString& id, const QDate& date);
    void recomputeDebt();
    void printPosted(const QString& id);
    DbConnection& db_;
    QDate date_;
    bool reserved_ = false;
    bool closingWithOk_ = false;
};
