#pragma once
// The goods list TF_Part ("商品信息", the tab "F_Part") and the batch price
// change TF_SetPrice ("批量调价").

#include "db/DbConnection.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class GoodsCategoryTree;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QAction;

class TF_Part : public QWidget {
    Q_OBJECT
public:
    TF_Part(DbConnection& db, QWidget* parent = nullptr);

    DataGrid* DBGridEh1 = nullptr;  // the goods
    DataGrid* DBGridEh2 = nullptr;  // stock detail
    GoodsCategoryTree* RzTreeView1 = nullptr;
    QWidget* Panel1 = nullptr;      // category panel
    QLineEdit* Edit1 = nullptr;     // 请输入商品编码或名称：
    QCheckBox* CheckBox1 = nullptr; // 显示禁用商品
    QPushButton* ToolButton[9] = {};  // 隐藏类型 .. 退出
    QAction* N_StopUse = nullptr;     // 禁用商品
    QAction* N_Detail = nullptr;      // 显示库存明细
    QLabel* StatusBar = nullptr;

    void search();
    void categoryChanged();
    void toggleCategories();
    void addClick();
    void editClick();
    void deleteClick();
    void batchPriceClick();
    void exportClick();
    void importClick();
    void printClick();
    void toggleStopUse();
    void setDetailShown(bool shown);
    // Reopens the list with its last parameters and moves to the code.
    void reopen(const QString& code = QString());
    QString currentCode() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void run(bool withDisabled, const QString& categories, const QString& text);
    void loadDetail();
    DbConnection& db_;
    bool lastDisabled_ = false;
    QString lastCategories_, lastText_;
    bool opened_ = false;
};

class TF_SetPrice : public QDialog {
    Q_OBJECT
public:
    // The goods codes of the list, first row to last.
    TF_SetPrice(DbConnection& db, QStringList goods, QWidget* parent = nullptr);
    QComboBox* Source[9] = {};
    QSpinBox* Percent[9] = {};
    QPushButton* Button1 = nullptr;  // 确定
    QPushButton* Button2 = nullptr;  // 退出
    void apply();

private:
    DbConnection& db_;
    QStringList goods_;
};
