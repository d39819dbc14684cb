/*
 * Turns a loaded result set into the rows and texts a grid shows. Two index tables stand between
 * them: fieldIndex_ maps a grid column to a result-set column, and view_ lists the result-set rows
 * that pass the filters, in sort order. rebuild() refills view_ and ends in applySort(), so
 * changes to rows, columns, filters or sort keys all go through it, between the signals Qt expects
 * around a reset or layout change. Row numbers given to the read methods are positions in view_.
 * Edits enter at setData() and end in commitCell(), which passes them to a callback or writes the
 * loaded row.
 */
#include "GridModel.h"

#include "core/Gbk.h"

#include <QSet>

#include <algorithm>
#include <numeric>

int GridColumn::decimals() const
{
    // The format doubles as the test for a numeric column: one character other than a digit, '#',
    // ',' or '.' makes it -1, and isNumeric() is then false.
    if (format.isEmpty()) return -1;
    for (QChar c : format)
        if (!(c.isDigit() || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.'))) return -1;
    const int dot = int(format.indexOf(QLatin1Char('.')));
    // Counts the characters after the first point, at most 4: "0.00" has size 4 and the point at
    // 1, giving 2; "1.000" gives 3; "0" has no point and gives 0.
    return dot < 0 ? 0 : std::min(4, int(format.size()) - dot - 1);
}

// The title is cut at its first bar, so "A|B|C" has "A" on top and "B|C" below, and a title
// without a bar has no top part.
QString GridColumn::topTitle() const
{
    const int bar = int(title.indexOf(QLatin1Char('|')));
    return bar < 0 ? QString() : title.left(bar);
}

QString GridColumn::leafTitle() const
{
    const int bar = int(title.indexOf(QLatin1Char('|')));
    return bar < 0 ? title : title.mid(bar + 1);
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Filters and sort keys are stored by column number, which means something else once the columns
// change, so both are dropped. fieldIndex_ has to be filled before rebuild(), which reads it.
void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    filters_ = QStringList();
    // filters_ keeps one entry per column; setFilter() and rebuild() take its size as their column
    // limit.
    for (size_t i = 0; i < columns_.size(); ++i) filters_.append(QString());
    sortKeys_.clear();
    fieldIndex_.assign(columns_.size(), -1);
    if (rows_)
        for (size_t i = 0; i < columns_.size(); ++i) fieldIndex_[i] = rows_->indexOf(columns_[i].field);
    rebuild();
    endResetModel();
    emit rowsChanged();
}

int GridModel::columnOf(const QString& field) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void GridModel::setResultSet(ResultSetPtr rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    // The new result set may hold its fields at other positions, so the map is looked up again
    // before rebuild() uses it. With a null result set each entry becomes -1, so an entry of 0 or
    // more implies that rows_ is set.
    for (size_t i = 0; i < columns_.size(); ++i) fieldIndex_[i] = rows_ ? rows_->indexOf(columns_[i].field) : -1;
    rebuild();
    endResetModel();
    emit rowsChanged();
}

// A row or column out of range, or a column whose field the result set lacks, gives a null Value
// instead of an error.
Value GridModel::value(int row, int col) const
{
    if (!rows_ || row < 0 || row >= shownCount() || col < 0 || col >= int(columns_.size())) return {};
    const int fi = fieldIndex_[size_t(col)];
    return fi < 0 ? Value() : rows_->at(view_[size_t(row)], fi);
}

// Looks the field up in the result set itself, so it also reads fields that have no grid column;
// commitCell() gets the line's key this way.
Value GridModel::value(int row, const QString& field) const
{
    if (!rows_ || row < 0 || row >= shownCount()) return {};
    const int fi = rows_->indexOf(field);
    return fi < 0 ? Value() : rows_->at(view_[size_t(row)], fi);
}

namespace {
// The text of a value as the grid shows it, shared by displayText() and the filters so that both
// see the same text. Without a numeric format, or for a check box, the value's own text is used.
QString formatted(const Value& v, const GridColumn& c)
{
    if (v.isNull()) return {};
    const int d = c.decimals();
    if (d < 0 || c.editor == GridColumn::Editor::Check) return v.toString();
    if (v.type() == Value::Type::Text) {
        Money m;
        // Text that does not parse is shown as it stands; going through valueAsMoney() would turn
        // it into 0.
        if (!Money::tryParse(v.toString(), m, false)) return v.toString();
        return m.format(d);
    }
    return valueAsMoney(v).format(d);
}
}  // namespace

// Unlike value(), this throws std::out_of_range for a column that does not exist, because of at().
QString GridModel::displayText(int row, int col) const
{
    return formatted(value(row, col), columns_.at(size_t(col)));
}

int GridModel::findRow(const QString& field, const Value& key) const
{
    if (!rows_ || key.isNull()) return -1;
    const int fi = rows_->indexOf(field);
    if (fi < 0) return -1;
    const QString k = key.toString();
    for (int r = 0; r < shownCount(); ++r) {
        const Value& v = rows_->at(view_[size_t(r)], fi);
        // The text comparison lets a key match when the two sides hold it as different types, such
        // as a number and its digits. The first shown row wins.
        if (v == key || v.toString() == k) return r;
    }
    return -1;
}

void GridModel::setSortKeys(std::vector<SortKey> keys)
{
    // Keys for columns that do not exist are dropped here, so applySort() can index fieldIndex_
    // unchecked. sort(-1, order) therefore leaves no key and brings back the loaded order.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const SortKey& k) { return k.column < 0 || k.column >= int(columns_.size()); }),
               keys.end());
    emit layoutAboutToBeChanged();
    // Persistent indexes (the current cell, editors) follow their rows.
    const QModelIndexList before = persistentIndexList();
    // Result-set rows are noted before rebuild() because they stay the same while positions in
    // view_ move.
    std::vector<int> sources;
    for (const QModelIndex& i : before) sources.push_back(i.row() < shownCount() ? view_[size_t(i.row())] : -1);
    sortKeys_ = std::move(keys);
    rebuild();
    // The inverse of view_: result-set row to shown row, -1 when filtered out. With three loaded
    // rows and view_ {2, 0} it becomes {1, -1, 0}.
    std::vector<int> where(size_t(loadedCount()), -1);
    for (size_t r = 0; r < view_.size(); ++r) where[size_t(view_[r])] = int(r);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(sources[size_t(i)] >= 0 && where[size_t(sources[size_t(i)])] >= 0
                         ? index(where[size_t(sources[size_t(i)])], before[i].column())
                         : QModelIndex());
    // Qt wants the persistent indexes moved after the new order is in place and before
    // layoutChanged(), or views would keep pointing at the old positions.
    changePersistentIndexList(before, after);
    emit layoutChanged();
    emit rowsChanged();
}

void GridModel::setFilter(int column, const QString& text)
{
    // An unchanged text returns early, since a model reset makes views drop their selection and
    // current cell.
    if (column < 0 || column >= filters_.size() || filters_[column] == text) return;
    beginResetModel();
    filters_[column] = text;
    rebuild();
    endResetModel();
    emit rowsChanged();
}

QString GridModel::filter(int column) const { return column >= 0 && column < filters_.size() ? filters_[column] : QString(); }

void GridModel::clearFilters()
{
    beginResetModel();
    for (QString& f : filters_) f.clear();
    rebuild();
    endResetModel();
    emit rowsChanged();
}

// Callers wrap this in the begin/end or layout signals, because it changes the row count and order
// without telling the views.
void GridModel::rebuild()
{
    view_.clear();
    if (!rows_) return;
    const int n = rows_->rowCount();
    std::vector<int> active;
    // A filter on a column whose field is not in the result set is skipped; applied, it would hide
    // all rows.
    for (int c = 0; c < filters_.size(); ++c)
        if (!filters_[c].isEmpty() && fieldIndex_[size_t(c)] >= 0) active.push_back(c);
    view_.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        bool keep = true;
        for (int c : active) {
            // Matches against the formatted text, so with format "0.00" a value of 12.5 is found
            // by "2.50". A null value gives empty text and fails any active filter.
            const QString t = formatted(rows_->at(r, fieldIndex_[size_t(c)]), columns_[size_t(c)]);
            if (!t.contains(filters_[c], Qt::CaseInsensitive)) {
                keep = false;
                break;
            }
        }
        if (keep) view_.push_back(r);
    }
    applySort();
}

// Sorts view_ in place and expects rebuild() to have just filled it in loaded order.
void GridModel::applySort()
{
    if (sortKeys_.empty() || !rows_) return;
    // Keys are computed once per row: numbers exactly, texts in GBK order.
    struct Key {
        uint8_t kind = 0;  // 0 null, 1 number, 2 text
        int64_t num = 0;
        QByteArray text;
    };
    // Indexed by sort key, then by result-set row, not by position in view_, because the
    // comparison receives the elements of view_. Rows that were filtered out keep unused default
    // entries.
    std::vector<std::vector<Key>> keys(sortKeys_.size());
    const int n = rows_->rowCount();
    for (size_t k = 0; k < sortKeys_.size(); ++k) {
        const int fi = fieldIndex_[size_t(sortKeys_[k].column)];
        keys[k].resize(size_t(n));
        // Without a field each row keeps kind 0 and compares equal, which leaves the decision to
        // the next key.
        if (fi < 0) continue;
        for (int r : view_) {
            const Value& v = rows_->at(r, fi);
            Key& key = keys[k][size_t(r)];
            switch (v.type()) {
            case Value::Type::Null: break;
            case Value::Type::Int:
            case Value::Type::Money:
            case Value::Type::Real: key.kind = 1; key.num = valueAsMoney(v).raw(); break;
            default: key.kind = 2; key.text = Gbk::encode(v.toString()); break;
            }
        }
    }
    // The sort is stable and view_ starts in loaded order, so rows equal on all keys keep that
    // order. Equal rows must return false, as std::stable_sort requires a strict ordering.
    std::stable_sort(view_.begin(), view_.end(), [&](int a, int b) {
        for (size_t k = 0; k < sortKeys_.size(); ++k) {
            const Key& x = keys[k][size_t(a)];
            const Key& y = keys[k][size_t(b)];
            int c = 0;
            // Values of different kinds are ordered by kind: ascending puts nulls first, then
            // numbers, then texts, and descending turns that round.
            if (x.kind != y.kind) c = x.kind < y.kind ? -1 : 1;
            else if (x.kind == 1) c = x.num < y.num ? -1 : (x.num > y.num ? 1 : 0);
            else if (x.kind == 2) c = x.text.compare(y.text);
            if (c != 0) return sortKeys_[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
}

// Adds up the shown rows only, so the sum follows the filters. With sumOnceBy, two rows of
// document D1 at 100 each and one of D2 at 50 give 150, not 250.
Money GridModel::footerSum(int column) const
{
    Money sum;
    if (!rows_ || column < 0 || column >= int(columns_.size())) return sum;
    const int fi = fieldIndex_[size_t(column)];
    if (fi < 0) return sum;
    const QString& once = columns_[size_t(column)].sumOnceBy;
    // If the sumOnceBy field is not in the result set, key is -1 and each shown row counts.
    const int key = once.isEmpty() ? -1 : rows_->indexOf(once);
    QSet<QString> seen;
    for (int r : view_) {
        if (key >= 0) {
            const QString k = rows_->at(r, key).toString();
            // Rows with an empty key are not treated as one group; each of them is added.
            if (!k.isEmpty()) {
                if (seen.contains(k)) continue;
                seen.insert(k);
            }
        }
        sum += valueAsMoney(rows_->at(r, fi));
    }
    return sum;
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= int(columns_.size())) return {};
    const GridColumn& c = columns_[size_t(column)];
    switch (c.footer) {
    case GridColumn::Footer::None: return {};
    case GridColumn::Footer::Text: return c.footerText;
    case GridColumn::Footer::Count: return c.footerText + QString::number(shownCount());
    // A sum in a column without a numeric format is shown with two decimals.
    case GridColumn::Footer::Sum: return footerSum(column).format(std::max(0, c.decimals() < 0 ? 2 : c.decimals()));
    }
    return {};
}

// Qt asks for the children of a cell by passing a valid parent; a flat table has to answer 0.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownCount(); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const GridColumn& c = columns_[size_t(index.column())];
    const bool check = c.editor == GridColumn::Editor::Check;
    switch (role) {
    case Qt::DisplayRole:
        // A check box column draws no text beside its box, but its value can still be read as text
        // through EditRole.
        return check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
        return displayText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!check) return {};
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // An alignment set on the column wins over the defaults for check boxes, numbers and
        // texts.
        if (c.alignment) return int(c.alignment);
        if (check) return int(Qt::AlignCenter);
        return int((c.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = columns_[size_t(index.column())];
    // A check box is toggled directly in the cell, so it gets the checkable flag and no editor
    // opens for it.
    if (!c.readOnly) f |= (c.editor == GridColumn::Editor::Check) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// Turns an editor's input into the text and Value for commitCell(). Check box columns accept only
// CheckStateRole and the others only EditRole; false tells the view that nothing was stored.
bool GridModel::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (!index.isValid()) return false;
    const GridColumn& c = columns_[size_t(index.column())];
    if (c.readOnly) return false;
    if (c.editor == GridColumn::Editor::Check) {
        if (role != Qt::CheckStateRole) return false;
        // Only Qt::Checked counts as on; a partially checked state is stored as 0.
        const bool on = v.toInt() == Qt::Checked;
        return commitCell(index.row(), index.column(), on ? QStringLiteral("1") : QStringLiteral("0"), Value(int64_t(on ? 1 : 0)));
    }
    if (role != Qt::EditRole) return false;
    const QString text = v.toString().trimmed();
    if (c.isNumeric()) {
        Money m;
        if (!Money::tryParse(text, m, true)) return false;  // not a number: the cell keeps its value
        return commitCell(index.row(), index.column(), text, Value(m));
    }
    return commitCell(index.row(), index.column(), text, Value(text));
}

// With a callback, the model leaves the loaded row alone and does not emit dataChanged(), so
// showing the new value is up to the screen. Without one, the value is written into the result set
// here.
bool GridModel::commitCell(int row, int col, const QString& text, const Value& value)
{
    GridEdit e;
    e.field = columns_[size_t(col)].field;
    // this-> is needed because the parameter named value hides the method.
    e.autoId = this->value(row, keyField_);
    e.text = text;
    e.value = value;
    e.column = col;
    if (commit_) {
        if (!commit_(e)) return false;
        emit committed(e);
        return true;
    }
    const int fi = fieldIndex_[size_t(col)];
    if (fi < 0) return false;
    // Writes into the result set that resultSet() also hands out. view_ is not rebuilt, so the
    // edited row keeps its place until the next filter, sort or load, even if its new value would
    // sort or filter differently.
    rows_->row(view_[size_t(row)])[size_t(fi)] = value;
    const QModelIndex i = this->index(row, col);
    emit dataChanged(i, i);
    emit rowsChanged();
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    // The title goes out whole, bar included; a two-row header takes its parts from topTitle() and
    // leafTitle().
    if (role == Qt::DisplayRole) return columns_[size_t(section)].title;
    return {};
}
