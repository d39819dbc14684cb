#pragma once
// "连接数据库": after a network failure, once the network works again, the
// operator connects the database anew here. "连接" reopens the account set's
// connection and says whether that worked; the dialog stays open either way.
// "退出" and Esc close it.

#include <QDialog>

class QLabel;
class QPushButton;
class TDM;

class TF_LinkData : public QDialog {
    Q_OBJECT
public:
    explicit TF_LinkData(TDM& dm, QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* Button1;  // 连接
    QPushButton* Button2;  // 退出

    // True when the connection was opened again.
    bool Button1Click();

private:
    TDM& dm_;
};
