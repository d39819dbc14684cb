// The least a Qt widget program does to show a window: the application, a
// main window of the program's size shown, and the end at the turn after its
// first exposure (whose handling paints it), as the program ends with
// QUTOVU_QUIT_WHEN_SHOWN. The start benchmark times it beside the program's
// own start.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

class QuitWhenExposed : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Expose) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1024, 726);
    QuitWhenExposed quit;
    w.winId();
    w.windowHandle()->installEventFilter(&quit);
    w.showMaximized();
    return QApplication::exec();
}
