#pragma once
// The customer import dialog TF_InputCustomer ("导入客户信息"): choose a
// workbook, map its columns to the customer fields, import, read the outcome
// of every row.

#include "customers/CustomerImport.h"
#include "db/DbConnection.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

class TF_InputCustomer : public QDialog {
    Q_OBJECT
public:
    explicit TF_InputCustomer(DbConnection& db, QWidget* parent = nullptr);

    QStackedWidget* Pages = nullptr;
    QLineEdit* Edit1 = nullptr;           // 请选择文件：
    QPushButton* FileButton = nullptr;
    QSpinBox* TitleRowBox = nullptr;      // 标题行： the sheet row of the titles
    QTableWidget* MapGrid = nullptr;      // 数据库中的字段 / Excel中的字段
    QPushButton* ImportButton = nullptr;  // 导入
    QPushButton* ExitButton = nullptr;    // 退出
    QListWidget* ResultList = nullptr;    // 导入信息
    QPushButton* DoneButton = nullptr;    // 完成

    // The file chosen: the workbook is read and the fields mapped by title;
    // a workbook that cannot be read leaves "导入" disabled.
    void openFile(const QString& path);
    // Takes another sheet row (1-based) as the title row and maps again.
    void setTitleRow(int row);
    // Maps a field to a sheet column (0: "无").
    void setMapping(int field, int column);
    const CustomerImport::ColMap& ColMap() const { return map_; }
    // "导入".
    void runImport();

private:
    QComboBox* mapBox(int field) const;
    void mapByTitles();

    DbConnection& db_;
    SheetImport::Workbook book_;
    CustomerImport::ColMap map_{};
};
