#pragma once
// The logged-in operator's password change (TF_ChangePassword) and the
// operation log viewer (TF_Log).

#include <QDialog>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TDM;

class TF_ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangePassword(TDM& dm, QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;  // 当前操作员
    QLineEdit* Edit2 = nullptr;  // 旧密码
    QLineEdit* Edit3 = nullptr;  // 新密码
    QLineEdit* Edit4 = nullptr;  // 确认密码
    QPushButton* Button1 = nullptr;  // 保存
    void save();

private:
    TDM& dm_;
};

class TF_Log : public QDialog {
    Q_OBJECT
public:
    explicit TF_Log(TDM& dm, QWidget* parent = nullptr);
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr;  // 查询
    QPushButton* Button2 = nullptr;  // 删除日志
    void query();
    void clearLog();

private:
    TDM& dm_;
};
