#pragma once
// "升级数据库": runs every upgrade step of the account set again by hand.

#include "db/DbConnection.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TF_SET_UpdateDB : public QDialog {
    Q_OBJECT
public:
    TF_SET_UpdateDB(DbConnection& db, QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* Button1;  // 开始升级数据库

    void Button1Click();

private:
    DbConnection& db_;
};
