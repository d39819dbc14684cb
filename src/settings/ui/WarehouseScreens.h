/*
 * Declares two modal-style dialogs, a grid with four tool buttons and a one-field dialog that adds
 * a name or renames one. Both hold the caller's connection by reference, so it must outlive them.
 */
#pragma once
// The warehouse list "仓库设置" and its edit dialog.

#include "db/DbConnection.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;

class TF_Set_Ware_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Ware_Add(DbConnection& db, QWidget* parent = nullptr);
    int Mode = 1;     // 1 adds, 2 renames OldName
    QString OldName;
    QLineEdit* AdvEdit1 = nullptr;
    QPushButton* Button1 = nullptr;  // 保存
    QPushButton* Button2 = nullptr;  // 退出
    void save();

private:
    DbConnection& db_;
};

class TF_Set_WareHouse : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_WareHouse(DbConnection& db, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* ToolButton[4] = {};
    void reopen(const QString& current = QString());
    void addClick();
    void editClick();
    void deleteClick();
    // QDialog ends both accept() and reject() in done(), so this one override catches either
    // ending.
    void done(int r) override;

private:
    DbConnection& db_;
};
