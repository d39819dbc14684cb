#pragma once
// Edit boxes and form helpers shared by the screens: money and rate boxes
// over Money, the Enter chain, form-level key preview, controls remembered
// in SysSetup.ini, and the hourglass cursor.

#include "core/Money.h"

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QAbstractButton;

// A box for an amount: "0.00" (two decimals) or, for rates, "1.000".
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr, int decimals = 2);
    int decimals() const { return decimals_; }
    // The typed amount (rounded to the box's decimals); 0 for an empty box.
    Money value() const;
    void setValue(Money m);
signals:
    // On every change, typed or set.
    void valueChanged(Money value);

private:
    int decimals_;
};

// A discount-rate box ("1.000", a factor: 1 means no discount).
class RateEdit : public MoneyEdit {
    Q_OBJECT
public:
    explicit RateEdit(QWidget* parent = nullptr);
};

// The check of the dialogs that refuse rates above 1: says "折扣率不能大于1！"
// and gives false.
bool checkRate(Money rate);

// Enter in a box moves the focus to the next enabled, visible box; in the
// last box it clicks `save` (when given).
class EnterChain : public QObject {
    Q_OBJECT
public:
    EnterChain(QList<QWidget*> boxes, QAbstractButton* save, QObject* parent);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QPointer<QWidget>> boxes_;
    QPointer<QAbstractButton> save_;
};

// Key preview for a form: keys bound here are handled before the focused
// control sees them, wherever the focus is inside the form.
class KeyPreview : public QObject {
    Q_OBJECT
public:
    explicit KeyPreview(QWidget* form);
    ~KeyPreview() override;
    void bind(int key, std::function<void()> action, Qt::KeyboardModifiers mods = Qt::NoModifier);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QWidget> form_;
    std::map<std::pair<int, int>, std::function<void()>> actions_;
};

// Controls whose values the machine remembers: SysSetup.ini, section = the
// form's object name, key = the control's object name. Check boxes keep
// their state, combo boxes and line edits their text. Each control is set
// from the file now (when the file has it) and written on every change.
void rememberControls(QWidget* form, const QList<QWidget*>& controls);

// The hourglass cursor for a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
