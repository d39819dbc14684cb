#pragma once
// The money accounts TF_Set_Settlement ("付款方式(现金银行)设置") with the
// account dialog TF_Set_SettlementAdd ("付款方式"), and the income and
// expense items TF_Set_Fy_Sr with the item editor TF_Fy_Sr.

#include "db/DbConnection.h"

#include <QDialog>

class DataGrid;
class MoneyEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Set_SettlementAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_SettlementAdd(DbConnection& db, QWidget* parent = nullptr);

    int Mode = 1;     // 1 adds an account, 2 edits the account OldName
    QString OldName;  // set by the list in edit mode
    QLineEdit* AdvEdit1 = nullptr;  // 付款方式：
    MoneyEdit* AdvEdit2 = nullptr;  // 期初金额：
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出
    void save();
    // The stored name: the name box trimmed.
    QString savedName() const;

private:
    DbConnection& db_;
};

class TF_Set_Settlement : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Settlement(DbConnection& db, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* ToolButton[4] = {};
    void reopen();
    void addClick();
    void editClick();
    void deleteClick();

private:
    DbConnection& db_;
};

class TF_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Fy_Sr(DbConnection& db, const QString& kind, QWidget* parent = nullptr);
    QString Kind;
    qint64 ItemId = 0;  // 0 adds
    QLineEdit* AdvEdit2 = nullptr;  // <kind>名称：
    QLineEdit* AdvEdit1 = nullptr;  // 备    注：
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出
    void save();

private:
    DbConnection& db_;
};

class TF_Set_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    // kind: "费用" or "收入".
    TF_Set_Fy_Sr(DbConnection& db, const QString& kind, QWidget* parent = nullptr);
    QString Kind;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* ToolButton[4] = {};
    void reopen();
    void addClick();
    void editClick();
    void deleteClick();

private:
    DbConnection& db_;
};
