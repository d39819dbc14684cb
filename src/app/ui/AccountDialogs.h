#pragma once
// The account-set windows: the chooser TF_Account, the creation wizard
// TF_AccountAddSQL, the management list TF_Set_Account and the edit dialog
// TF_Set_Account_M. All work on the registry connection they are given.

#include "session/AccountSets.h"
#include "session/DataModule.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class DataGrid;
class QTableWidget;
class QWidget;

// The chooser as the connection road asks for it: TF_Account on the data
// module's registry connection.
class AccountChooserDialog : public IAccountChooser {
public:
    bool ChooseAccount(int tag, const std::vector<AccountSetRow>& rows, QString& dataBaseName,
                       QString& accountName) override;
};

// The database name of the set in use, empty when none is open.
QString accountSetInUse();

class TF_Account : public QDialog {
    Q_OBJECT
public:
    // tag 0 at start-up, 1 for a switch.
    TF_Account(DbConnection& registry, int tag, QWidget* parent = nullptr);

    int Tag;
    QTableWidget* AdvStringGrid1;
    QPushButton* Button1;  // 确定(F5)
    QPushButton* Button2;  // 新增
    QPushButton* Button3;  // 删除
    QPushButton* Button4;  // 退出(Esc)

    void setRows(const std::vector<AccountSetRow>& rows);
    void appendRow(const QString& name, const QString& dbName, const QString& description);
    // Columns 0 (set name) and 1 (database name) of the chosen row.
    QString chosenAccountName() const { return chosenName_; }
    QString chosenDataBaseName() const { return chosenDb_; }

    void chooseClick();
    void addClick();
    void deleteClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DbConnection& registry_;
    QString chosenName_, chosenDb_;
};

class TF_AccountAddSQL : public QDialog {
    Q_OBJECT
public:
    // tag 0 from the chooser, 1 from the management list.
    TF_AccountAddSQL(DbConnection& registry, int tag, QWidget* parent = nullptr);

    int Tag;
    QStackedWidget* PageControl1;
    // Step 1
    QLineEdit* AdvEdit1;  // 账套名称
    QLineEdit* AdvEdit2;  // 数据库名称
    QLineEdit* AdvEdit3;  // 账套说明
    QCheckBox* CheckBox1; // 默认账套
    QPushButton* HelpButton;
    QWidget* Panel1;      // the help panel
    QPushButton* Step1Next;
    // Step 2
    QCheckBox* CheckBox2;  // 进货时本次进价与最近进价相差
    QLineEdit* AdvEdit4;   // the amount
    QCheckBox* CheckBox3;  // 最低售价
    QCheckBox* CheckBox4;  // 库存为零时允许出库
    QCheckBox* CheckBox5;  // 出库数量大于库存量
    QCheckBox* CheckBox6;  // POS 模糊查询
    QLineEdit* AdvEdit5;   // POS 小数位
    QCheckBox* CheckBox7;  // 商品自动编号
    QCheckBox* CheckBox8;  // 会员自动编号
    QPushButton* Step2Back;
    QPushButton* Step2Next;
    // Step 3
    QLabel* Label_Name;
    QLabel* Label_DB;
    QLabel* Label_Bz;
    QPushButton* Step3Back;
    QPushButton* FinishButton;  // 完成

    void step1Next();
    void step2Next();
    void finish();
    NewAccountSetParams params() const;

private:
    DbConnection& registry_;
};

class TF_Set_Account : public QDialog {
    Q_OBJECT
public:
    TF_Set_Account(DbConnection& registry, QWidget* parent = nullptr);

    DataGrid* DBGrid1;
    QPushButton* Button1; // 添加
    QPushButton* Button2; // 修改
    QPushButton* Button3; // 删除
    QPushButton* Button4; // 退出

    void reload(const QString& currentDb = QString(), bool last = false);
    int currentRow() const;
    // The DBSet rows shown, in grid order.
    const std::vector<AccountSetRow>& rows() const { return rows_; }
    void addClick();
    void editClick();
    void deleteClick();

private:
    DbConnection& registry_;
    std::vector<AccountSetRow> rows_;
};

class TF_Set_Account_M : public QDialog {
    Q_OBJECT
public:
    TF_Set_Account_M(DbConnection& registry, const AccountSetRow& row, QWidget* parent = nullptr);

    QLabel* Label_DB;     // the database name (the key)
    QLabel* Label_Date;   // the date added
    QLineEdit* AdvEdit1;  // 账套名称：
    QLineEdit* AdvEdit2;  // 账套备注：
    QCheckBox* CheckBox1; // 默认账套
    QPushButton* Button1; // 保存
    QPushButton* Button2; // 退出

    void saveClick();

private:
    DbConnection& registry_;
    QString sName_;
};
