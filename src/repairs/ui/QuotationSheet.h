#pragma once
// The quotation sheet TF_wx_Quotations ("估价单"), a modal dialog on the
// repair-lines frame: date and number, fault, handler and remarks; saving
// into Quotations, the print after saving, and the conversion into a
// repair order (the sheet's lines change owner).

#include "db/DbConnection.h"
#include "repairs/Quotation.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RepairLinesFrame;
class TF_wx_wxd;

class TF_wx_Quotations : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_Quotations(DbConnection& db, QWidget* parent = nullptr);

    RepairLinesFrame* Lines = nullptr;
    QLineEdit* Edit5 = nullptr;          // 日期：
    QLineEdit* Edit6 = nullptr;          // 单号：
    QLineEdit* Edit8 = nullptr;          // 故障问题：
    QComboBox* AdvComboBox2 = nullptr;   // 经办人：
    QPlainTextEdit* Memo1 = nullptr;     // 备注说明
    QCheckBox* CheckBox1 = nullptr;      // 保存后继续添加
    QCheckBox* CheckBox2 = nullptr;      // 保存后打印单据
    QPushButton* Button1 = nullptr;      // 保存(F5)
    QPushButton* Button4 = nullptr;      // 生成维修单
    QPushButton* Button3 = nullptr;      // 设计估价单
    QPushButton* Button2 = nullptr;      // 退出(Esc)

    QString& CustomerID;
    QString sheetId() const;

    QString NextQuotationNo();
    void LoadQuotationLines();
    void ResetQuotation();
    // Writes the quotation; a save for conversion neither prints nor
    // resets. True when committed.
    bool SaveQuotation(bool forConversion);
    void save();     // 保存(F5)
    void convert();  // 生成维修单
    Repairs::QuotationSheet sheet() const;

    // The repair order the conversion fills, before it is shown (tests).
    static void setRepairOrderHook(std::function<void(TF_wx_wxd&)> hook);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool checked();
    DbConnection& db_;
    QDate date_;
    bool closingWithOk_ = false;
};

// Fills a repair order sheet with a quotation's customer, vehicle, remarks
// and handler (the fault and the other fees stay behind), and shows its
// balance.
void fillRepairOrder(DbConnection& db, TF_wx_wxd& order, const Repairs::QuotationHead& q);
// Shows the repair order modally (or hands it to the tests' hook).
void showRepairOrder(TF_wx_wxd& order);
