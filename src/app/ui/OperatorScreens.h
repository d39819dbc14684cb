#pragma once
// Operators: the list TF_Set_Use ("操作员设置"), the add/modify dialog
// TF_Set_UseAdd and the rights editor TF_Set_Use_qx ("操作员授权").

#include <QDialog>
#include <QStringList>
#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class MoneyEdit;
class TDM;

class TF_Set_Use : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use(TDM& dm, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    void reload(const QString& positionOnId = QString(), bool last = false);
    void addClick();
    void modifyClick();
    void deleteClick();
    void rightsClick();

private:
    TDM& dm_;
};

class TF_Set_UseAdd : public QDialog {
    Q_OBJECT
public:
    // id empty: a new operator.
    TF_Set_UseAdd(TDM& dm, const QString& id, QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;  // name
    QLineEdit* Edit2 = nullptr;  // password
    QLineEdit* Edit3 = nullptr;  // confirmation
    QCheckBox* CheckBox1 = nullptr;  // 后台操作权限
    QCheckBox* CheckBox2 = nullptr;  // 前台操作权限
    QCheckBox* CheckBox3 = nullptr;  // 手机端操作权限
    QListWidget* CheckListBox1 = nullptr;  // warehouses
    QComboBox* ComboBox1 = nullptr;        // branch
    QPushButton* Button1 = nullptr;        // 保存(F5)
    void save();
    // The branch dialog; a branch it adds is chosen.
    void addChain();
    QString savedId() const { return id_; }

private:
    void loadChains();
    TDM& dm_;
    QString id_, oldName_;
    QStringList chainIds_;
};

class TF_Set_Use_qx : public QDialog {
    Q_OBJECT
public:
    TF_Set_Use_qx(TDM& dm, const QString& id, QWidget* parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    QTreeWidget* TreeBack = nullptr;    // 后台操作权限
    QTreeWidget* TreeFront = nullptr;   // 前台操作权限
    QTreeWidget* TreeMobile = nullptr;  // 手机端权限
    QComboBox* ComboBox1 = nullptr;     // default clerk
    MoneyEdit* Edit1 = nullptr;         // highest POS discount
    QPushButton* Button1 = nullptr;     // 保存(F5)
    QPushButton* Button3 = nullptr;     // 复制权限
    void save();
    // Loads every tree from another operator's row (the copy menu).
    void copyFrom(const QString& otherId);

private:
    void loadFrom(const QString& id, bool all);
    TDM& dm_;
    QString id_;
    bool frontVisible_ = false, mobileVisible_ = false;
};

// Called when the logged-in operator was renamed in the operator dialog
// (the main window shows the new name in its status bar).
void setOperatorRenamedHook(std::function<void(const QString&)> hook);

// The rights editor for one operator; refuses admin.
bool OpenRightsEditor(TDM& dm, const QString& id, QWidget* parent = nullptr);
