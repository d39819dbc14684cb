#pragma once
// "正在启动数据服务....": the engine-start dialog. Every tick of its timer
// (3.5 s) it advances the progress bar, starts the program's own server
// when none runs on its data folder, and closes with OK as soon as the
// server's maintenance database answers; there is no limit on the ticks.
// "退出", Esc and closing the window end the program.

#include <QDialog>

class LocalServer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TF_DataServer : public QDialog {
    Q_OBJECT
public:
    explicit TF_DataServer(LocalServer& server, QWidget* parent = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;  // 退出
    QTimer* Timer1;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    LocalServer& server_;
    bool connected_ = false;
};
