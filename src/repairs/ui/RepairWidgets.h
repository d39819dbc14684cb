#pragma once
// The small widget makers the repair screens share: captions, amount
// boxes, grid columns, lists, date boxes, buttons with their key hints, and
// the search box of the pickers (Enter searches, Space chooses, Up and Down
// move in its list).

#include "kit/ui/Controls.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/EditBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <initializer_list>

namespace RepairWidgets {

inline QString S(const char* t) { return QString::fromUtf8(t); }

// The large centred title of a sheet.
inline QLabel* sheetTitle(QWidget* parent, const char* text)
{
    auto* title = new QLabel(S(text), parent);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

inline QLabel* caption(QWidget* parent, const char* text)
{
    auto* l = new QLabel(S(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

inline MoneyEdit* amount(QWidget* parent, const char* name, bool readOnly = false, int decimals = 2)
{
    auto* m = new MoneyEdit(parent, decimals);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(readOnly);
    m->setMinimumWidth(90);
    return m;
}

inline GridColumn col(const char* field, const char* title, int width, const char* format = "",
                      GridColumn::Footer footer = GridColumn::Footer::None, bool editable = false)
{
    GridColumn c = GridColumn::of(field, title, width, format);
    c.footer = footer;
    if (footer == GridColumn::Footer::Text) c.footerText = S("记录数：");
    c.readOnly = !editable;
    return c;
}

inline QComboBox* list(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(120);
    return c;
}

inline QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumWidth(110);
    return d;
}

inline QPushButton* button(QWidget* parent, const char* name, const char* text, const char* hint = nullptr)
{
    QPushButton* b = makeButton(parent, name, S(text));
    if (hint) b->setToolTip(S(hint));
    return b;
}

// The picker's top row: caption, search box, buttons.
inline QHBoxLayout* searchBar(QWidget* parent, const char* label, QLineEdit* box, std::initializer_list<QPushButton*> buttons)
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S(label), parent));
    top->addWidget(box, 1);
    for (QPushButton* b : buttons) top->addWidget(b);
    return top;
}

// A key in a picker's search box or its list (Enter in the list
// chooses); true when it was taken.
inline bool pickerKey(QObject* o, QKeyEvent* k, QLineEdit* box, DataGrid* grid, const std::function<void()>& search,
                      const std::function<void()>& choose)
{
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == grid->view() && enter) {
        choose();
        return true;
    }
    if (o != box) return false;
    if (enter) {
        search();
        return true;
    }
    if (k->key() == Qt::Key_Space) {
        choose();
        return true;
    }
    if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down) return false;
    const int row = grid->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1);
    if (row >= 0 && row < grid->rowCount()) grid->setCurrent(row);
    return true;
}

}  // namespace RepairWidgets
