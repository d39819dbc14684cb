#pragma once
// Ends the event loop at the turn after a window's first exposure (whose
// handling paints the whole window), without closing the window: no close
// question is asked. For the start benchmark alone (QUTOVU_QUIT_WHEN_SHOWN);
// the bare Qt program it is timed beside uses it too. Qt only.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

class QuitWhenExposed : public QObject {
public:
    // Watches `window`'s native window (made here if it does not exist yet).
    explicit QuitWhenExposed(QWidget* window) : QObject(window)
    {
        window->winId();
        window->windowHandle()->installEventFilter(this);
    }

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
