#include "devices/SmsSend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The delivery is queued: it needs this thread's event loop.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_devices";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Runs the event loop until `done` or the time is up.
template <class F>
bool processUntil(F done, int ms = 2000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

}  // namespace

// What the login thread does with its text: call the function it was given.
TEST(SmsLoginThread, TextReachesTheMakingThreadOnlyThroughItsEventLoop)
{
    ensureApp();
    QString got;
    Qt::HANDLE gotThread = nullptr;
    int calls = 0;
    auto status = SmsStatusToThisThread([&](const QString& text) {
        got = text;
        gotThread = QThread::currentThreadId();
        ++calls;
    });
    Qt::HANDLE workerThread = nullptr;
    std::thread([status, &workerThread] {
        workerThread = QThread::currentThreadId();
        status(QStringLiteral("短信用户登录成功;剩余条数:87条"));
    }).join();
    EXPECT_EQ(calls, 0);  // not on the worker, not before the event loop turns
    ASSERT_TRUE(processUntil([&] { return calls > 0; }));
    EXPECT_EQ(got, "短信用户登录成功;剩余条数:87条");
    EXPECT_EQ(gotThread, QThread::currentThreadId());
    EXPECT_NE(workerThread, QThread::currentThreadId());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

TEST(SmsLoginThread, APaneClosedBeforeTheTextArrivesIsLeftAlone)
{
    ensureApp();
    auto pane = std::make_unique<QObject>();
    QPointer<QObject> target = pane.get();
    auto status = SmsStatusToThisThread([target](const QString& text) {
        if (target) target->setObjectName(text);
    });
    // The worker outlives every other holder of the function.
    std::atomic<bool> release{false};
    std::thread worker([s = std::move(status), &release] {
        while (!release) QThread::msleep(1);
        s(QStringLiteral("短信用户登录失败:密码错误！"));
    });
    pane.reset();
    release = true;
    worker.join();
    processUntil([] { return false; }, 100);  // runs what was queued
    EXPECT_TRUE(target.isNull());

    // A pane still open gets the text.
    QObject live;
    QPointer<QObject> liveTarget = &live;
    auto again = SmsStatusToThisThread([liveTarget](const QString& text) {
        if (liveTarget) liveTarget->setObjectName(text);
    });
    std::thread([again] { again(QStringLiteral("短信用户登录失败:密码错误！")); }).join();
    EXPECT_TRUE(processUntil([&] { return !live.objectName().isEmpty(); }));
    EXPECT_EQ(live.objectName(), "短信用户登录失败:密码错误！");
}
