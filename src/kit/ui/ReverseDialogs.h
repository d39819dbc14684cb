#pragma once
// The confirmation before a posted document is taken back into a held sheet
// (TF_wx_fjz, "反结账"), shared by the sales and the purchase queries, and
// its help window on the steps of a reverse posting (TF_fjzlc). Neither
// touches the database nor checks a right: the caller has done that.

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

class TF_wx_fjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_fjz(QWidget* parent = nullptr);
    QLabel* Label3 = nullptr;  // the number
    QLabel* Label5 = nullptr;  // the date
    QLabel* Label6 = nullptr;  // partner caption, "客户名称：" unless set
    QLabel* Label7 = nullptr;  // the partner
    QPushButton* Button1 = nullptr;  // 反结账
    QPushButton* Button2 = nullptr;  // 退出
    QLabel* HelpLink = nullptr;      // 查看反结账流程
    void showSteps();
};

class TF_fjzlc : public QDialog {
    Q_OBJECT
public:
    explicit TF_fjzlc(QWidget* parent = nullptr);
    QStackedWidget* Pages = nullptr;
    int page() const;
};
