#include "ShellLook.h"

#include "kit/ColumnLength.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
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

// A style's standard icon made the first time it is drawn or looked at.
// Qt's own widgets take theirs as they are built (the menu bar its
// extension button's, shown only when the menus do not fit), and making one
// reads its picture files, through every image format plugin.
class StandardIconWhenAsked : public QIconEngine {
public:
    StandardIconWhenAsked(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new StandardIconWhenAsked(*this); }
    QString key() const override { return QStringLiteral("StandardIconWhenAsked"); }

private:
    const QIcon& icon()
    {
        if (!made_) {
            made_ = true;
            if (style_) icon_ = style_->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    bool made_ = false;
    QIcon icon_;
};

// The application's style, with its standard icons made when first asked
// for; everything else is the style's own.
class ShellStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // An icon asked for with an option (its palette, its direction) is
        // made at once, as the option is not kept.
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        return QIcon(new StandardIconWhenAsked(baseStyle(), which, widget));
    }
};

}  // namespace

void installShellLook()
{
    static LookFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new LookFilter(qApp);
    qApp->installEventFilter(filter);
    // Over the style the application has (the base goes with the proxy).
    QApplication::setStyle(new ShellStyle(QApplication::style()));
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
