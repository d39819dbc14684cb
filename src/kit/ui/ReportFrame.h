#pragma once
// The parts every report and analysis screen is built from: a button bar
// (导出 F2, 打印 F3, 退出 Esc and the screen's own), a filter bar with the
// date range and its period menu, a free-text box, the category chooser
// (goods categories or customer types) and the partner search box
// (customers, suppliers ...) with its drop-down, the 查询 button, and the
// screen's grids below. A key named in a button's hint does what the
// button does.

#include "kit/Analysis.h"
#include "kit/GridModel.h"

#include <QFrame>
#include <QWidget>
#include <functional>

class ChartPanel;
class DataGrid;
class DbConnection;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

class ReportFrame : public QWidget {
    Q_OBJECT
public:
    // The partner search box: its label and hint, the drop-down's columns,
    // the column whose text a choice puts into the box, and the rows for a
    // typed text (all rows for an empty one).
    struct PartnerPicker {
        QString label, hint;
        std::vector<GridColumn> columns;
        QString nameField;
        std::function<ResultSet(DbConnection&, const QString&)> rows;
    };
    struct Parts {
        bool dates = true;
        QString dateLabel = QStringLiteral("查询日期：");
        // The period menu; "上月" sets both dates a month back from today.
        QStringList periods{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"),
                            QStringLiteral("本月"), QStringLiteral("本年"), QStringLiteral("所有")};
        bool text = true;
        QString textLabel = QStringLiteral("查询条件：");
        bool category = false;
        QString categoryLabel = QStringLiteral("商品类型：");
        QString categoryEmpty = QStringLiteral("所有类型");  // the field's text at start
        QString categoryTable = QStringLiteral("Part_Class");  // or Customer_Type
        QString categoryAll = QStringLiteral("所有类型");    // the tree's "all" node
        bool partner = true;                                  // shown when `picker` has rows
        PartnerPicker picker;
    };
    ReportFrame(DbConnection& db, const Parts& parts, QWidget* parent = nullptr);

    // What the filter bar holds now.
    ReportFilter filter() const;
    // Run on 查询 and whenever a part runs the query itself.
    void setQuery(std::function<void()> q) { query_ = std::move(q); }
    void runQuery();
    // The grid 导出 and 打印 act on, the print title and a line under it.
    void setTarget(std::function<DataGrid*()> grid, std::function<QString()> title, std::function<QString()> subtitle = {});
    // A button of the screen's own, after the shared ones; a key given
    // presses it and is named in its hint.
    QPushButton* addButton(const char* name, const QString& text, Qt::Key key = Qt::Key_unknown, const QString& keyName = QString());
    // The pop-up menu of a main grid: 设置显示列, a separator, 导出 and 打印
    // (as the buttons, on the active grid); the screen may add its own.
    QMenu* addGridMenu(DataGrid* grid);
    // Something of the screen's own in the filter bar, before 查询.
    void addFilter(QWidget* w);
    QVBoxLayout* body() const { return body_; }
    DbConnection& db() const { return db_; }
    // The chosen category ids (empty: no condition).
    const QStringList& categoryIds() const { return categoryIds_; }

    QPushButton *SpeedButton10, *SpeedButton12, *SpeedButton13, *BitBtn1, *MoreButton;
    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker2 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QLineEdit* splx = nullptr;
    QLineEdit* AdvEditBtn2 = nullptr;
    QFrame* Panel8 = nullptr;  // partner drop-down
    DataGrid* DBGridEh6 = nullptr;
    QFrame* Panel2 = nullptr;  // category panel
    QTreeWidget* RzTreeView1 = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void filterPartners();
    void choosePartner();
    void chooseCategory();
    void placePanel(QFrame* panel, QWidget* under);

    DbConnection& db_;
    Parts parts_;
    QHBoxLayout *tools_, *filters_, *more_;  // more_: the screen's own filters, a row of their own
    QVBoxLayout* body_;
    std::function<void()> query_;
    std::function<DataGrid*()> target_;
    std::function<QString()> title_, subtitle_;
    QStringList categoryIds_;
    bool queryLast_ = false;
};

// The chart colour of bar i: the session's palette (ChartColors), from its
// first colour again after the ninth.
QColor chartColor(int i);
// One bar a point, labelled with its value, coloured by position.
void fillBarChart(ChartPanel* chart, const std::vector<ChartPoint>& points);
// One line through the points, each value written at its point.
void fillLineChart(ChartPanel* chart, const std::vector<ChartPoint>& points, const QColor& colour = Qt::red);

// The trend chart window (价格走势图 and the like): one line over the points.
void showTrendChart(const QString& title, const std::vector<ChartPoint>& points, QWidget* parent);
// The chart window itself (tests look at it).
QWidget* makeTrendChart(const QString& title, const std::vector<ChartPoint>& points, QWidget* parent);
