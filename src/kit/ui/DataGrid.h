#pragma once
// The list grid of every list screen and document sheet: a GridModel shown in
// a table view with whole-row selection, frozen leading columns, two-row
// titles ("进价信息|计划进价1"), local sort on a title click, a filter row,
// and a footer that is always visible. Sheets write every committed cell
// through a callback, reload and come back to the same line and column.
// Layouts (order, widths, visibility) live in Grid.ini.

#include "kit/GridLayout.h"
#include "kit/GridModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>

class DataGrid;

// Header that draws the upper band of two-level titles across its columns.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DataGrid* grid, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DataGrid* grid_;
};

// Editors of drop-down and ellipsis-button cells.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DataGrid* grid_;
};

// A text box with a "..." button (the ellipsis cell's editor).
class EllipsisEditor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
public:
    explicit EllipsisEditor(QWidget* parent = nullptr);
    QString text() const { return edit_->text(); }
    void setText(const QString& t) { edit_->setText(t); }
    QLineEdit* lineEdit() const { return edit_; }
signals:
    void buttonClicked();

private:
    QLineEdit* edit_;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Columns and rows.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return model_->columns(); }
    void setResultSet(ResultSetPtr rows);
    void setResultSet(ResultSet rows);
    GridModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    int rowCount() const { return model_->shownCount(); }

    // The list's title (printing, export sheet name).
    void setTitle(const QString& t) { title_ = t; }
    const QString& title() const { return title_; }

    // Current line (shown row), -1 when none.
    int currentRow() const;
    int currentColumn() const;
    Value currentValue(const QString& field) const;
    void setCurrent(int row, int column = -1);

    // Leading columns that stay in place when the grid scrolls sideways.
    void setFrozenColumns(int n);
    int frozenColumns() const { return frozen_; }
    // Several sort columns: Ctrl+click on a title adds a column.
    void setMultiSort(bool on) { multiSort_ = on; }
    void setSortKeys(std::vector<GridModel::SortKey> keys);
    // Filter row above the grid; each box filters its column.
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const;
    void setFilter(const QString& field, const QString& text);
    QLineEdit* filterBox(int column) const;

    // Write-through of sheets: `commit` stores the cell (false refuses it);
    // then `reload` reloads the lines (through setResultSet) and the grid
    // returns to the line with the same key and the same column.
    void setCommitHandler(GridModel::CommitHandler commit);
    void setReloadHandler(std::function<void()> reload) { reload_ = std::move(reload); }
    // The "..." button of an ellipsis cell.
    void setEllipsisHandler(std::function<void(int row, int column)> h) { ellipsis_ = std::move(h); }
    void ellipsisClicked(int row, int column) { if (ellipsis_) ellipsis_(row, column); }

    // Visibility and order of columns.
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    // Hidden while this screen shows; the saved layout keeps it as it was.
    void hideForNow(int column);
    // Logical columns in display order.
    std::vector<int> displayOrder() const;
    QString footerText(int column) const { return model_->footerText(column); }
    int columnWidth(int column) const;

    // Layouts in Grid.ini (section: the form's object name, with a suffix
    // for screens that keep one per operator; keys carry this grid's
    // object name).
    GridLayout currentLayout() const;
    void applyLayout(const GridLayout& layout);
    void saveLayout(const QString& section) const;
    void restoreLayout(const QString& section);
    // Restores now and saves when the grid goes away with its screen.
    void keepLayout(const QString& section);
    static QString layoutSection(const QWidget* form, const QString& suffix = QString());

    // Used by the header and the footer.
    bool hasTwoLevelTitles() const;
    QRect columnBand(int column) const;  // x range of a column in grid coordinates

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void onTitleClicked(int logical);
    void afterCommit(const GridEdit& e);
    void updateFrozen();
    void placeBars();

    GridModel* model_;
    QTableView* view_;
    QTableView* frozenView_;
    QWidget* filterBar_;
    QWidget* footer_;
    std::vector<QLineEdit*> filterBoxes_;
    std::vector<int> savedWidths_;
    std::vector<int> hiddenForNow_;
    int frozen_ = 0;
    bool multiSort_ = false;
    QString title_;
    QString keptSection_;
    std::function<void()> reload_;
    std::function<void(int, int)> ellipsis_;
};

// A picker's search box: Enter runs `search`; no row found keeps the text
// selected for another try, one row is taken at once (`take`), several put
// the keys in the list (`list` gives the list shown now).
void connectPickerSearch(QLineEdit* box, std::function<void()> search, std::function<DataGrid*()> list, std::function<void()> take);
