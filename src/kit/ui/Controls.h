#pragma once
// Small makers of the controls every dialog has, named as the screens
// name them.

#include "core/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* makeEdit(QWidget* parent, const char* name, bool secret = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (secret) e->setEchoMode(QLineEdit::Password);
    return e;
}

// A date box "yyyy-mm-dd" with its calendar, at today.
inline QDateEdit* makeDateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The widgets side by side, left-aligned unless `stretch` is off.
inline QHBoxLayout* controlRow(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* l = new QHBoxLayout;
    for (QWidget* w : widgets) l->addWidget(w);
    if (stretch) l->addStretch();
    return l;
}

inline QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A key that runs `f` while `w` (by default its whole window) has the focus.
inline QShortcut* makeShortcut(QWidget* w, const QKeySequence& key, const std::function<void()>& f,
                               Qt::ShortcutContext context = Qt::WindowShortcut)
{
    auto* s = new QShortcut(key, w);
    s->setContext(context);
    QObject::connect(s, &QShortcut::activated, w, f);
    return s;
}

// What `read` gives, or "" after a failure that the clerk is told (a
// proposed code the clerk may as well type).
inline QString textOrSaid(const std::function<QString()>& read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        return QString();
    }
}

// A filter list filled anew ("all" first, then `items`): the entry chosen
// before stays chosen when the new list has it, else "all".
inline void refillFilterList(QComboBox* box, const QString& all, const QStringList& items)
{
    const QString chosen = box->currentText();
    box->clear();
    box->addItem(all);
    box->addItems(items);
    box->setCurrentIndex(qMax(0, box->findText(chosen)));
}
