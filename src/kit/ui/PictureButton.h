#pragma once
// The picture buttons of the hubs, the top bar and the navigation column:
// one picture from the icon theme, drawn by the program in three states
// (normal; hot, under the mouse: lighter; pressed or down: shifted), with
// the face text drawn beside it. Without a picture the face text alone fills
// the button.

#include <QIcon>
#include <QToolButton>

class PictureButton : public QToolButton {
    Q_OBJECT
public:
    enum class State { Normal, Hot, Pressed };
    // Above: picture over the text (hubs, top bar); Beside: picture left of
    // the text (navigation column).
    enum class Arrangement { Above, Beside };

    PictureButton(const QString& face, const QIcon& picture, QWidget* parent = nullptr,
                  Arrangement arrangement = Arrangement::Above);

    bool hasPicture() const { return !picture_.isNull(); }
    State state() const;
    // The picture as drawn in a state; the hot one is lighter.
    static QPixmap statePicture(const QPixmap& normal, State s);
    // The face (its rounded frame and gradient) of a button of that size in
    // a state, drawn once for all buttons of the size.
    static QPixmap facePicture(const QSize& size, State s, qreal devicePixelRatio);
    // How far the picture and the text move while pressed.
    static constexpr int kPressedShift = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    int pictureSide() const;

    QIcon picture_;
    Arrangement arrangement_;
    bool hot_ = false;
};
