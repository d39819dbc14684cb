#pragma once
// The parts every purchasing report screen is built from: a button bar
// (导出, 打印, 退出 and the screen's own), a filter bar with the date range
// and its period menu, a free-text box, the goods-category chooser and the
// supplier search box with its drop-down, the 查询 button, and the screen's
// grids below. Esc closes the screen.

#include "purchasing/PurchaseAnalyses.h"

#include <QFrame>
#include <QWidget>
#include <functional>

class DataGrid;
class DbConnection;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

class PurchaseReportFrame : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        bool dates = true;
        QString dateLabel = QStringLiteral("查询日期：");
        bool text = true;
        QString textLabel = QStringLiteral("查询条件：");
        bool category = false;
        QString categoryEmpty = QStringLiteral("所有类型");
        bool supplier = true;
    };
    PurchaseReportFrame(DbConnection& db, const Parts& parts, QWidget* parent = nullptr);

    // What the filter bar holds now.
    PurchaseAnalyses::Filter filter() const;
    // Run on 查询 and whenever a part runs the query itself.
    void setQuery(std::function<void()> q) { query_ = std::move(q); }
    void runQuery();
    // The grid 导出 and 打印 act on, and the print title.
    void setTarget(std::function<DataGrid*()> grid, std::function<QString()> title);
    // A button of the screen's own, after the shared ones.
    QPushButton* addButton(const char* name, const QString& text);
    // Something of the screen's own in the filter bar, before 查询.
    void addFilter(QWidget* w);
    QVBoxLayout* body() const { return body_; }
    DbConnection& db() const { return db_; }

    QPushButton *SpeedButton10, *SpeedButton12, *SpeedButton13, *BitBtn1, *MoreButton;
    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker2 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QLineEdit* splx = nullptr;
    QLineEdit* AdvEditBtn2 = nullptr;
    QFrame* Panel8 = nullptr;  // supplier drop-down
    DataGrid* DBGridEh6 = nullptr;
    QFrame* Panel2 = nullptr;  // category panel
    QTreeWidget* RzTreeView1 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void filterSuppliers();
    void chooseSupplier();
    void chooseCategory();
    void placePanel(QFrame* panel, QWidget* under);

    DbConnection& db_;
    Parts parts_;
    QHBoxLayout *tools_, *filters_, *more_;  // more_: the screen's own filters, a row of their own
    QVBoxLayout* body_;
    std::function<void()> query_;
    std::function<DataGrid*()> target_;
    std::function<QString()> title_;
    QStringList categoryIds_;
};

// The chart window of the price and monthly analyses (价格走势图).
void showTrendChart(const QString& title, const std::vector<PurchaseAnalyses::Point>& points, QWidget* parent);
// The chart window itself (tests look at it).
QWidget* makeTrendChart(const QString& title, const std::vector<PurchaseAnalyses::Point>& points, QWidget* parent);
