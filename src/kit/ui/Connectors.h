#pragma once
// A panel that draws the flow between its buttons: a line with an arrow
// head from one button to the next, edge to edge, under the buttons
// themselves.

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

class ConnectorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConnectorPanel(QWidget* parent = nullptr);

    // An arrow from `from` to `to` (both children of this panel).
    void connectFlow(QWidget* from, QWidget* to);
    // The arrows between visible buttons, as drawn: start and end points.
    std::vector<std::pair<QPointF, QPointF>> arrows() const;

    // Where the segment from the centre of r towards p leaves r.
    static QPointF exitPoint(const QRectF& r, const QPointF& towards);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> flow_;
};
