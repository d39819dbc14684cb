#pragma once
// "选择服务器": the password dialog of the server engine. "保存" connects to
// the server's maintenance database and only then writes SysSetup.ini
// [Server] (Engine=postgresql, S_Name "host,port", S_User, S_Pass through
// the secret store). A failure shows the server's text with the caption
// "连接失败" and the dialog stays open. Esc, "退出" and closing the window end
// the program.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_SelectSQL : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectSQL(QWidget* parent = nullptr);

    QComboBox* ComboBox1;  // 服务器名称
    QLineEdit* Edit1;      // 数据库密码
    QLineEdit* Edit2;      // 端口
    QPushButton* Button1;  // 保存
    QPushButton* Button2;  // 退出

    // True when the connection succeeded and [Server] was written.
    bool Button1Click();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool saved_ = false;
};
