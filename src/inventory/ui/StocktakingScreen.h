#pragma once
// The stocktaking screen TF_KcPd ("库存盘点", F_KcPd) with its tabs
// "商品盘点" (the current sheet) and "历史盘点单", and its dialogs: the new
// sheet with goods TF_PdNew ("新增盘点单"), the new empty sheet TF_kcpd_kpdd
// ("生成空盘点单") and the open sheets TF_OpenPD ("打开盘点单").

#include "db/DbConnection.h"
#include "inventory/Stocktaking.h"
#include "kit/ui/ScreenRegistry.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;

class TF_KcPd;

class TF_kcpd_kpdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_kcpd_kpdd(QWidget* parent = nullptr);
    QComboBox* AdvComboBox1 = nullptr;
    void Button1Click();
};

class TF_PdNew : public QDialog {
    Q_OBJECT
public:
    TF_PdNew(DbConnection& db, TF_KcPd* screen);
    QComboBox* AdvComboBox1 = nullptr;  // 仓库名称
    QLineEdit* AdvEdit12 = nullptr;     // 商品编号
    QComboBox* AdvComboBox2 = nullptr;  // 商品类型
    QCheckBox* CheckBox1 = nullptr;     // 库存数量
    QComboBox* AdvComboBox3 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;     // 库存金额
    QComboBox* AdvComboBox4 = nullptr;
    MoneyEdit* AdvEdit2 = nullptr;
    void Button1Click();  // 空盘点单
    void Button2Click();  // 确定

private:
    bool warehouseChosen();
    DbConnection& db_;
    TF_KcPd* screen_;
    QStringList codes_;  // beside the category list
};

class TF_OpenPD : public QDialog {
    Q_OBJECT
public:
    TF_OpenPD(DbConnection& db, TF_KcPd* screen);
    QComboBox* AdvComboBox1 = nullptr;  // 盘点仓库
    QComboBox* AdvComboBox2 = nullptr;  // 操作员
    QCheckBox* CheckBox1 = nullptr;     // 盘点时间
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    void SpeedButton6Click();  // list
    void SpeedButton2Click();  // open
    void SpeedButton4Click();  // delete

private:
    DbConnection& db_;
    TF_KcPd* screen_;
};

class TF_KcPd_in : public QDialog {
    Q_OBJECT
public:
    TF_KcPd_in(DbConnection& db, TF_KcPd* screen);
    QComboBox* AdvComboBox1 = nullptr;  // 选择盘点仓库
    QLineEdit* AdvEdit1 = nullptr;      // 选择导入文件
    QComboBox* AdvComboBox2 = nullptr;  // 商品编码对应字段
    QComboBox* AdvComboBox3 = nullptr;  // 盘点数量对应字段
    QPlainTextEdit* Memo1 = nullptr;
    QStackedWidget* pages = nullptr;
    void SpeedButton1Click();          // choose the workbook
    bool openBook(const QString& path);
    void Button1Click();               // 开始导入

private:
    DbConnection& db_;
    TF_KcPd* screen_;
};

class TF_KcPd : public QWidget, public SetSwitchAware {
    Q_OBJECT
public:
    explicit TF_KcPd(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QLabel* Label2 = nullptr;  // 盘点仓库
    QLabel* Label4 = nullptr;  // 盘点日期
    QLabel* Label6 = nullptr;  // 盘点单号
    QLineEdit* AdvEdit12 = nullptr;     // 盘点范围
    QLineEdit* AdvEdit1 = nullptr;      // 盘点说明
    QComboBox* AdvComboBox2 = nullptr;  // 经办人
    QLineEdit* AdvEdit2 = nullptr;      // 条码
    MoneyEdit* AdvEdit3 = nullptr;      // 数量
    DataGrid* DBGridEh1 = nullptr;      // the sheet
    // 历史盘点单
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;  // warehouse
    QComboBox* AdvComboBox3 = nullptr;  // operator
    DataGrid* DBGridEh2 = nullptr;

    Stocktaking::Header header() const;
    void setHeader(const Stocktaking::Header& h);
    void OpenPDD();
    void clearSheet();

    void N14Click();            // 空盘点单
    void N15Click();            // 带商品盘点单
    void SpeedButton12Click();  // 打开
    void SpeedButton9Click();   // 导入商品
    void SpeedButton3Click();   // 添加商品
    void SpeedButton13Click();  // 保存
    void SpeedButton1Click();   // 修正库存
    void SpeedButton2Click();   // 作废
    void N13Click();            // 删除商品
    void barcodeEntered();
    void quantityEntered();
    void SpeedButton14Click();  // history
    void setChanged() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool needSheet();
    DbConnection& db_;
};

void registerStocktakingScreens();
