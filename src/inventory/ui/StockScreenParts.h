#pragma once
// The small pieces the stock screens build themselves from: captions, date
// boxes, toolbar buttons with their key hint, the period button with its
// menu, a grid's context menu and the footer columns of the lists.

#include "kit/GridModel.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/PeriodShortcuts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <functional>

namespace StockUi {

inline QString S(const char* t) { return QString::fromUtf8(t); }
inline QLabel* label(QWidget* parent, const char* text) { return new QLabel(S(text), parent); }

inline QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(112);
    d->setDate(periodToday());
    return d;
}

// A toolbar button whose hint names its key ("快捷键是：F2"); no hint without a key.
inline QPushButton* toolButton(QWidget* parent, const char* name, const char* text, const char* key)
{
    QPushButton* b = makeButton(parent, name, S(text));
    if (*key) b->setToolTip(S("快捷键是：") + QString::fromLatin1(key));
    return b;
}

// "更多查询": the period menu under the button, each entry setting both dates and querying.
inline QPushButton* periodButton(QWidget* owner, QHBoxLayout* row, QDateEdit* from, QDateEdit* to, const std::function<void()>& query,
                                 const char* name = "SpeedButton5")
{
    QPushButton* more = makeButton(owner, name, QStringLiteral("▼"));
    more->setToolTip(S("更多查询"));
    more->setFixedWidth(28);
    auto* periods = new QMenu(owner);
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        periods->addAction(periodCaption(p), owner, [from, to, p, query] { applyPeriod(p, from, to, query); });
    QObject::connect(more, &QPushButton::clicked, owner, [more, periods] { periods->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    row->addWidget(more);
    return more;
}

inline void popupMenu(DataGrid* grid, QMenu* menu)
{
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, grid,
                     [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
}

inline GridColumn column(const char* field, const char* title, int width, const char* format = "",
                         GridColumn::Footer footer = GridColumn::Footer::None)
{
    GridColumn c = GridColumn::of(field, title, width, format);
    c.footer = footer;
    return c;
}
// The first column of a list, its footer "记录数：".
inline GridColumn firstColumn(const char* field, const char* title, int width)
{
    GridColumn c = column(field, title, width, "", GridColumn::Footer::Text);
    c.footerText = QStringLiteral("记录数：");
    return c;
}
inline GridColumn countColumn(const char* field, const char* title, int width)
{
    return column(field, title, width, "", GridColumn::Footer::Count);
}
inline GridColumn sumColumn(const char* field, const char* title, int width, const char* format = "0.00")
{
    return column(field, title, width, format, GridColumn::Footer::Sum);
}

}  // namespace StockUi
