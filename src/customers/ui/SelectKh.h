#pragma once
// The customer picker TF_SelectKh ("选择客户"): the caller copies its
// search text, calls SpeedButton6Click, shows it modally and on OK reads the
// chosen row (chosen()).

#include "db/DbConnection.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TF_SelectKh : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectKh(DbConnection& db, QWidget* parent = nullptr);

    int Mode = 0;  // 2: the repair screens (plate numbers)
    // The customer the editor last saved; the picker makes it current.
    QString EditedID;

    QLineEdit* AdvEdit1 = nullptr;
    QTreeWidget* RzTreeView1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* SpeedButton6 = nullptr;  // 查询
    QPushButton* SpeedButton1 = nullptr;  // 选中
    QPushButton* SpeedButton2 = nullptr;  // 新增
    QPushButton* SpeedButton4 = nullptr;  // 修改
    QPushButton* SpeedButton3 = nullptr;  // 退出

    // Adds the plate number column of the repair screens.
    void addCarColumn();
    void SpeedButton6Click();
    void RzTreeView1Change();
    void choose();
    void addCustomer();
    void editCustomer();
    // The chosen customer: a row of the customer list's base select.
    ResultSet chosen() const;
    Value chosenValue(const QString& field) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void reopen(const QString& current);
    DbConnection& db_;
    bool lastWasType_ = false;
    QString lastTypes_;
};
