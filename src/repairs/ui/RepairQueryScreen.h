#pragma once
// The repair query TF_wx_cx ("维修查询"): four tabs over the posted repair
// orders (orders, labour lines, part lines, each technician's work), each
// with its period and filters, the reprint of an order and the jumps
// between the tabs for one order or one technician.

#include "db/DbConnection.h"
#include "repairs/RepairQuery.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class ReportFrame;

class TF_wx_cx : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_cx(DbConnection& db, QWidget* parent = nullptr);

    // One tab's filter bar and list; absent filters stay null.
    struct Tab {
        ReportFrame* frame = nullptr;
        DataGrid* grid = nullptr;
        QComboBox* person = nullptr;
        QComboBox* customer = nullptr;
        QLineEdit* plate = nullptr;
        QLineEdit* number = nullptr;
        QComboBox* model = nullptr;
        QLineEdit* goods = nullptr;
    };
    enum Page { Orders, Labour, Parts, Performance };
    QTabWidget* PageControl1 = nullptr;
    Tab tabs[4];
    QCheckBox* CheckBox1 = nullptr;  // 显示所有欠款单据

    void runQuery(Page page);
    void view(Page page);
    // Jumps: the target tab takes the order's number (or the technician)
    // and the source tab's period, runs its query and is shown.
    void showOrderLines(Page from, Page to);
    void showTechnicianLabour();
    Repairs::RepairQueryFilter filter(Page page) const;

private:
    void buildTab(Page page, const char* title);
    DbConnection& db_;
};
