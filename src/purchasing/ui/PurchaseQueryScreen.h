#pragma once
// The purchase document query TF_P_RKTH ("进退货查询", form object F_P_RKTH)
// on the purchasing report frame: posted receipts and returns in four views
// (documents with their lines, summary by goods, flow of lines, table by
// category), reprints, and the reverse posting and deletion of a document.

#include "db/BoundQuery.h"
#include "purchasing/PurchaseQuery.h"

#include <QWidget>
#include <optional>

class DataGrid;
class PurchaseReportFrame;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class TF_P_RKTH : public QWidget {
    Q_OBJECT
public:
    explicit TF_P_RKTH(DbConnection& db, QWidget* parent = nullptr);
    ~TF_P_RKTH() override;

    PurchaseReportFrame* frame() const { return frame_; }
    QComboBox* ComboBox1 = nullptr;       // 所属分店
    QComboBox* ComboBox2 = nullptr;       // 仓库名称
    QComboBox* ComboBox3 = nullptr;       // 经办人
    QPushButton* SpeedButton3 = nullptr;  // 查看单据
    QPushButton* SpeedButton5 = nullptr;  // 反结账
    QPushButton* SpeedButton6 = nullptr;  // 删除单据
    QTabWidget* PageControl1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;  // documents
    DataGrid* DBGridEh2 = nullptr;  // the current document's lines
    DataGrid* DBGridEh3 = nullptr;  // summary
    DataGrid* DBGridEh4 = nullptr;  // flow
    DataGrid* DBGridEh5 = nullptr;  // by category
    QLabel* DetailId = nullptr;     // 单据号码：

    void search();          // the view shown
    void showDocument();    // F4
    void reversePosting();  // 反结账
    void deleteDocument();  // 删除单据
    PurchaseQuery::Filter filter() const;
    DataGrid* currentGrid() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fillLists();
    void showLines();
    void searchFor(const QString& text, int view);
    void rerunDocuments();
    void showResult(DataGrid* g, ResultSet rows);
    QString currentDocument() const;  // view 1's current number

    DbConnection& db_;
    PurchaseReportFrame* frame_ = nullptr;
    QStringList chainIds_;
    std::optional<BoundQuery> lastDocuments_;  // view 1's statement as last run
};

void registerPurchaseQueryScreen();
