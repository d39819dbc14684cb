#pragma once
// Small dialogs of the application core: the save prompt TF_Hint ("保存单据提示"),
// the shelf-life dialog TF_Yxq ("商品保质期") and the cost a posting asks for
// TF_Cbj ("输入成本价").

#include "core/Money.h"

#include <QDate>
#include <QDialog>

class MoneyEdit;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_Hint : public QDialog {
    Q_OBJECT
public:
    explicit TF_Hint(QWidget* parent = nullptr);

    MoneyEdit* AdvEdit1;  // 本单应付金额：
    MoneyEdit* AdvEdit2;  // 本单实付金额：
    MoneyEdit* AdvEdit3;  // 本单优惠金额：
    MoneyEdit* AdvEdit5;  // 预付金额扣除：
    MoneyEdit* AdvEdit4;  // 本单欠款金额：
    QLabel* Label1;       // the captions of the five boxes, in that order
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label4;
    QRadioButton* RadioButton1;  // 临时保存
    QRadioButton* RadioButton2;  // 直接保存
    QPushButton* Button1;        // 确定(F5)
    QPushButton* Button2;        // 取消(Esc)

    // Without the posting right the operator can only hold the sheet.
    void setPostingAllowed(bool allowed);
    // After OK: 1 hold, 2 post.
    int choice() const;
};

class TF_Yxq : public QDialog {
    Q_OBJECT
public:
    explicit TF_Yxq(QWidget* parent = nullptr);

    int UsefulDays = 0;
    QLabel* Label2;   // 商品编码
    QLabel* Label4;   // 商品名称
    QLabel* Label6;   // 有效天数
    QLabel* Label8;   // 规格型号
    QLabel* Label11;  // 过期日期
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;  // 保存(F5)
    QPushButton* Button2;  // 退出(Esc)

    // Label11 from the production date and UsefulDays.
    void updateExpiry();
};

class TF_Cbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Cbj(QWidget* parent = nullptr);
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // Asks the cost of a goods costed by hand; Cancel throws "用户取消操作！"
    // (before the posting begins).
    static Money ask(QWidget* parent, const QString& code, const QString& name, const QString& unit, const QString& spec,
                     Money current);
};
