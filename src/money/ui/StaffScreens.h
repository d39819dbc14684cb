#pragma once
// The employee list TF_Set_Personnel ("员工设置", the tab "F_Set_Personnel"),
// the employee dialog TF_Set_PersonnelAdd ("添加员工" / "修改员工") and the
// commission settings TF_ygtc ("员工提成设置").

#include "db/DbConnection.h"
#include "money/Commission.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class DataGrid;
class MoneyEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TF_Set_PersonnelAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_PersonnelAdd(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;     // 员工编号：
    QLineEdit* AdvEdit2 = nullptr;     // 员工姓名：
    QLineEdit* AdvEdit3 = nullptr;     // 所在部门：
    QCheckBox* CheckBox1 = nullptr;    // 是否禁用该员工
    QLineEdit* AdvEdit5 = nullptr;     // 备    注：
    QComboBox* AdvComboBox1 = nullptr; // 所属分店： (hidden unless an opener shows it)
    QLabel* branchLabel = nullptr;
    QCheckBox* CheckBox3 = nullptr;    // 保存后继续添加
    QPushButton* Button1 = nullptr;    // 保存(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)
    QString OldName;                   // the stored name before an edit

    // Edit mode: the fields from a row of the list, the number disabled.
    void loadForEdit(const ResultSet& rows, int row);
    bool editing() const;
    void showBranch(bool shown);
    void save();
    // Called after a save that keeps the dialog open, with the number saved.
    std::function<void(const QString&)> onContinue;

private:
    DbConnection& db_;
};

class TF_ygtc : public QDialog {
    Q_OBJECT
public:
    // The employee's row of the list (Personnel_id, Personnel_Name, Personnel_Section,
    // Personnel_Tc, Personnel_Tc_Je).
    TF_ygtc(DbConnection& db, const ResultSet& rows, int row, QWidget* parent = nullptr);

    QLabel* Label4 = nullptr;  // number
    QLabel* Label5 = nullptr;  // name
    QLabel* Label6 = nullptr;  // department
    QRadioButton* Radio[5] = {};
    QGroupBox* GroupBox2 = nullptr;  // caption of the chosen mode
    QStackedWidget* Pages = nullptr;
    DataGrid* PercentGrid = nullptr;
    DataGrid* AmountGrid = nullptr;
    MoneyEdit* ProfitRate = nullptr;
    QFrame* Panel1 = nullptr;  // tier entry
    MoneyEdit* TierEdit[3] = {};
    QLabel* TierValueLabel = nullptr;
    QLabel* TierUnitLabel = nullptr;
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

    int mode() const;
    void setMode(int mode);
    void addTier();
    void changeTier();
    void deleteTier();
    void saveTier();
    void save();
    const std::vector<Commission::Tier>& tiers(int kind) const { return tiers_[kind]; }

private:
    int tierKind() const;
    DataGrid* tierGrid(int kind) const { return kind == Commission::TierPercent ? PercentGrid : AmountGrid; }
    void showTiers(int kind);
    void showPanel(bool changing);
    DbConnection& db_;
    QString id_, name_;
    std::vector<Commission::Tier> tiers_[2];
    int changing_ = -1;  // row changed by the panel, -1 adds
};

class TF_Set_Personnel : public QWidget {
    Q_OBJECT
public:
    explicit TF_Set_Personnel(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // 员工编号或名称：
    QCheckBox* CheckBox1 = nullptr;  // 显示禁用员工
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* ToolButton[7] = {};
    QAction* N_Stop = nullptr;  // 是否禁用
    QLabel* StatusBar = nullptr;

    void search();
    void addClick();
    void editClick();
    void deleteClick();
    void exportClick();
    void printClick();
    void commissionClick();
    void toggleStop();
    // Re-reads the list and moves to the number.
    void reopen(const QString& id);
    QString currentId() const;

private:
    DbConnection& db_;
};
