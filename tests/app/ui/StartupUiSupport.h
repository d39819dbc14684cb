#pragma once
// Helpers of the start-up screen tests: modal dialogs answered from a timer,
// typed Chinese text, and the fixture of the start-up core tests.

#include "../StartupFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

// Runs f on the modal dialog with that object name once it is up. A dialog
// that is still up after 5 s is rejected, so that no test hangs.
inline void whenModal(const QString& name, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            f(w);
            return;
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "no modal " << name.toStdString();
            while (QWidget* m = QApplication::activeModalWidget()) m->close();
        }
    });
    timer->start(10);
}

// Text typed as an input-method commit.
inline void typeText(QLineEdit* e, const QString& s)
{
    e->setFocus();
    e->clear();
    QInputMethodEvent ev;
    ev.setCommitString(s);
    QApplication::sendEvent(e, &ev);
}
