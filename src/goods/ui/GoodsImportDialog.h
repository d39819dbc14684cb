#pragma once
// The goods import dialog TF_M_Input_new ("导入商品信息"): choose a
// workbook, map its columns to the goods fields, import with a progress
// dialog, read the outcome of every row.

#include "db/DbConnection.h"
#include "goods/GoodsImport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

class TF_M_Input_new : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Input_new(DbConnection& db, QWidget* parent = nullptr);

    QStackedWidget* Pages = nullptr;
    QLineEdit* Edit1 = nullptr;          // 请选择文件：
    QPushButton* FileButton = nullptr;
    QSpinBox* TitleRowBox = nullptr;      // 标题行： the sheet row of the titles
    QTableWidget* MapGrid = nullptr;     // 数据库中的字段 / Excel中的字段
    QLabel* WarehouseLabel = nullptr;
    QComboBox* AdvComboBox1 = nullptr;   // 存放仓库：
    QPushButton* ImportButton = nullptr; // 导入
    QPushButton* ExitButton = nullptr;   // 退出
    QListWidget* ResultList = nullptr;   // 导入信息
    QPushButton* DoneButton = nullptr;   // 完成

    // The file chosen: the workbook is read and the fields mapped by title.
    void openFile(const QString& path);
    // Takes another sheet row (1-based) as the title row and maps again.
    void setTitleRow(int row);
    // Maps a field to a sheet column (0: "无").
    void setMapping(int field, int column);
    const GoodsImport::ColMap& ColMap() const { return map_; }
    // "导入".
    void runImport();

private:
    QComboBox* mapBox(int field) const;
    void mapByTitles();
    void showWarehouse();

    DbConnection& db_;
    GoodsImport::Workbook book_;
    GoodsImport::ColMap map_{};
};
