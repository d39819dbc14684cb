/*
 * Turns typed text into rounded amounts and handles a form's keys, remembered values and wait
 * cursor. The two key helpers are event filters that return true to swallow a key press and false
 * to let it travel on: one watches the boxes it is given, the other the whole application.
 * Remembered values go in through the controls' normal setters, so handlers already connected
 * react to a value that differs.
 */
#include "EditBoxes.h"

#include "core/IniFile.h"
#include "core/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

MoneyEdit::MoneyEdit(QWidget* parent, int decimals) : QLineEdit(parent), decimals_(std::clamp(decimals, 0, 4))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With two decimals the pattern takes "-12.34", ".5" and an empty box. It limits typing only:
    // setText is not checked against it.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?\\d{0,15}(\\.\\d{0,%1})?$").arg(decimals_)), this));
    setText(Money().format(decimals_));
    // Connected after the first setText, so the starting zero sends no signal.
    connect(this, &QLineEdit::textChanged, this, [this] { emit valueChanged(value()); });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // "1.5" becomes "1.50" when editing ends, which sends valueChanged once more with the same
        // amount.
        const QString t = value().format(decimals_);
        if (t != text()) setText(t);
    });
}

Money MoneyEdit::value() const
{
    Money m;
    // Text that does not parse counts as zero, so callers cannot tell it from a typed 0.
    if (!Money::tryParse(text(), m, true)) return Money();
    return m.rounded(decimals_);
}

void MoneyEdit::setValue(Money m) { setText(m.format(decimals_)); }

RateEdit::RateEdit(QWidget* parent) : MoneyEdit(parent, 3) { setValue(Money(1)); }

bool checkRate(Money rate)
{
    if (rate > Money(1)) {
        messages().info(QStringLiteral("折扣率不能大于1！"));
        return false;
    }
    return true;
}

EnterChain::EnterChain(QList<QWidget*> boxes, QAbstractButton* save, QObject* parent) : QObject(parent), save_(save)
{
    for (QWidget* b : boxes) {
        boxes_.append(b);
        b->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    int i = 0;
    while (i < boxes_.size() && boxes_[i] != o) ++i;
    if (i == boxes_.size()) return false;
    // Disabled, hidden and destroyed boxes are passed over: with the second of three disabled,
    // Enter in the first goes to the third.
    for (int j = i + 1; j < boxes_.size(); ++j) {
        QWidget* next = boxes_[j];
        if (next && next->isEnabled() && next->isVisibleTo(next->window())) {
            next->setFocus(Qt::TabFocusReason);
            if (auto* l = qobject_cast<QLineEdit*>(next)) l->selectAll();
            return true;
        }
    }
    // Reached when no later box can take the focus. The key is swallowed even if the button is
    // disabled or gone, so it does not go on to a dialog's default button.
    if (save_ && save_->isEnabled()) save_->click();
    return true;
}

KeyPreview::KeyPreview(QWidget* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }

KeyPreview::~KeyPreview()
{
    if (qApp) qApp->removeEventFilter(this);
}

void KeyPreview::bind(int key, std::function<void()> action, Qt::KeyboardModifiers mods)
{
    // Binding the same key and modifiers again replaces the earlier action.
    actions_[{key, int(mods)}] = std::move(action);
}

bool KeyPreview::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !form_) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || (w != form_ && !form_->isAncestorOf(w))) return false;
    // A modal dialog opened over the form takes its own keys.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != form_->window() && !modal->isAncestorOf(form_)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // The keypad flag is masked off, so a digit matches its binding from either part of the
    // keyboard.
    const int mods = int(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    auto it = actions_.find({k->key(), mods});
    if (it == actions_.end()) return false;
    // Closing can destroy this object and its map; the copy keeps the running function alive, and
    // no member is touched after the call.
    auto action = it->second;  // the action may close the form
    action();
    return true;
}

void rememberControls(QWidget* form, const QList<QWidget*>& controls)
{
    const QString section = form->objectName();
    const IniFile ini = IniFile::sysSetup();
    for (QWidget* w : controls) {
        const QString key = w->objectName();
        if (key.isEmpty()) continue;
        const bool stored = ini.ValueExists(section, key);
        if (auto* c = qobject_cast<QAbstractButton*>(w); c && c->isCheckable()) {
            if (stored) c->setChecked(ini.ReadBool(section, key, c->isChecked()));
            // Connected after the restore, so loading a value does not write it back.
            QObject::connect(c, &QAbstractButton::toggled, c, [section, key](bool on) { IniFile::sysSetup().WriteBool(section, key, on); });
        } else if (auto* b = qobject_cast<QComboBox*>(w)) {
            if (stored) {
                const QString t = ini.ReadString(section, key);
                const int i = b->findText(t);
                if (i >= 0) b->setCurrentIndex(i);
                else if (b->isEditable()) b->setEditText(t);
            }
            QObject::connect(b, &QComboBox::currentTextChanged, b, [section, key](const QString& t) { IniFile::sysSetup().WriteString(section, key, t); });
        } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
            if (stored) l->setText(ini.ReadString(section, key));
            QObject::connect(l, &QLineEdit::textChanged, l, [section, key](const QString& t) { IniFile::sysSetup().WriteString(section, key, t); });
        }
    }
}

// Qt stacks override cursors, so these scopes may nest.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
