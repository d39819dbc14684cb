#pragma once
// The editor of the handset colour, configuration and function lists.

#include "db/DbConnection.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QToolButton;

class TF_Ys_Set : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ys_Set(DbConnection& db, QWidget* parent = nullptr);

    // 1 colours, 2 configurations, 3 functions: loads the list and the texts.
    void setMode(int tag);
    int Tag = 0;

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QToolButton* SpeedButton5 = nullptr;  // 保存
    QToolButton* SpeedButton6 = nullptr;  // 退出
    void save();

private:
    DbConnection& db_;
};
