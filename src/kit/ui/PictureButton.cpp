/*
 * Paints a tool button entirely by itself, using QToolButton only for text, clicks and the down
 * and checked flags. The mouse events set hot_ and ask for a repaint. paintEvent then turns the
 * flags into one State, lays the shared face of that state over the button, and draws picture and
 * text on top. The size hints and pictureSide reserve the same margins that paintEvent uses, so a
 * change to one set of numbers needs the others changed too.
 */
#include "PictureButton.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

PictureButton::PictureButton(const QString& face, const QIcon& picture, QWidget* parent, Arrangement arrangement)
    : QToolButton(parent), picture_(picture), arrangement_(arrangement)
{
    setText(face);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The Tab key reaches the button, but a click does not take the focus from the field being
    // edited.
    setFocusPolicy(Qt::TabFocus);
}

PictureButton::State PictureButton::state() const
{
    // Pressed is tested first, so a checked button under the mouse does not turn hot. A disabled
    // button is never hot, though a checked one still looks pressed.
    if (isDown() || isChecked()) return State::Pressed;
    if (hot_ && isEnabled()) return State::Hot;
    return State::Normal;
}

QPixmap PictureButton::statePicture(const QPixmap& normal, State s)
{
    if (s != State::Hot || normal.isNull()) return normal;
    // Lighter: the picture's own pixels blended a third of the way to white,
    // its transparency kept.
    QImage img = normal.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // SourceAtop keeps the alpha of the picture, so clear pixels stay clear. At alpha 90 of 255 an
    // opaque channel of 100 becomes 100 + 155 * 90 / 255, about 155.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(img.rect(), QColor(255, 255, 255, 90));
    p.end();
    QPixmap out = QPixmap::fromImage(img);
    out.setDevicePixelRatio(normal.devicePixelRatio());
    return out;
}

int PictureButton::pictureSide() const
{
    if (!hasPicture()) return 0;
    const QFontMetrics fm(font());
    if (arrangement_ == Arrangement::Beside) return qBound(16, height() - 12, 32);
    // The 14 covers two margins of 4, the gap of 4 above the text and 2 to spare. With a text
    // height of 17, a button 72 wide and 81 high has room for 50, which the upper bound cuts to
    // 48.
    const int room = height() - fm.height() - 14;
    return qBound(16, qMin(room, width() - 16), 48);
}

QSize PictureButton::sizeHint() const
{
    const QFontMetrics fm(font());
    const int textW = fm.horizontalAdvance(text());
    if (arrangement_ == Arrangement::Beside) return {textW + 32 + 28, 40};
    return {qMax(textW + 16, 72), fm.height() + (hasPicture() ? 48 + 16 : 24)};
}

QSize PictureButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 8, fm.height() + 8};
}

void PictureButton::enterEvent(QEnterEvent* e)
{
    // Set even while the button is disabled: state() checks isEnabled(), so a button enabled under
    // a resting mouse can turn hot without a new enter event.
    hot_ = true;
    update();
    QToolButton::enterEvent(e);
}

void PictureButton::leaveEvent(QEvent* e)
{
    hot_ = false;
    update();
    QToolButton::leaveEvent(e);
}

QPixmap PictureButton::facePicture(const QSize& size, State s, qreal dpr)
{
    // Buttons of one size share their faces: each is drawn once.
    const QString key = QStringLiteral("PictureButton/%1x%2/%3/%4").arg(size.width()).arg(size.height()).arg(int(s)).arg(dpr);
    QPixmap out;
    if (QPixmapCache::find(key, &out)) return out;
    out = QPixmap(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 centres the 1 pixel pen on a half pixel: the line covers exactly 1 to 2 and
    // stays sharp at a ratio of 1.
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    // A soft gradient, lighter when hot, deeper when pressed.
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    switch (s) {
    case State::Normal:
        g.setColorAt(0, QColor(0xFD, 0xFE, 0xFF));
        g.setColorAt(1, QColor(0xDD, 0xE8, 0xF5));
        break;
    case State::Hot:
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xEE, 0xF5, 0xFF));
        break;
    case State::Pressed:
        g.setColorAt(0, QColor(0xC6, 0xD8, 0xEE));
        g.setColorAt(1, QColor(0xE2, 0xEC, 0xF8));
        break;
    }
    QPainterPath path;
    path.addRoundedRect(frame, 6, 6);
    p.fillPath(path, g);
    p.setPen(QPen(s == State::Normal ? QColor(0x9F, 0xB6, 0xD2) : QColor(0x3A, 0x78, 0xC0), 1));
    p.drawPath(path);
    p.end();
    QPixmapCache::insert(key, out);
    return out;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const State s = state();
    p.drawPixmap(0, 0, facePicture(size(), s, devicePixelRatioF()));

    const int shift = s == State::Pressed ? kPressedShift : 0;
    // Both edges move by the same shift, so the area keeps its size and the text is elided at the
    // same place while pressed.
    QRect area = rect().adjusted(4 + shift, 4 + shift, -4 + shift, -4 + shift);
    p.setPen(isEnabled() ? QColor(0x1F, 0x2D, 0x3D) : QColor(0x90, 0x90, 0x90));
    p.setFont(font());
    const QFontMetrics fm(font());

    if (!hasPicture()) {
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
        return;
    }
    const int side = pictureSide();
    const QPixmap base = picture_.pixmap(QSize(side, side), devicePixelRatioF(),
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QPixmap pic = statePicture(base, s);
    const QSize picSize = pic.deviceIndependentSize().toSize();
    if (arrangement_ == Arrangement::Beside) {
        const QRect picRect(area.left() + 6, area.top() + (area.height() - picSize.height()) / 2, picSize.width(),
                            picSize.height());
        p.drawPixmap(picRect.topLeft(), pic);
        const QRect textRect = area.adjusted(picRect.width() + 14, 0, 0, 0);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, textRect.width()));
        return;
    }
    const int block = picSize.height() + 4 + fm.height();
    // A block taller than the area starts at its top and runs over below, so the picture stays in
    // view.
    const int top = area.top() + qMax(0, (area.height() - block) / 2);
    p.drawPixmap(area.left() + (area.width() - picSize.width()) / 2, top, pic);
    const QRect textRect(area.left(), top + picSize.height() + 4, area.width(), fm.height());
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, fm.elidedText(text(), Qt::ElideRight, area.width()));
}
