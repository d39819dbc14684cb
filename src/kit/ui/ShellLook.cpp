#include "ShellLook.h"

#include "kit/ColumnLength.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

class LookFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Polish:
            if (auto* cb = qobject_cast<QComboBox*>(o)) fixCombo(cb);
            break;
        case QEvent::Paint:
            if (auto* cb = qobject_cast<QComboBox*>(o); cb && !cb->isEditable()) return paintElided(cb);
            break;
        case QEvent::Show:
            if (o->isWidgetType()) {
                auto* w = static_cast<QWidget*>(o);
                if (w->isWindow() && qobject_cast<QDialog*>(w)) fitToScreen(w);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static void fixCombo(QComboBox* cb)
    {
        if (cb->sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow &&
            cb->sizeAdjustPolicy() != QComboBox::AdjustToContents)
            return;
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (cb->minimumContentsLength() == 0) cb->setMinimumContentsLength(kComboChars);
    }

    // The face of a closed combo box with its current text elided to fit.
    static bool paintElided(QComboBox* cb)
    {
        QStylePainter p(cb);
        QStyleOptionComboBox opt;
        opt.initFrom(cb);
        opt.editable = false;
        opt.frame = cb->hasFrame();
        opt.subControls = QStyle::SC_All;
        if (cb->testAttribute(Qt::WA_UnderMouse)) opt.activeSubControls = QStyle::SC_ComboBoxArrow;
        opt.currentIcon = cb->itemIcon(cb->currentIndex());
        opt.iconSize = cb->iconSize();
        if (cb->hasFocus()) opt.state |= QStyle::State_Selected;
        const QRect field = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
        const int iconRoom = opt.currentIcon.isNull() ? 0 : opt.iconSize.width() + 4;
        const QString text = cb->currentIndex() < 0 ? cb->placeholderText() : cb->currentText();
        opt.currentText = cb->fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, field.width() - iconRoom - 4));
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
        return true;
    }
};

}  // namespace

void installShellLook()
{
    static LookFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new LookFilter(qApp);
    qApp->installEventFilter(filter);
}

void fitToScreen(QWidget* window)
{
    if (!window) return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // Room for the window frame the system adds.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    const QSize room = avail.size() - frameExtra;
    window->setMaximumSize(window->maximumSize().boundedTo(room));
    if (window->width() > room.width() || window->height() > room.height()) window->resize(window->size().boundedTo(room));
    QRect g = window->frameGeometry();
    if (!avail.contains(g)) {
        g.moveLeft(qBound(avail.left(), g.left(), qMax(avail.left(), avail.right() - g.width() + 1)));
        g.moveTop(qBound(avail.top(), g.top(), qMax(avail.top(), avail.bottom() - g.height() + 1)));
        window->move(g.topLeft());
    }
}

int limitToColumn(QLineEdit* box, DbConnection& db, const QString& table, const QString& column)
{
    if (!box) return 0;
    const int n = ColumnLength::of(db, table, column);
    if (n > 0) box->setMaxLength(n);
    return n;
}
