/*
 * Builds the bars of a report screen from the parts asked for and leads buttons, keys and
 * drop-down choices to one query callback. Widgets of parts left out stay null, which filter()
 * tests before reading them. The filter values live in the widgets themselves, except the category
 * ids, which chooseCategory() collects. The screen sets its query and its target grid after
 * construction; until then 查询, 导出 and 打印 do nothing. The functions at the end turn analysis points
 * into coloured chart items and show them.
 */
#include "ReportFrame.h"

#include "kit/ui/CategoryTreeView.h"
#include "kit/ui/ChartPanel.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"
#include "kit/ui/ColumnChooser.h"
#include "kit/ui/Popedom.h"
#include "session/Rights.h"
#include "session/CategoryTree.h"
#include "session/Session.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A drop-down panel of the filter bar: its list and the buttons below it,
// hidden until its ">" button shows it.
struct Dropdown {
    QFrame* panel;
    QPushButton *ok, *no;
};

// The panel is a child of the owner but is in none of its layouts, so it keeps the given size and
// can lie over the widgets below the filter bar.
Dropdown makeDropdown(QWidget* owner, const char* name, QWidget* list, const char* okName, const QString& okText, const char* noName,
                      const QSize& size)
{
    auto* panel = new QFrame(owner);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(panel);
    list->setParent(panel);
    pl->addWidget(list);
    auto* row = new QHBoxLayout;
    auto* ok = makeButton(panel, okName, okText);
    auto* no = makeButton(panel, noName, QStringLiteral("取消"));
    row->addWidget(ok);
    row->addWidget(no);
    pl->addLayout(row);
    panel->resize(size);
    panel->hide();
    // Cancelling only hides the panel, so the filter chosen before stays in force.
    QObject::connect(no, &QPushButton::clicked, panel, &QWidget::hide);
    return {panel, ok, no};
}

// A filter field with its label and its ">" button.
QPushButton* addPickerField(QHBoxLayout* row, QWidget* owner, const QString& label, QLineEdit* field, const char* buttonName)
{
    auto* b = makeButton(owner, buttonName, QStringLiteral(">"));
    b->setFixedWidth(24);
    row->addWidget(new QLabel(label, owner));
    row->addWidget(field);
    row->addWidget(b);
    return b;
}

}  // namespace

// The parts are copied because the picker's functions are called long after construction. The
// connection is kept by reference and must outlive the frame.
ReportFrame::ReportFrame(DbConnection& db, const Parts& parts, QWidget* parent)
    : QWidget(parent), db_(db), parts_(parts)
{
    auto* outer = new QVBoxLayout(this);
    tools_ = new QHBoxLayout;
    SpeedButton10 = makeButton(this, "SpeedButton10", QStringLiteral("导出"));
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton12 = makeButton(this, "SpeedButton12", QStringLiteral("打印"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton13 = makeButton(this, "SpeedButton13", QStringLiteral("退出"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    tools_->addWidget(SpeedButton10);
    tools_->addWidget(SpeedButton12);
    tools_->addWidget(SpeedButton13);
    // This stretch has to stay the last item of the bar, since addButton() counts back from it.
    tools_->addStretch();
    outer->addLayout(tools_);

    filters_ = new QHBoxLayout;
    MoreButton = makeButton(this, "MoreButton", QStringLiteral("..."));
    MoreButton->setToolTip(QStringLiteral("更多查询"));
    MoreButton->setFixedWidth(28);
    if (parts.dates) {
        DateTimePicker1 = new QDateEdit(periodToday(), this);
        DateTimePicker2 = new QDateEdit(periodToday(), this);
        for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setCalendarPopup(true);
            d->setMinimumWidth(115);
        }
        filters_->addWidget(new QLabel(parts.dateLabel, this));
        filters_->addWidget(DateTimePicker1);
        filters_->addWidget(new QLabel(QStringLiteral("至"), this));
        filters_->addWidget(DateTimePicker2);
        filters_->addWidget(MoreButton);
        auto* periods = new QMenu(this);
        for (const QString& p : parts.periods)
            periods->addAction(p, this, [this, p] {
                // Both dates get the same day, so the range is one day long. addMonths() keeps to
                // the length of the month: 31 March gives 28 February, or 29 in a leap year.
                if (p == QStringLiteral("上月")) {
                    DateTimePicker1->setDate(periodToday().addMonths(-1));
                    DateTimePicker2->setDate(periodToday().addMonths(-1));
                    runQuery();
                } else {
                    applyPeriod(p, DateTimePicker1, DateTimePicker2, [this] { runQuery(); });
                }
            });
        connect(MoreButton, &QPushButton::clicked, this,
                [this, periods] { periods->popup(MoreButton->mapToGlobal(QPoint(0, MoreButton->height()))); });
    } else {
        // The button is created without dates too, so that the public pointer is valid; in no
        // layout, it must not show.
        MoreButton->hide();
    }
    if (parts.category) {
        splx = makeEdit(this, "splx");
        splx->setReadOnly(true);
        splx->setText(parts.categoryEmpty);
        splx->setMinimumWidth(90);
        splx->setMaximumWidth(200);
        QPushButton* b = addPickerField(filters_, this, parts.categoryLabel, splx, "splxButton");
        RzTreeView1 = new QTreeWidget(this);
        RzTreeView1->setHeaderHidden(true);
        CategoryTree tree;
        // The table is one of the two category trees, never typed text.
        const QString table = parts.categoryTable == QLatin1String("Customer_Type") ? QStringLiteral("Customer_Type") : QStringLiteral("Part_Class");
        tree.load(db.select(QStringLiteral("select ID, Father_Num, Child_Num, NoteName from %1 order by ID").arg(table)));
        fillCategoryTree(RzTreeView1, tree);
        if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
        const Dropdown d = makeDropdown(this, "Panel2", RzTreeView1, "SpeedButton4", QStringLiteral("确定"), "SpeedButton2", QSize(260, 300));
        Panel2 = d.panel;
        connect(b, &QPushButton::clicked, this, [this, b] {
            placePanel(Panel2, b);
            RzTreeView1->setFocus();
        });
        connect(d.ok, &QPushButton::clicked, this, &ReportFrame::chooseCategory);
        connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &ReportFrame::chooseCategory);
    }
    // `partner` is true by default, so the missing rows function is what leaves the box out. The
    // field, its panel and its grid are created together: when one exists, all three do.
    if (parts.partner && parts.picker.rows) {
        AdvEditBtn2 = makeEdit(this, "AdvEditBtn2");
        AdvEditBtn2->setToolTip(parts.picker.hint);
        AdvEditBtn2->setMaxLength(200);
        AdvEditBtn2->setMinimumWidth(110);
        AdvEditBtn2->setMaximumWidth(240);
        QPushButton* b = addPickerField(filters_, this, parts.picker.label, AdvEditBtn2, "AdvEditBtn2Button");
        DBGridEh6 = new DataGrid(this);
        DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
        DBGridEh6->setColumns(parts.picker.columns);
        const Dropdown d = makeDropdown(this, "Panel8", DBGridEh6, "SpeedButton7", QStringLiteral("选中"), "SpeedButton8", QSize(560, 260));
        Panel8 = d.panel;
        // The ">" button lists the rows for an empty text, whatever the field holds; only Enter in
        // the field narrows the list by what is typed.
        connect(b, &QPushButton::clicked, this, [this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            DBGridEh6->setResultSet(parts_.picker.rows(db_, QString()));
            QApplication::restoreOverrideCursor();
            placePanel(Panel8, AdvEditBtn2);
        });
        connect(d.ok, &QPushButton::clicked, this, &ReportFrame::choosePartner);
        connect(DBGridEh6, &DataGrid::rowDoubleClicked, this, [this](int) { choosePartner(); });
        // Keys pressed in the field and in the list both go to eventFilter(), which tells them
        // apart by the object.
        AdvEditBtn2->installEventFilter(this);
        DBGridEh6->view()->installEventFilter(this);
    }
    if (parts.text) {
        AdvEdit1 = makeEdit(this, "AdvEdit1");
        AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
        AdvEdit1->setMaxLength(100);
        AdvEdit1->setMinimumWidth(110);
        AdvEdit1->setMaximumWidth(240);
        filters_->addWidget(new QLabel(parts.textLabel, this));
        filters_->addWidget(AdvEdit1);
        connect(AdvEdit1, &QLineEdit::returnPressed, this, &ReportFrame::runQuery);
    }
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("查询"));
    // With nothing else in the first filter row, 查询 follows the screen's
    // own filters.
    queryLast_ = filters_->isEmpty();
    // The row has not joined the outer layout yet and holds no widget, so it can simply be
    // deleted.
    if (queryLast_) {
        delete filters_;
        filters_ = nullptr;
    } else {
        filters_->addWidget(BitBtn1);
        filters_->addStretch();
        outer->addLayout(filters_);
    }
    more_ = new QHBoxLayout;
    if (queryLast_) more_->addWidget(BitBtn1);
    more_->addStretch();
    outer->addLayout(more_);
    body_ = new QVBoxLayout;
    outer->addLayout(body_, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &ReportFrame::runQuery);
    // A frame that is a window of its own closes itself; one set into another widget closes that
    // parent.
    connect(SpeedButton13, &QPushButton::clicked, this, [this] { window() == this ? close() : (parentWidget() ? parentWidget()->close() : close()); });
    // The target is asked at each click, so a screen with several grids can name the one in use.
    // Export also needs at least one row, printing only a grid.
    connect(SpeedButton10, &QPushButton::clicked, this, [this] {
        if (DataGrid* g = target_ ? target_() : nullptr; g && g->rowCount() > 0) exportGrid(*g, this);
    });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] {
        if (DataGrid* g = target_ ? target_() : nullptr) {
            GridPrintOptions o;
            o.title = title_ ? title_() : QString();
            o.subtitle = subtitle_ ? subtitle_() : QString();
            GridPrinter::preview(*g, o, this);
        }
    });
    // The keys click the buttons instead of calling the actions, so a disabled button also
    // disables its key. They work while the focus is in the frame or in one of its children.
    makeShortcut(this, Qt::Key_Escape, [this] { SpeedButton13->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F2, [this] { SpeedButton10->click(); }, Qt::WidgetWithChildrenShortcut);
    makeShortcut(this, Qt::Key_F3, [this] { SpeedButton12->click(); }, Qt::WidgetWithChildrenShortcut);
}

// Puts the panel just below `under`, moved left as far as needed to stay inside the frame. With a
// frame 800 wide, a panel of 560 and a field at 400, x becomes 240; in a frame narrower than the
// panel it is 0. Without raise() siblings created later would cover the panel.
void ReportFrame::placePanel(QFrame* panel, QWidget* under)
{
    const QPoint at = under->mapTo(this, QPoint(0, under->height()));
    int x = std::max(0, std::min(at.x(), width() - panel->width()));
    panel->move(x, at.y());
    panel->raise();
    panel->show();
}

void ReportFrame::runQuery()
{
    if (!query_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        query_();
    } catch (...) {
        // Override cursors are stacked, so one left behind by a failing query would keep the wait
        // cursor over the whole program.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void ReportFrame::setTarget(std::function<DataGrid*()> grid, std::function<QString()> title, std::function<QString()> subtitle)
{
    target_ = std::move(grid);
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
}

QPushButton* ReportFrame::addButton(const char* name, const QString& text, Qt::Key key, const QString& keyName)
{
    auto* b = makeButton(this, name, text);
    if (key != Qt::Key_unknown) {
        b->setToolTip(QStringLiteral("快捷键是：") + keyName);
        makeShortcut(this, key, [b] { b->click(); }, Qt::WidgetWithChildrenShortcut);
    }
    // The index is that of the closing stretch: with three shared buttons and the stretch, count()
    // is 4 and the new button goes to 3. Later ones follow in the order of the calls.
    tools_->insertWidget(tools_->count() - 1, b);
    return b;
}

QMenu* ReportFrame::addGridMenu(DataGrid* grid)
{
    auto* menu = new QMenu(grid);
    // The right is checked each time the entry is chosen, not when the menu is built. SeTtitle
    // runs either way and gets the answer as its argument.
    menu->addAction(QStringLiteral("设置显示列"), this, [grid] { SeTtitle(*grid, CheckPopedom(Rights::Other, 9)); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("导出"), SpeedButton10, &QPushButton::click);
    menu->addAction(QStringLiteral("打印"), SpeedButton12, &QPushButton::click);
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in the coordinates of its viewport, so the viewport has
    // to map it to the screen.
    connect(grid->view(), &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
    return menu;
}

void ReportFrame::addFilter(QWidget* w)
{
    // Steps back over the stretch, and over 查询 too when it stands in this row. There the row
    // starts with 2 items, so the first filter goes to 0 and the next, with 3 items, to 1: they
    // keep the order of the calls.
    more_->insertWidget(more_->count() - (queryLast_ ? 2 : 1), w);
}

// Parts left out keep the defaults of ReportFilter. The partner is the text in the box, whether it
// was typed or chosen from the list.
ReportFilter ReportFrame::filter() const
{
    ReportFilter f;
    if (DateTimePicker1) {
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
    }
    if (AdvEdit1) f.text = AdvEdit1->text();
    if (AdvEditBtn2) f.partner = AdvEditBtn2->text();
    f.categories = categoryIds_;
    return f;
}

void ReportFrame::filterPartners()
{
    DBGridEh6->setResultSet(parts_.picker.rows(db_, AdvEditBtn2->text()));
}

// Does nothing on an empty list, and takes the first row when none is current. The text is set
// before the query runs, because filter() reads it from the box.
void ReportFrame::choosePartner()
{
    if (DBGridEh6->rowCount() == 0) return;
    if (DBGridEh6->currentRow() < 0) DBGridEh6->setCurrent(0);
    AdvEditBtn2->setText(DBGridEh6->currentValue(parts_.picker.nameField).toString());
    Panel8->hide();
    runQuery();
    AdvEditBtn2->setFocus();
}

void ReportFrame::chooseCategory()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    categoryIds_.clear();
    if (!item) return;
    splx->setText(item->text(0));
    if (item->text(0) != parts_.categoryAll) {
        // Collects the ids of everything below the chosen node, then the node's own. For A with
        // children B and C, and D under B, the order is B, D, C, A. The "all" node skips this and
        // leaves the list empty, which means no condition. The lambda is held in a std::function
        // so that it can call itself.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
            for (int i = 0; i < n->childCount(); ++i) {
                categoryIds_ << n->child(i)->data(0, Qt::UserRole).toString();
                walk(n->child(i));
            }
        };
        walk(item);
        categoryIds_ << item->data(0, Qt::UserRole).toString();
    }
    Panel2->hide();
    runQuery();
    if (AdvEdit1) AdvEdit1->setFocus();
}

bool ReportFrame::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == AdvEditBtn2) {
        // Enter with a single match chooses it at once. Several matches first open the panel, and
        // a second Enter moves the focus into the list. With the panel closed and the box blank,
        // Enter just runs the query.
        if (enter) {
            if (Panel8->isVisible()) {
                filterPartners();
                if (DBGridEh6->rowCount() == 1)
                    choosePartner();
                else if (DBGridEh6->rowCount() > 1)
                    DBGridEh6->view()->setFocus();
            } else if (!AdvEditBtn2->text().trimmed().isEmpty()) {
                filterPartners();
                if (DBGridEh6->rowCount() == 1)
                    choosePartner();
                else
                    placePanel(Panel8, AdvEditBtn2);
            } else {
                runQuery();
            }
            return true;
        }
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && Panel8->isVisible() && DBGridEh6->rowCount() > 0) {
            // The arrows move the row in the list while the focus stays in the field. The clamp
            // stops at both ends, and it needs the test for rows above, since with none its upper
            // bound would lie below its lower one.
            const int r = std::clamp(DBGridEh6->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), 0, DBGridEh6->rowCount() - 1);
            DBGridEh6->setCurrent(r);
            return true;
        }
    } else if (DBGridEh6 && o == DBGridEh6->view() && enter) {
        choosePartner();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

QColor chartColor(int i)
{
    // Adding 9 before the second remainder keeps negative numbers in range: 10 gives 1 and -1
    // gives 8.
    const size_t k = size_t(((i % 9) + 9) % 9);
    // A session colour of 0 counts as not set and gives way to the built-in one, so pure black
    // cannot come from the session.
    const uint32_t bgr = session().ChartColors[k] ? session().ChartColors[k] : kChartColors[k];
    // Red is in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

// Colours go by position and not by label, so the tenth point has the colour of the first.
std::vector<ChartItem> chartItems(const std::vector<ChartPoint>& points)
{
    std::vector<ChartItem> items;
    items.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) items.push_back({points[i].label, points[i].value.toDouble(), chartColor(int(i))});
    return items;
}

}  // namespace

void fillBarChart(ChartPanel* chart, const std::vector<ChartPoint>& points) { chart->showBars(chartItems(points)); }

void fillLineChart(ChartPanel* chart, const std::vector<ChartPoint>& points, const QColor& colour)
{
    chart->showLine(chartItems(points), colour);
}

// The window is returned unshown, and closing it does not delete it; the caller deletes it or
// leaves that to the parent.
QWidget* makeTrendChart(const QString& title, const std::vector<ChartPoint>& points, QWidget* parent)
{
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("F_p_jjfx_tb"));
    dlg->setWindowTitle(QStringLiteral("价格走势图"));
    dlg->resize(935, 537);
    ChartPanel* chart = makeChartPanel(title, dlg);
    chart->setObjectName(QStringLiteral("Chart3"));
    fillLineChart(chart, points);
    auto* l = new QVBoxLayout(dlg);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chart);
    return dlg;
}

void showTrendChart(const QString& title, const std::vector<ChartPoint>& points, QWidget* parent)
{
    QWidget* w = makeTrendChart(title, points, parent);
    // The cast holds because makeTrendChart() creates a QDialog. exec() waits until it is closed;
    // without the delete each chart shown would stay with its parent.
    static_cast<QDialog*>(w)->exec();
    delete w;
}
