#pragma once
// The sales and returns query TF_S_XS_TH ("销售及退货查询", form object
// F_S_XS_TH): posted sales and returns in four views (documents with their
// lines, summary by goods, flow of lines, summary by category), reprints,
// and the reverse posting and deletion of a document. It lives in a tab, or
// is shown modally by another screen with its filters preset.

#include "db/DbConnection.h"
#include "kit/ui/ScreenRegistry.h"
#include "sales/SalesQuery.h"

#include <QDate>
#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TF_S_XS_TH : public QWidget, public SetSwitchAware {
    Q_OBJECT
public:
    explicit TF_S_XS_TH(DbConnection& db, QWidget* parent = nullptr);
    ~TF_S_XS_TH() override;

    // What an opener may preset: the search text (goods), the customer or
    // the handler, and the period; the flow view shows and the search runs.
    struct Preset {
        QString goodsText, customer, handler;
        QDate from, to;
    };
    void preset(const Preset& p);
    // Creates the screen as a modal dialog with the preset, shows it and
    // frees it when it closes.
    static void showModal(DbConnection& db, const Preset& p, QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* MoreButton = nullptr;   // 更多查询
    QLineEdit* Edit1 = nullptr;          // 单据号/商品
    QComboBox* ComboBox1 = nullptr;      // 所属分店
    QComboBox* ComboBox2 = nullptr;      // 仓库名称
    QComboBox* ComboBox3 = nullptr;      // 经办人
    QLineEdit* Edit2 = nullptr;          // 商品类型
    QPushButton* CategoryButton = nullptr;
    QLineEdit* Edit3 = nullptr;          // 客户/会员
    QPushButton* PartnerButton = nullptr;
    QPushButton* SpeedButton7 = nullptr;  // 查询
    QPushButton* SpeedButton1 = nullptr;  // 导出
    QPushButton* SpeedButton2 = nullptr;  // 打印
    QPushButton* SpeedButton3 = nullptr;  // 查看单据
    QPushButton* SpeedButton5 = nullptr;  // 反结账
    QPushButton* SpeedButton6 = nullptr;  // 删除单据
    QPushButton* SpeedButton4 = nullptr;  // 退出
    QTabWidget* PageControl1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;  // documents
    DataGrid* DBGridEh2 = nullptr;  // the document's lines
    DataGrid* DBGridEh3 = nullptr;  // summary
    DataGrid* DBGridEh4 = nullptr;  // flow
    DataGrid* DBGridEh5 = nullptr;  // by category
    QLabel* DetailId = nullptr;     // 单据号码：
    QWidget* CategoryPanel = nullptr;
    QTreeWidget* RzTreeView1 = nullptr;
    QWidget* PartnerPanel = nullptr;
    DataGrid* PartnerGrid = nullptr;

    void search();           // the current view
    void exportView();       // F2
    void printView();        // F3
    void showDocument();     // F4
    void reversePosting();   // 反结账
    void deleteDocument();   // 删除单据
    Sales::SalesFilter filter() const;
    DataGrid* currentGrid() const;
    // Another account set: its branches, warehouses and clerks in the lists
    // (a chosen one kept when the set has it), the category and partner
    // filters cleared, and the current view queried again.
    void setChanged() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void fillLists();
    void viewChanged();
    void showLines();
    void categoryChosen(bool all);
    void partnerEntered();
    void partnerChosen();
    void filterPartners(const QString& text);
    void searchFor(const QString& text, int view);
    void leave();

    DbConnection& db_;
    QStringList chainIds_;
    QStringList categories_;
    bool saved_ = false;
};
