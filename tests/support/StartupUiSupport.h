#pragma once
// Helpers of the start-up screen tests: modal dialogs answered from a timer,
// typed Chinese text, and the fixture of the start-up core tests.

#include "StartupFixture.h"
#include "session/BrandFile.h"
#include "core/Gbk.h"

#include <QFile>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

// The folder the screen tests write their screenshots to (build/screenshots).
inline QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Saves the widget's picture there under `name`; true when it was written.
inline bool saveScreenshot(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    return w->grab().save(screenshotDir() + QLatin1Char('/') + name);
}

// Runs f on the modal dialog with that object name once it is up. A dialog
// that is still up after 5 s is rejected, so that no test hangs.
inline void whenModal(const QString& name, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // Keys reach a dialog's shortcuts only once its window is active,
        // which on a loaded machine can come a little after it is shown.
        if (w && w->objectName() == name && !w->isActiveWindow() && clock->elapsed() < 2000) {
            w->activateWindow();
            return;
        }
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

// A brand data file naming `brand`, and a file written whole.
inline QByteArray brandFile(const QString& brand)
{
    QByteArray f;
    auto put = [&](int n, const QByteArray& bytes) {
        const qsizetype start = (qsizetype(n - 1) * 200 + 100) * Brand::kRecordSize;
        if (f.size() < start + bytes.size() * Brand::kRecordSize) f.resize(start + bytes.size() * Brand::kRecordSize, '\0');
        for (int i = 0; i < 4; ++i) f[start + 4 + i] = char((uint32_t(bytes.size()) >> (8 * i)) & 0xFF);
        for (qsizetype k = 0; k < bytes.size(); ++k)
            f[start + k * Brand::kRecordSize] = char(static_cast<unsigned char>(bytes[k]) ^ Brand::kBrandKey);
    };
    put(1, Gbk::encode(brand));
    put(4, QByteArray(Brand::kBrandCode));
    return f;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

