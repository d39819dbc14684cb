#pragma once
// What the money screens share of their look: tool buttons with their keys,
// the period bar ("查询日期：" from "至" to, "更多查询" with the shortcuts),
// a choice box filled with names, the status line, and how a posting's
// result reaches the clerk.

#include "core/Messages.h"
#include "db/PostingContract.h"
#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"
#include "kit/ui/GridExport.h"
#include "kit/ui/GridPrinter.h"
#include "kit/ui/PeriodShortcuts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace MoneyUi {

struct Tool {
    const char* name;
    const char* caption;
    int key;  // Qt::Key_...
    const char* keyText;
    std::function<void()> action;
};

// The buttons in a row (hint "快捷键是：<key>"), their keys bound on the form.
inline QHBoxLayout* toolBar(QWidget* form, const std::vector<Tool>& tools, std::vector<QPushButton*>* made = nullptr)
{
    auto* bar = new QHBoxLayout;
    auto* keys = new KeyPreview(form);
    for (const Tool& t : tools) {
        QPushButton* b = makeButton(form, t.name, QString::fromUtf8(t.caption));
        b->setToolTip(QStringLiteral("快捷键是：") + QString::fromUtf8(t.keyText));
        QObject::connect(b, &QPushButton::clicked, form, t.action);
        keys->bind(t.key, t.action);
        bar->addWidget(b);
        if (made) made->push_back(b);
    }
    bar->addStretch();
    return bar;
}

inline QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(periodToday(), parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(110);
    return d;
}

// "查询日期：" from "至" to and the "更多查询" button with the period menu.
inline void periodBar(QWidget* form, QHBoxLayout* row, QDateEdit* from, QDateEdit* to, const std::function<void()>& query,
                      const QString& label = QStringLiteral("查询日期："))
{
    row->addWidget(new QLabel(label, form));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), form));
    row->addWidget(to);
    QPushButton* more = makeButton(form, "SpeedButton1", QStringLiteral("..."));
    more->setToolTip(QStringLiteral("更多查询"));
    more->setFixedWidth(28);
    auto* menu = new QMenu(form);
    for (Period p : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear, Period::All})
        menu->addAction(periodCaption(p), form, [=] { applyPeriod(p, from, to, query); });
    QObject::connect(more, &QPushButton::clicked, form, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    row->addWidget(more);
}

inline QComboBox* choice(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    c->setMinimumWidth(150);
    return c;
}

// Selects the entry with that text, or none.
inline void selectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

// Refills a choice with `items`, keeping its text selected when it is still there.
inline void refill(QComboBox* box, const QStringList& items)
{
    const QString was = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    selectText(box, was);
}

inline QLabel* statusLine(QWidget* parent, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QStringLiteral("StatusBar1"));
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// True when it was written; a refusal ("系统信息") or a failure ("保存失败")
// has been shown otherwise.
inline bool shown(const Posting::PostResult& r)
{
    if (r.posted) return true;
    if (!r.refusal.isEmpty()) messages().info(r.refusal);
    else if (!r.error.isEmpty()) messages().saveFailed(r.error);
    return false;
}

// A column with its footer (sum, count or a text).
inline GridColumn footed(GridColumn c, GridColumn::Footer f, const char* text = "")
{
    c.footer = f;
    c.footerText = QString::fromUtf8(text);
    return c;
}

// An entry of a grid's popup menu.
inline void gridAction(QWidget* form, DataGrid* grid, const char* text, std::function<void()> f)
{
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* a = new QAction(QString::fromUtf8(text), grid);
    QObject::connect(a, &QAction::triggered, form, std::move(f));
    grid->addAction(a);
}

// Export and print of the grid of the page shown (summary or detail):
// the export when it has rows, the preview under the grid's title.
inline DataGrid* shownGrid(QTabWidget* pages, DataGrid* summary, DataGrid* detail)
{
    return pages->currentIndex() == 0 ? summary : detail;
}
inline void exportShown(QTabWidget* pages, DataGrid* summary, DataGrid* detail, QWidget* parent)
{
    DataGrid* g = shownGrid(pages, summary, detail);
    if (g->rowCount() > 0) exportGrid(*g, parent);
}
inline void printShown(QTabWidget* pages, DataGrid* summary, DataGrid* detail, QWidget* parent)
{
    GridPrinter::preview(*shownGrid(pages, summary, detail), {}, parent);
}

}  // namespace MoneyUi
