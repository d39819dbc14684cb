#pragma once
// The supplier screens: the list TF_Set_Provide ("供货商设置"), the
// supplier dialog TF_Set_ProvideAdd ("添加供货商" / "修改供货商") and the
// picker TF_SelectGhs ("选择供货商").

#include "db/DbConnection.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TF_Set_Provide;

class TF_Set_ProvideAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_ProvideAdd(DbConnection& db, QWidget* parent = nullptr);

    QString OldProvideName;
    QLineEdit* AdvEdit1 = nullptr;  // 供货商编号
    QLineEdit* AdvEdit2 = nullptr;  // 名称
    QLineEdit* AdvEdit3 = nullptr;  // 联系人
    QLineEdit* AdvEdit4 = nullptr;  // 联系电话
    QLineEdit* AdvEdit5 = nullptr;  // 联系地址
    QLineEdit* AdvEdit6 = nullptr;  // 期初欠款
    QLineEdit* AdvEdit7 = nullptr;  // 备注
    QCheckBox* CheckBox1 = nullptr;  // 禁用该供货商
    QCheckBox* CheckBox2 = nullptr;  // 默认供货商
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

    bool addMode() const;
    // Modify mode, filled from a supplier row (the list's or the picker's).
    void loadForEdit(const ResultSet& rows, int row);
    // The list screen refreshed after each save that keeps the dialog open.
    TF_Set_Provide* listScreen = nullptr;
    // Saves; true when saved.
    bool save();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DbConnection& db_;
};

class TF_Set_Provide : public QWidget {
    Q_OBJECT
public:
    explicit TF_Set_Provide(DbConnection& db, QWidget* parent = nullptr);
    ~TF_Set_Provide() override;

    QLineEdit* Edit1 = nullptr;      // 供货商编号或名称
    QCheckBox* CheckBox1 = nullptr;  // 显示禁用供货商
    DataGrid* DBGridEh1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr;

    void query();
    void addSupplier();
    void editSupplier();
    void deleteSupplier();
    void exportList();
    void printList();
    // Reads the list again and positions it on the code.
    void reopenAt(const QString& code);

private:
    DbConnection& db_;
};

class TF_SelectGhs : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectGhs(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* AdvEdit1 = nullptr;  // search
    DataGrid* DBGridEh1 = nullptr;
    QPushButton *SpeedButton6 = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton3 = nullptr;

    void SpeedButton6Click();  // 查询
    void choose();
    void addSupplier();
    void editSupplier();
    Value chosenValue(const QString& field) const;

    // Runs the picker modally; the chosen Provide_id, or empty on cancel.
    static QString pick(DbConnection& db, QWidget* parent);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reopen(const QString& code);
    DbConnection& db_;
};

