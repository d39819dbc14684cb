/*
 * Lists opening stock in one dialog and takes the entry for a single goods in the other. Both
 * dialogs work over a DbConnection that the caller hands in. The entry dialog is given its
 * warehouse and goods at construction, and it exchanges its serial rows with callers as vectors of
 * OpeningStock::SerialLine, through loadLines() and lines().
 */
#pragma once
// Opening stock: the list TF_PartBegin ("商品期初建账") and the entry dialog
// TF_PartBeginAdd ("期初库存录入").

#include "goods/OpeningStock.h"

#include <QDialog>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TF_PartBegin : public QDialog {
    Q_OBJECT
public:
    TF_PartBegin(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;      // 请输入商品编码或名称：
    QComboBox* ComboBox1 = nullptr;  // 选择建账仓库：
    DataGrid* DBGridEh1 = nullptr;
    void search();
    // F2: the opening entry of the current goods.
    void entryClick();
    void exportClick();
    void printClick();

private:
    // Held by reference, as in TF_PartBeginAdd too, so the connection must outlive the dialog.
    DbConnection& db_;
};

class TF_PartBeginAdd : public QDialog {
    Q_OBJECT
public:
    // Warehouse and goods have no public setter, so an entry for another goods needs a new dialog.
    TF_PartBeginAdd(DbConnection& db, const QString& warehouse, const QString& goods, const QString& name,
                    QWidget* parent = nullptr);
    QLabel* Label2 = nullptr;  // goods code
    QLabel* Label4 = nullptr;  // goods name
    MoneyEdit* AdvEdit1 = nullptr;  // 期初数量
    MoneyEdit* AdvEdit2 = nullptr;  // 成本价格
    MoneyEdit* AdvEdit3 = nullptr;  // 库存总值
    QCheckBox* CheckBox1 = nullptr; // 输入串号
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // 保存
    QPushButton* Button2 = nullptr;  // 退出(Esc)
    QString PartPz;

    void setSerialMode(bool on);
    void loadLines(const std::vector<OpeningStock::SerialLine>& lines);
    std::vector<OpeningStock::SerialLine> lines() const;
    void Getcbjsl();
    void save();
    void deleteRow(int row);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cellChanged(int row, int column);
    void updateTotal();
    DbConnection& db_;
    QString warehouse_, goods_;
    QStringList colours_, configurations_;
    bool filling_ = false;
};
