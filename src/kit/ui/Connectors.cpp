/*
 * Keeps pairs of widgets and draws an arrow for each. arrows() works out the end points from the
 * current geometry at each call, and paintEvent() adds the heads, so no positions are stored.
 */
#include "Connectors.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

ConnectorPanel::ConnectorPanel(QWidget* parent) : QWidget(parent) {}

void ConnectorPanel::connectFlow(QWidget* from, QWidget* to)
{
    flow_.emplace_back(from, to);
    update();
}

// Scales the vector from the centre until it meets the nearer side. For a 100 by 40 rectangle
// centred at 0,0 and a target at 200,40 the factors are 0.25 and 0.5; the smaller gives 50,10 on
// the right side. A target at the centre returns the centre, which avoids dividing by zero.
QPointF ConnectorPanel::exitPoint(const QRectF& r, const QPointF& towards)
{
    const QPointF c = r.center();
    const double dx = towards.x() - c.x();
    const double dy = towards.y() - c.y();
    if (qFuzzyIsNull(dx) && qFuzzyIsNull(dy)) return c;
    // The smallest factor that takes the ray to a side of r.
    double t = 1e300;
    if (!qFuzzyIsNull(dx)) t = qMin(t, (r.width() / 2) / qAbs(dx));
    if (!qFuzzyIsNull(dy)) t = qMin(t, (r.height() / 2) / qAbs(dy));
    return {c.x() + dx * t, c.y() + dy * t};
}

std::vector<std::pair<QPointF, QPointF>> ConnectorPanel::arrows() const
{
    std::vector<std::pair<QPointF, QPointF>> out;
    for (const auto& [from, to] : flow_) {
        // The QPointers become null when a button is deleted. isHidden() tells only of explicit
        // hiding, so arrows are also found before the panel is shown.
        if (!from || !to || from->isHidden() || to->isHidden()) continue;
        const QRectF a = QRectF(from->geometry()).adjusted(-4, -4, 4, 4);
        const QRectF b = QRectF(to->geometry()).adjusted(-4, -4, 4, 4);
        const QPointF start = exitPoint(a, b.center());
        const QPointF end = exitPoint(b, a.center());
        // Buttons that touch or overlap get no arrow.
        if (QLineF(start, end).length() < 8 || a.contains(end) || b.contains(start)) continue;
        out.emplace_back(start, end);
    }
    return out;
}

void ConnectorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour(0x3A, 0x78, 0xC0);
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(colour);
    for (const auto& [start, end] : arrows()) {
        const QLineF line(start, end);
        // Short lines get a smaller head: a length of 10 gives 5, and from 24 on it stays 12.
        const double head = qMin(12.0, line.length() / 2);
        const double angle = qDegreesToRadians(line.angle());
        // The head's two back corners, 25 degrees either side of the line.
        auto corner = [&](double side) {
            // QLineF angles run counter-clockwise while y grows downwards, hence the minus on the
            // sine below. Adding pi points back from the tip.
            const double a = angle + M_PI + side * qDegreesToRadians(25.0);
            return QPointF(end.x() + head * std::cos(a), end.y() - head * std::sin(a));
        };
        const QPointF l = corner(1), r = corner(-1);
        p.drawLine(start, (l + r) / 2);
        QPainterPath tri;
        tri.moveTo(end);
        tri.lineTo(l);
        tri.lineTo(r);
        tri.closeSubpath();
        p.drawPath(tri);
    }
}
