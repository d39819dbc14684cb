#pragma once
// The table model under every list grid: a ResultSet (or rows a screen sets)
// shown through column definitions, with local sort, a filter over the
// loaded rows, and footer texts (static text, record count, exact sums).
// QtCore only; the widgets are in ui/DataGrid.h.

#include "core/Money.h"
#include "core/Value.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

struct GridColumn {
    enum class Editor { Text, Check, DropDown, Ellipsis };
    enum class Footer { None, Text, Count, Sum };

    QString field;
    // "进价信息|计划进价1" gives a two-row title band.
    QString title;
    int width = 80;
    bool readOnly = true;
    // "0.00" money, "1.000" rates, "0" whole numbers; empty shows the value
    // as it is (texts such as serials and codes always stay texts).
    QString format;
    Editor editor = Editor::Text;
    QStringList pickList;  // drop-down items
    Footer footer = Footer::None;
    QString footerText;    // for Footer::Text; before the count of Footer::Count
    // For Footer::Sum: shown rows with the same non-empty value in this
    // field count once (rows repeating one document's amounts).
    QString sumOnceBy;
    Qt::Alignment alignment = {};  // default: numbers right, texts left

    // Decimals of the format, -1 when there is none.
    int decimals() const;
    bool isNumeric() const { return decimals() >= 0; }
    QString topTitle() const;   // the band above ("" for a one-row title)
    QString leafTitle() const;  // the title in the lower row

    // A read-only column as the lists declare theirs.
    static GridColumn of(const char* field, const char* title, int width, const char* format = "")
    {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.format = QString::fromLatin1(format);
        return c;
    }
};

// One committed cell of a written-through sheet.
struct GridEdit {
    QString field;
    Value autoId;  // the line's key
    QString text;  // as typed
    Value value;   // Money for numeric columns (empty gives 0), 1/0 for check boxes, else the text
    int column = -1;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int c) const { return columns_.at(size_t(c)); }
    int columnOf(const QString& field) const;

    // Rows from a select; sort keys and filter texts are kept and applied again.
    void setResultSet(ResultSetPtr rows);
    void setResultSet(ResultSet rows) { setResultSet(std::make_shared<ResultSet>(std::move(rows))); }
    const ResultSetPtr& resultSet() const { return rows_; }
    // Rows shown (after filter) and loaded.
    int shownCount() const { return int(view_.size()); }
    int loadedCount() const { return rows_ ? rows_->rowCount() : 0; }
    // Index into the result set of a shown row.
    int sourceRow(int row) const { return view_.at(size_t(row)); }
    // A shown row's value by field (null for an unknown field).
    Value value(int row, const QString& field) const;
    Value value(int row, int col) const;
    QString displayText(int row, int col) const;

    // The key field of written-through lines (default "Auto_ID").
    void setKeyField(const QString& f) { keyField_ = f; }
    const QString& keyField() const { return keyField_; }
    // Shown row whose key equals `key`, or -1.
    int findRow(const QString& field, const Value& key) const;

    // Sort: one or several (column, order) keys; empty gives the loaded order.
    struct SortKey {
        int column;
        Qt::SortOrder order;
    };
    void setSortKeys(std::vector<SortKey> keys);
    const std::vector<SortKey>& sortKeys() const { return sortKeys_; }
    void sort(int column, Qt::SortOrder order) override { setSortKeys({{column, order}}); }

    // Filter texts per column (contained in the shown text, case-insensitive).
    void setFilter(int column, const QString& text);
    QString filter(int column) const;
    void clearFilters();

    // Footer of a column: static text, count of shown rows, or exact sum.
    QString footerText(int column) const;
    Money footerSum(int column) const;

    // Write-through: the screen's callback for a committed cell. Returns
    // false when it refused the value. Without a callback, edits change the
    // loaded row in place.
    using CommitHandler = std::function<bool(const GridEdit&)>;
    void setCommitHandler(CommitHandler h) { commit_ = std::move(h); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // After the rows shown changed (load, sort, filter); footers follow.
    void rowsChanged();
    // A cell was committed through the callback.
    void committed(const GridEdit& edit);

private:
    void rebuild();  // filter, then sort
    void applySort();
    int compareRows(int a, int b) const;
    bool commitCell(int row, int col, const QString& text, const Value& value);

    std::vector<GridColumn> columns_;
    ResultSetPtr rows_;
    std::vector<int> fieldIndex_;  // column -> result set column (-1 none)
    std::vector<int> view_;
    std::vector<SortKey> sortKeys_;
    QStringList filters_;
    QString keyField_ = QStringLiteral("Auto_ID");
    CommitHandler commit_;
};

// A value as money for display, sums and sort: Value::toMoney (whole numbers
// count as units; a text that is no number counts as 0).
inline Money valueAsMoney(const Value& v) { return v.toMoney(); }
