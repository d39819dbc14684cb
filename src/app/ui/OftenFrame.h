#pragma once
// The shortcut frame TF_Often (F_Often1 on the main window's first tab): the
// operator's own shortcut buttons from table Often, the shortcut dialog
// TF_Often_Custom and the command that clears the recent operations.

#include "session/Often.h"

#include <QDialog>
#include <QFrame>
#include <vector>

class DbConnection;
class QListWidget;
class QPushButton;
class QToolButton;

// One entry of the function catalogue of the shortcut dialog.
struct OftenFunction {
    QString caption, form, sender;
};
const std::vector<OftenFunction>& oftenCatalogue();

class TF_Often : public QFrame {
    Q_OBJECT
public:
    TF_Often(DbConnection& db, QWidget* parent);

    QFrame* AdvPanel1;  // "自定义操作": the shortcut buttons
    QFrame* AdvPanel2;  // the frame's two commands
    QPushButton* Button1;  // "自定义快捷键..."
    QPushButton* Button2;  // "清除所有操作"

    // TForm1.LoadOftenButtons: one button a zt 1 row, seven to a row.
    void LoadOftenButtons();
    // TForm1.ClearOftenButtons: frees the frame's components with that Tag.
    void ClearOftenButtons(int tag);
    // The shortcut buttons in their order.
    QList<QToolButton*> shortcutButtons() const;

    void customClick();
    void clearClick();

private:
    DbConnection& db_;
};

class TF_Often_Custom : public QDialog {
    Q_OBJECT
public:
    TF_Often_Custom(DbConnection& db, QWidget* parent = nullptr);

    QListWidget* ListBox1;  // "所有功能"
    QListWidget* ListBox2;  // "已定义的快捷键"
    QPushButton* AddButton;     // "创建快捷键"
    QPushButton* RemoveButton;  // "删除快捷键"
    QPushButton* SaveButton;    // "保存"
    QPushButton* ExitButton;    // "退出"

    void addClick();
    void removeClick();
    void saveClick();
    std::vector<OftenRow> chosen() const;

private:
    void append(const OftenRow& row);
    DbConnection& db_;
};
