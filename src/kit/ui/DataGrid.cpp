/*
 * Shows a GridModel in two stacked table views, with a filter strip above and a painted footer
 * below. The main view scrolls. The frozen one lies over its left edge, shares its model and
 * selection model, and is rebuilt from the main header by updateFrozen, which ends in placeBars.
 * Filter boxes and footer cells take their x range from columnBand, so changes of column width,
 * order, visibility or scroll position must reach those two methods. Delegate edits go into the
 * model, whose committed signal leads to a reload and back to the edited line.
 */
#include "DataGrid.h"

#include "core/IniFile.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The footer band under the grid: one cell per column.
class FooterBar : public QWidget {
public:
    // The grid is both parent and data source. Titles, order and bands are read from it anew at
    // each paint, so an update() is enough to refresh the footer.
    explicit FooterBar(DataGrid* grid) : QWidget(grid), grid_(grid)
    {
        setObjectName(QStringLiteral("Footer"));
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    // Paints in two passes, scrolling columns first and frozen ones after, so that a frozen cell's
    // frame ends up on top where the two meet.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const int n = int(grid_->columns().size());
        auto drawCell = [&](int c) {
            // The band comes in grid coordinates, hence the x() subtracted below. A null band
            // means the column is hidden, scrolled out or covered by the frozen view.
            const QRect band = grid_->columnBand(c);
            if (band.isNull()) return;
            const QRect r(band.x() - x(), 0, band.width(), height() - 1);
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, 0));
            p.setPen(palette().windowText().color());
            const GridColumn& col = grid_->columns()[size_t(c)];
            // A summed column is right-aligned even when its type is not numeric, so totals line
            // up on the right.
            const Qt::Alignment a = col.footer == GridColumn::Footer::Sum || col.isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(r.adjusted(3, 0, -4, 0), int(a | Qt::AlignVCenter), grid_->footerText(c));
        };
        for (int c = 0; c < n; ++c)
            if (c >= 0 && !isFrozen(c)) drawCell(c);
        for (int c = 0; c < n; ++c)
            if (isFrozen(c)) drawCell(c);
    }

private:
    // Frozen means standing among the first frozenColumns() display positions, so the answer
    // changes when the user drags a column, though the logical index does not.
    bool isFrozen(int c) const
    {
        const auto order = grid_->displayOrder();
        for (int i = 0; i < grid_->frozenColumns() && i < int(order.size()); ++i)
            if (order[size_t(i)] == c) return true;
        return false;
    }
    DataGrid* grid_;
};

}  // namespace

// ---------------------------------------------------------------- header

GridHeader::GridHeader(DataGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
}

// Doubles the height as soon as one column has a band title. With a font height of 16 a single row
// is 24 pixels and a two-level header 48.
QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int one = fontMetrics().height() + 8;
    s.setHeight(grid_->hasTwoLevelTitles() ? 2 * one : one);
    return s;
}

// Replaces the base painting completely. A column without a band title fills the full height with
// its leaf title; the others split into an upper band slice and a lower leaf cell. The sort mark
// goes with the leaf title.
void GridHeader::paintSection(QPainter* painter, const QRect& rect, int section) const
{
    if (section < 0 || section >= int(grid_->columns().size())) return;
    const GridColumn& col = grid_->columns()[size_t(section)];
    auto draw = [&](const QRect& r, const QString& text, bool sortMark) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.section = section;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        if (sortMark && isSortIndicatorShown() && sortIndicatorSection() == section)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    };
    if (!grid_->hasTwoLevelTitles() || col.topTitle().isEmpty()) {
        draw(rect, col.leafTitle(), true);
        return;
    }
    // The upper band spans the neighbouring columns with the same band title;
    // each section paints its own slice of it.
    const QString top = col.topTitle();
    // The search for neighbours runs over visual positions, because columns may have been moved. A
    // hidden column or one with another band title ends the run.
    const int v = visualIndex(section);
    int first = v, last = v;
    auto sameTop = [&](int vis) {
        const int l = logicalIndex(vis);
        return l >= 0 && !isSectionHidden(l) && grid_->columns()[size_t(l)].topTitle() == top;
    };
    while (first > 0 && sameTop(first - 1)) --first;
    while (last + 1 < count() && sameTop(last + 1)) ++last;
    const int left = sectionViewportPosition(logicalIndex(first)) ;
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const int half = rect.height() / 2;
    painter->save();
    // The band is drawn at its full width but clipped to this section. With three 80 pixel columns
    // starting at 160, the middle one draws a cell from 160 to 400 and shows the part from 240 to
    // 320, so the centred text joins up across the sections.
    painter->setClipRect(QRect(rect.x(), rect.y(), rect.width(), half));
    draw(QRect(left, rect.y(), right - left, half), top, false);
    painter->restore();
    // The lower cell takes the odd pixel: a height of 49 gives 24 above and 25 below.
    draw(QRect(rect.x(), rect.y() + half, rect.width(), rect.height() - half), col.leafTitle(), true);
}

// ---------------------------------------------------------------- editors

EllipsisEditor::EllipsisEditor(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this))
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("EllipsisButton"));
    b->setText(QStringLiteral("..."));
    l->addWidget(edit_);
    l->addWidget(b);
    // The view gives focus to the editor widget as a whole; the proxy passes it on to the text box
    // so typing works at once.
    setFocusProxy(edit_);
    connect(b, &QToolButton::clicked, this, &EllipsisEditor::buttonClicked);
}

GridDelegate::GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// Picks the editor from the column's setting, with a plain line edit as the fallback. The column
// index of the model must therefore match the position in columns().
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn& c = grid_->columns()[size_t(index.column())];
    switch (c.editor) {
    case GridColumn::Editor::DropDown: {
        auto* box = new QComboBox(parent);
        // Editable, so the operator may also type a text that the pick list does not hold.
        box->setEditable(true);
        box->addItems(c.pickList);
        return box;
    }
    case GridColumn::Editor::Ellipsis: {
        auto* e = new EllipsisEditor(parent);
        // Row and column are copied out because the index is only valid for the moment, while the
        // button may be clicked much later.
        const int row = index.row(), col = index.column();
        DataGrid* g = grid_;
        connect(e, &EllipsisEditor::buttonClicked, g, [g, row, col] { g->ellipsisClicked(row, col); });
        return e;
    }
    default: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (c.isNumeric()) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
    }
}

// Fills the three editor kinds made by createEditor. The plain line edit also selects its text, so
// that typing replaces the old value.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentText(text);
    else if (auto* e = qobject_cast<EllipsisEditor*>(editor)) e->setText(text);
    else if (auto* l = qobject_cast<QLineEdit*>(editor)) { l->setText(text); l->selectAll(); }
}

// Reads the text back by editor kind, in step with createEditor: a new kind of editor needs a
// branch here too, or an empty text would be written to the cell.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor)) text = box->currentText();
    else if (auto* e = qobject_cast<EllipsisEditor*>(editor)) text = e->text();
    else if (auto* l = qobject_cast<QLineEdit*>(editor)) text = l->text();
    // Unchanged cells are not written again.
    if (text == index.data(Qt::EditRole).toString()) return;
    model->setData(index, text, Qt::EditRole);
}

// ---------------------------------------------------------------- grid

namespace {
constexpr int kLeastRows = 5;
}  // namespace

// Builds both views with the same settings, then turns the second into a passive overlay. The
// frozen view is a child of the main view, so its geometry is in that view's coordinates. Signals
// are connected last, when the models and headers they refer to exist.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), model_(new GridModel(this)), view_(new QTableView(this)), frozenView_(new QTableView(view_)),
      filterBar_(new QWidget(this)), footer_(new FooterBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    filterBar_->setObjectName(QStringLiteral("FilterRow"));
    filterBar_->setFixedHeight(fontMetrics().height() + 10);
    filterBar_->hide();
    layout->addWidget(filterBar_);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);

    for (QTableView* v : {view_, frozenView_}) {
        v->setModel(model_);
        v->setHorizontalHeader(new GridHeader(this, v));
        v->verticalHeader()->hide();
        // Both views need the same row height, or the frozen cells would not line up with the rest
        // of their row.
        v->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setItemDelegate(new GridDelegate(this));
        v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setAlternatingRowColors(true);
        v->horizontalHeader()->setSortIndicatorShown(true);
        v->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
        connect(v, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
    }
    view_->setObjectName(QStringLiteral("GridView"));
    // Every grid shows at least five rows, however little room its screen gives.
    view_->setMinimumHeight(qMax(view_->horizontalHeader()->sizeHint().height(), fontMetrics().height() + 8) +
                            kLeastRows * view_->verticalHeader()->defaultSectionSize() +
                            view_->horizontalScrollBar()->sizeHint().height() + 2 * view_->frameWidth());
    frozenView_->setObjectName(QStringLiteral("FrozenView"));
    // Must follow setModel, which gives a view a selection model of its own. Sharing one keeps the
    // highlighted row and the current cell the same in both views.
    frozenView_->setSelectionModel(view_->selectionModel());
    frozenView_->setFocusPolicy(Qt::NoFocus);
    frozenView_->setFrameShape(QFrame::NoFrame);
    frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Order is changed in the main header alone; updateFrozen copies it over.
    frozenView_->horizontalHeader()->setSectionsMovable(false);
    frozenView_->hide();
    view_->viewport()->stackUnder(frozenView_);

    // The two scroll bars drive each other. This does not loop, since setValue with an unchanged
    // value emits nothing.
    connect(frozenView_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozenView_->verticalScrollBar(), &QAbstractSlider::setValue);
    auto* header = view_->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        frozenView_->horizontalHeader()->resizeSection(logical, size);
        updateFrozen();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] { updateFrozen(); });
    connect(view_->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { placeBars(); });
    connect(model_, &GridModel::rowsChanged, footer_, qOverload<>(&QWidget::update));
    // Queued, so the reload runs from the event loop after the model call that emitted the signal
    // has returned, instead of replacing the rows in the middle of it.
    connect(model_, &GridModel::committed, this, &DataGrid::afterCommit, Qt::QueuedConnection);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    view_->installEventFilter(this);
    frozenView_->installEventFilter(this);
}

// The layout is saved in the destructor body, while the child views are still alive to report
// widths and order. Exceptions are caught because one leaving a destructor would end the program.
DataGrid::~DataGrid()
{
    if (!keptSection_.isEmpty()) {
        try {
            saveLayout(keptSection_);
        } catch (...) {
            // A layout that cannot be written is not worth an error on closing.
        }
    }
}

// Replaces the columns along with their saved widths and filter boxes. A handler that refers to a
// column by number must be set up for the new list.
void DataGrid::setColumns(std::vector<GridColumn> columns)
{
    model_->setColumns(std::move(columns));
    savedWidths_.assign(model_->columns().size(), 0);
    // The old boxes go before any width is set: each width change runs placeBars, which would
    // otherwise touch deleted boxes.
    qDeleteAll(filterBoxes_);
    filterBoxes_.clear();
    for (size_t c = 0; c < model_->columns().size(); ++c) {
        const GridColumn& col = model_->columns()[c];
        view_->setColumnWidth(int(c), col.width);
        frozenView_->setColumnWidth(int(c), col.width);
        savedWidths_[c] = col.width;
        auto* box = new QLineEdit(filterBar_);
        box->setObjectName(QStringLiteral("Filter_") + col.field);
        const int column = int(c);
        // Filtering happens on each change of the text, whether typed or set by setFilter.
        connect(box, &QLineEdit::textChanged, this, [this, column](const QString& t) { model_->setFilter(column, t); });
        filterBoxes_.push_back(box);
    }
    view_->horizontalHeader()->updateGeometry();
    frozenView_->horizontalHeader()->updateGeometry();
    updateFrozen();
}

void DataGrid::setResultSet(ResultSetPtr rows) { model_->setResultSet(std::move(rows)); }
void DataGrid::setResultSet(ResultSet rows) { model_->setResultSet(std::move(rows)); }

int DataGrid::currentRow() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

Value DataGrid::currentValue(const QString& field) const { return model_->value(currentRow(), field); }

// A row out of range is ignored, so a findRow result of -1 can be passed in and leaves the current
// line alone. A column out of range keeps the current one, or takes 0 when there is none.
void DataGrid::setCurrent(int row, int column)
{
    if (row < 0 || row >= model_->shownCount()) return;
    if (column < 0 || column >= model_->columnCount()) column = std::max(0, currentColumn());
    const QModelIndex i = model_->index(row, column);
    view_->setCurrentIndex(i);
    view_->scrollTo(i);
}

void DataGrid::setFrozenColumns(int n)
{
    frozen_ = std::max(0, n);
    updateFrozen();
}

// Sorts the model and marks the first key's title in both headers; further keys sort without a
// mark. An empty list passes -1, which removes the mark.
void DataGrid::setSortKeys(std::vector<GridModel::SortKey> keys)
{
    const int first = keys.empty() ? -1 : keys.front().column;
    const Qt::SortOrder order = keys.empty() ? Qt::AscendingOrder : keys.front().order;
    model_->setSortKeys(std::move(keys));
    for (QTableView* v : {view_, frozenView_}) v->horizontalHeader()->setSortIndicator(first, order);
}

// A plain click leaves one key: ascending first, descending on the second click of the same title,
// ascending again on the third. With multi-sort and Ctrl, a title already among the keys flips its
// direction in place, and a new one is appended as the least important key.
void DataGrid::onTitleClicked(int logical)
{
    auto keys = model_->sortKeys();
    const bool add = multiSort_ && (QApplication::keyboardModifiers() & Qt::ControlModifier);
    auto it = std::find_if(keys.begin(), keys.end(), [&](const GridModel::SortKey& k) { return k.column == logical; });
    if (add) {
        if (it != keys.end()) it->order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else keys.push_back({logical, Qt::AscendingOrder});
    } else {
        Qt::SortOrder order = Qt::AscendingOrder;
        if (!keys.empty() && keys.front().column == logical && keys.front().order == Qt::AscendingOrder) order = Qt::DescendingOrder;
        keys = {{logical, order}};
    }
    // The key value is read before sorting, since row numbers change with it; afterwards the same
    // record is looked up and made current again.
    const Value key = currentValue(model_->keyField());
    const int col = currentColumn();
    setSortKeys(keys);
    if (!key.isNull()) setCurrent(model_->findRow(model_->keyField(), key), col);
}

void DataGrid::setFilterRowVisible(bool on)
{
    filterBar_->setVisible(on);
    placeBars();
}

// Asks whether the bar would show within the grid, so the answer is right even before the screen
// itself is shown.
bool DataGrid::filterRowVisible() const { return filterBar_->isVisibleTo(this); }

// Goes through the box instead of the model, so the text on screen and the active filter agree. An
// unknown field is ignored.
void DataGrid::setFilter(const QString& field, const QString& text)
{
    const int c = model_->columnOf(field);
    if (c < 0) return;
    filterBoxes_[size_t(c)]->setText(text);
}

QLineEdit* DataGrid::filterBox(int column) const
{
    return column >= 0 && column < int(filterBoxes_.size()) ? filterBoxes_[size_t(column)] : nullptr;
}

void DataGrid::setCommitHandler(GridModel::CommitHandler commit) { model_->setCommitHandler(std::move(commit)); }

// Without a reload handler the grid stays as it is. Otherwise the line is found again by its key,
// as its row number may differ after the reload; if it is gone, no line is chosen here.
void DataGrid::afterCommit(const GridEdit& e)
{
    if (!reload_) return;
    reload_();
    const int row = model_->findRow(model_->keyField(), e.autoId);
    if (row >= 0) setCurrent(row, e.column);
}

bool DataGrid::isColumnVisible(int column) const { return !view_->isColumnHidden(column); }

// A column that is already hidden is not noted, so the layout goes on storing it as hidden. Call
// this after restoreLayout: a stored entry marked visible would show the column again and drop the
// note.
void DataGrid::hideForNow(int column)
{
    if (!isColumnVisible(column)) return;
    setColumnVisible(column, false);
    hiddenForNow_.push_back(column);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (visible) std::erase(hiddenForNow_, column);
    if (column < 0 || column >= int(savedWidths_.size()) || visible == isColumnVisible(column)) return;
    if (!visible) {
        // Read the width before hiding, because a hidden section reports a width of 0.
        savedWidths_[size_t(column)] = view_->columnWidth(column);
        view_->setColumnHidden(column, true);
    } else {
        view_->setColumnHidden(column, false);
        view_->setColumnWidth(column, savedWidths_[size_t(column)] > 0 ? savedWidths_[size_t(column)] : 80);
    }
    updateFrozen();
}

// For a hidden column this gives the width it had when last shown, so saving a layout does not
// lose it.
int DataGrid::columnWidth(int column) const
{
    if (column < 0 || column >= int(savedWidths_.size())) return 0;
    return isColumnVisible(column) ? view_->columnWidth(column) : savedWidths_[size_t(column)];
}

std::vector<int> DataGrid::displayOrder() const
{
    std::vector<int> out;
    const QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) out.push_back(h->logicalIndex(v));
    return out;
}

// Lists columns in display order, hidden ones included. Those hidden by hideForNow are written as
// visible, which keeps a temporary state out of the stored layout.
GridLayout DataGrid::currentLayout() const
{
    GridLayout out;
    for (int c : displayOrder())
        out.push_back({columns()[size_t(c)].field, columnWidth(c),
                       isColumnVisible(c) || std::find(hiddenForNow_.begin(), hiddenForNow_.end(), c) != hiddenForNow_.end()});
    return out;
}

// Moves the known columns to the front in the order of the layout; columns it does not mention end
// up behind them. For columns A, B, C and a layout of B, X, A, the unknown X is skipped without
// using up a position and the result is B, A, C.
void DataGrid::applyLayout(const GridLayout& layout)
{
    QHeaderView* h = view_->horizontalHeader();
    int target = 0;
    for (const auto& entry : layout) {
        const int c = model_->columnOf(entry.field);
        if (c < 0) continue;
        h->moveSection(h->visualIndex(c), target++);
        if (entry.width > 0) {
            // Remembered even for a hidden column, so that showing it later uses the stored width.
            savedWidths_[size_t(c)] = entry.width;
            if (isColumnVisible(c)) view_->setColumnWidth(c, entry.width);
        }
        setColumnVisible(c, entry.visible);
    }
    updateFrozen();
}

// The object name is part of the entry, so it must be the same here as in restoreLayout. Unnamed
// grids fall back to "Grid" and would share one entry within a section.
void DataGrid::saveLayout(const QString& section) const
{
    IniFile ini = IniFile::grid();
    saveGridLayout(ini, section, objectName().isEmpty() ? QStringLiteral("Grid") : objectName(), currentLayout());
}

// The present layout is handed over as the starting point for whatever the file holds.
void DataGrid::restoreLayout(const QString& section)
{
    const IniFile ini = IniFile::grid();
    applyLayout(loadGridLayout(ini, section, objectName().isEmpty() ? QStringLiteral("Grid") : objectName(), currentLayout()));
}

// Call it after setColumns, since fields that are not yet columns are skipped. The section name is
// kept for the destructor; an empty one means nothing is saved there.
void DataGrid::keepLayout(const QString& section)
{
    keptSection_ = section;
    restoreLayout(section);
}

QString DataGrid::layoutSection(const QWidget* form, const QString& suffix)
{
    return (form ? form->objectName() : QString()) + suffix;
}

bool DataGrid::hasTwoLevelTitles() const
{
    for (const auto& c : model_->columns())
        if (!c.topTitle().isEmpty()) return true;
    return false;
}

// Gives the visible part of a column, or a null rectangle when nothing of it shows. Callers use x
// and width; the height of 1 just keeps the result from being null.
QRect DataGrid::columnBand(int column) const
{
    if (column < 0 || column >= int(columns().size()) || !isColumnVisible(column)) return {};
    const QHeaderView* h = view_->horizontalHeader();
    const int visual = h->visualIndex(column);
    const int left0 = view_->x() + view_->viewport()->x();
    if (visual < frozen_ && frozenView_->isVisible())
        return QRect(left0 + frozenView_->horizontalHeader()->sectionViewportPosition(column), 0, h->sectionSize(column), 1);
    int x = left0 + h->sectionViewportPosition(column);
    int w = h->sectionSize(column);
    if (frozenView_->isVisible()) {
        // Cuts off what lies under the frozen view. With left0 at 0 and a frozen width of 100, a
        // column at 80 that is 60 wide becomes 40 wide at 100.
        const int cover = left0 + frozenView_->width();
        if (x + w <= cover) return {};
        if (x < cover) { w -= cover - x; x = cover; }
    }
    const int right = left0 + view_->viewport()->width();
    if (x >= right) return {};
    w = std::min(w, right - x);
    return QRect(x, 0, w, 1);
}

// Mirrors the first frozen_ display positions into the overlay and hides the other columns there.
// Hidden columns count as positions: with frozen_ at 2 and the second column hidden, one column
// stays in place. The overlay disappears when none is left to show.
void DataGrid::updateFrozen()
{
    const QHeaderView* h = view_->horizontalHeader();
    const int n = h->count();
    int width = 0, shown = 0;
    for (int v = 0; v < n; ++v) {
        const int c = h->logicalIndex(v);
        const bool frozen = v < frozen_;
        frozenView_->setColumnHidden(c, !frozen || view_->isColumnHidden(c));
        if (frozen && !view_->isColumnHidden(c)) {
            frozenView_->setColumnWidth(c, h->sectionSize(c));
            frozenView_->horizontalHeader()->moveSection(frozenView_->horizontalHeader()->visualIndex(c), v);
            width += h->sectionSize(c);
            ++shown;
        }
    }
    frozenView_->setVisible(shown > 0);
    if (shown > 0) {
        frozenView_->horizontalHeader()->setFixedHeight(h->height());
        // Starts at the top inside the frame and covers header and viewport together, so titles
        // and rows sit exactly over those of the main view.
        frozenView_->setGeometry(view_->viewport()->x(), view_->frameWidth(), width,
                                 view_->viewport()->height() + h->height());
    }
    placeBars();
}

// The filter bar starts at the grid's left edge without margins, so band positions can be used in
// it unchanged. Boxes of columns out of sight are hidden, but their filter text stays in force.
void DataGrid::placeBars()
{
    for (size_t c = 0; c < filterBoxes_.size(); ++c) {
        const QRect band = columnBand(int(c));
        QLineEdit* box = filterBoxes_[c];
        box->setVisible(!band.isNull());
        if (!band.isNull()) box->setGeometry(band.x(), 1, band.width(), filterBar_->height() - 2);
    }
    footer_->update();
}

void DataGrid::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Deferred to the event loop so that the layout has given the views their new sizes first.
    // Passing this as context drops the call if the grid is destroyed before then.
    QTimer::singleShot(0, this, [this] { updateFrozen(); });
}

// Watches both views for being resized or shown and lets the event go on. The overlay's own resize
// leads back here once more, but setting an unchanged geometry sends no new event, so it settles.
bool DataGrid::eventFilter(QObject* o, QEvent* e)
{
    if ((o == view_ || o == frozenView_) && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { updateFrozen(); });
    return QWidget::eventFilter(o, e);
}

// The handlers are copied into the connection and live as long as the box; whatever they capture
// must last that long too.
void connectPickerSearch(QLineEdit* box, std::function<void()> search, std::function<DataGrid*()> list, std::function<void()> take)
{
    QObject::connect(box, &QLineEdit::returnPressed, box, [box, search, list, take] {
        search();
        // Asked for after the search, because the search may change which list is shown. It must
        // not return null.
        DataGrid* g = list();
        if (g->rowCount() == 0) {
            box->setFocus();
            box->selectAll();
        } else if (g->rowCount() == 1) {
            // The single hit becomes the current line before take runs, so take can work from the
            // grid's current row.
            g->setCurrent(0);
            take();
        } else {
            g->view()->setFocus();
        }
    });
}
