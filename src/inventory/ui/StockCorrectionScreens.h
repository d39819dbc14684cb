#pragma once
// 串号变更 TF_chbg (F_chbg) with its dialog 增加串号变更 TF_chbg_add, and
// 库存报警 TF_KC_BJ (F_KC_BJ) with the limit dialog TF_KC_BJSL and the
// confirmation TF_KC_BJDJ.

#include "db/DbConnection.h"
#include "kit/ui/ScreenRegistry.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class TF_chbg_add : public QDialog {
    Q_OBJECT
public:
    TF_chbg_add(DbConnection& db, QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;   // serial
    QLabel* Label4 = nullptr;   // goods code
    QLabel* Label6 = nullptr;   // goods name
    QLabel* Label8 = nullptr;   // colour
    QLabel* Label10 = nullptr;  // documents
    QLineEdit* AdvEdit1 = nullptr;  // 要更换的串号
    QLineEdit* AdvEdit2 = nullptr;  // 更换后的串号
    QLineEdit* AdvEdit3 = nullptr;  // 更换备注信息
    bool lookUp();
    bool checkNew();
    void save();

private:
    DbConnection& db_;
};

class TF_chbg : public QWidget {
    Q_OBJECT
public:
    TF_chbg(DbConnection& db, QWidget* parent = nullptr);
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    void query();
    void add();
    void remove();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    DbConnection& db_;
};

class TF_KC_BJSL : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_BJSL(QWidget* parent = nullptr);
    QString SpID;
    QLabel* Label2 = nullptr;  // name
    QLabel* Label4 = nullptr;  // quantity
    QLabel* Label5 = nullptr;  // "库存上限：" / "库存下限："
    QLabel* Label6 = nullptr;  // the limit
    QLabel* Label7 = nullptr;  // edit caption
    QLineEdit* AdvEdit1 = nullptr;
};

class TF_KC_BJ : public QWidget {
    Q_OBJECT
public:
    TF_KC_BJ(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit* AdvEdit1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;  // 报警类型
    DataGrid* DBGridEh1 = nullptr;
    void query();
    void changeLimit();  // 修改数量
    void makeDocuments();  // 生成单据

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    DbConnection& db_;
};

void registerStockCorrectionScreens();
