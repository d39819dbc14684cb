#pragma once
// The branch list "分店设置" and its edit dialog "添加分店" / "修改分店".

#include "db/DbConnection.h"
#include "kit/ui/GridPrinter.h"
#include "settings/Branches.h"

#include <QDialog>
#include <functional>

class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_ChainAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChainAdd(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit* AdvEdit1 = nullptr;  // 分店编号：
    QLineEdit* AdvEdit2 = nullptr;  // 分店名称：
    QLineEdit* AdvEdit3 = nullptr;  // 联系电话：
    QLineEdit* AdvEdit4 = nullptr;  // 联系地址：
    QLineEdit* AdvEdit5 = nullptr;  // 备注信息：
    QCheckBox* CheckBox1 = nullptr;  // 是否停止使用
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加 (remembered per machine)
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)
    // Edit mode: the row's values, the id fixed, "修改分店", no 保存后继续添加.
    void loadForEdit(const Branches::Record& r);
    bool editing() const;
    void save();
    // After each save that keeps the dialog open for the next branch.
    std::function<void()> onContinue;

private:
    DbConnection& db_;
    QString oldName_;
};

class TF_Chain : public QDialog {
    Q_OBJECT
public:
    explicit TF_Chain(DbConnection& db, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 显示禁用分店
    QPushButton* ToolButton[6] = {};
    QLabel* StatusBar = nullptr;
    void reopen();
    void addClick();
    void editClick();
    void deleteClick();
    void exportClick();
    void printClick();
    // What 打印 prints with: the title "分店信息表" on the list kit's page.
    static GridPrintOptions printOptions();

private:
    void goTo(const QString& id);
    DbConnection& db_;
};
