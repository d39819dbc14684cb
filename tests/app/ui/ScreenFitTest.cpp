/*
 * Opens the program's screens in a main window sized like a small or a large display and measures
 * what the layout makes of it. The display is only a rectangle: the window is fitted to it by its
 * geometry, so the results do not hang on the real screen. Commands are run through the screen
 * registry by their id, and the form is then looked up by its screen name. Posted events must be
 * worked off after each opening, closing or resizing, as sizes read earlier may be those of the
 * old layout.
 */
#include "StartupUiSupport.h"

#include "app/ui/MainWindow.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ScreenRegistry.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const QRect kSmallScreen(0, 0, 1024, 768);
const QRect kLargeScreen(0, 0, 1920, 1080);

// Deferred deletions are sent by hand because processEvents() alone does not deliver them here.
// Handling one event can post another, such as a layout request, hence several rounds.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Closes every modal dialog that comes up until stopped, noting the ones
// that do not fit on the screen.
struct ModalCloser {
    QTimer timer;
    QStringList tooLarge;
    explicit ModalCloser(const QRect& screen)
    {
        // The lambda holds this, so the object must stay where it was made. The timer is a member
        // and ends with it, which stops the calls.
        QObject::connect(&timer, &QTimer::timeout, [this, screen] {
            // Closing one dialog may uncover another beneath it, so the loop goes on until none is
            // left.
            while (QWidget* m = QApplication::activeModalWidget()) {
                // The frame is moved to the corner 0,0 first, so only its size counts: a dialog
                // 1100 wide is noted on a screen 1024 wide, wherever it stands.
                if (!screen.contains(m->frameGeometry().translated(-m->frameGeometry().topLeft())))
                    tooLarge << m->objectName() + QStringLiteral(" %1×%2").arg(m->width()).arg(m->height());
                m->close();
                // A dialog that refuses to close would keep this loop running for ever; it is left
                // for the next tick.
                if (QApplication::activeModalWidget() == m) break;
            }
        });
        // The timer also fires inside a dialog's own event loop, which is what lets it close a
        // dialog while the command that opened it is still waiting.
        timer.start(20);
    }
};

}  // namespace

class ScreenFitTest : public StartupFixture {
protected:
    std::unique_ptr<TForm1> shownWindow(const QRect& screen)
    {
        auto w = std::make_unique<TForm1>(&chooser);
        w->show();
        // The frame's size is only reliable once the window is on the screen, and fill() reckons
        // with it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        fill(*w, screen);
        return w;
    }
    // The window's frame made to fill the screen, as a maximised window.
    static void fill(QWidget& w, const QRect& screen)
    {
        const QRect frame = w.frameGeometry(), inner = w.geometry();
        // setGeometry() places the inside of the window, so the borders are taken off first. With
        // a title bar of 30 and borders of 1 on the small screen, the inside becomes 1022×737 at
        // 1,30 and the frame 1024×768 at 0,0.
        w.setGeometry(screen.adjusted(inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
                                      inner.bottom() - frame.bottom()));
        settle();
    }
    // Gives nullptr when the command is unknown, does not run, or leaves no form of its screen
    // open.
    static QWidget* openForm(TForm1& w, const QString& id)
    {
        const Command* c = screens().command(id);
        if (!c || !screens().run(id)) return nullptr;
        settle();
        return screens().FindForm(c->screen);
    }
};

// Every screen a command opens in a tab leaves the main window on a
// 1024×768 screen, and its buttons can be reached (scrolled to when the
// screen is larger than its tab).
TEST_F(ScreenFitTest, EveryTabScreenKeepsTheMainWindowOnASmallScreen)
{
    auto w = shownWindow(kSmallScreen);
    ModalCloser closer(kSmallScreen);
    int opened = 0;
    for (const QString& id : screens().commandIds()) {
        const Command* c = screens().command(id);
        // Leaves out commands that run code, pass on to another command, open a modal dialog or
        // name a screen that is not registered; what remains opens in a tab.
        if (!c || c->action || !c->forward.isEmpty() || c->openAs == OpenAs::Modal || !screens().hasScreen(c->screen)) continue;
        QWidget* form = openForm(*w, id);
        if (!form) continue;
        ++opened;
        EXPECT_TRUE(kSmallScreen.contains(w->frameGeometry())) << id.toStdString() << " puts the window at " << w->frameGeometry().x() << ","
                                                               << w->frameGeometry().y() << " " << w->frameGeometry().width() << "×"
                                                               << w->frameGeometry().height();
        auto* page = qobject_cast<QScrollArea*>(w->AdvPageControl1->currentWidget());
        ASSERT_TRUE(page) << id.toStdString();
        // The whole scrolled page, not just the part in view, so a button that needs scrolling
        // still counts as reachable.
        const QRect room = page->widget()->rect();
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            // Hidden buttons are passed over, and so is the corner button a QTableView makes for
            // itself.
            if (!b->isVisibleTo(form) || qobject_cast<QTableView*>(b->parentWidget())) continue;
            const QRect at(b->mapTo(page->widget(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(room.contains(at.center())) << id.toStdString() << " " << b->objectName().toStdString() << " cannot be reached";
        }
        // Closed before the next command, so each screen is measured without the earlier ones.
        form->close();
        settle();
    }
    // Screens that do not open are skipped above, so this lower bound keeps the test from passing
    // with hardly anything checked.
    EXPECT_GE(opened, 30);
    EXPECT_TRUE(kSmallScreen.contains(w->frameGeometry()));
    EXPECT_TRUE(closer.tooLarge.isEmpty()) << closer.tooLarge.join(", ").toStdString();
}

// Two sheets open at once leave the window as it was.
TEST_F(ScreenFitTest, TwoSheetsOpenTogetherKeepTheWindowSize)
{
    auto w = shownWindow(kSmallScreen);
    // Taken after the window was fitted to the small screen, so a difference can only come from
    // the sheets.
    const QSize before = w->size();
    ASSERT_TRUE(openForm(*w, "Sale.AdvShapeButton5"));
    ASSERT_TRUE(openForm(*w, "Sale.AdvShapeButton4"));
    ASSERT_TRUE(openForm(*w, "Sale.AdvShapeButton1"));
    EXPECT_EQ(w->size(), before);
}

// A sheet's lines take the room a large screen gives; its pictures at both sizes.
TEST_F(ScreenFitTest, SheetGridsGrowWithTheScreen)
{
    struct Case {
        const char* id;
        const char* picture;
    };
    for (const Case& k : {Case{"Sale.AdvShapeButton1", "sale-sheet"}, Case{"Sale.AdvShapeButton5", "exchange-sheet"}}) {
        // A new window for each sheet, so the second does not start from the large size of the
        // first.
        auto w = shownWindow(kSmallScreen);
        QWidget* form = openForm(*w, k.id);
        ASSERT_TRUE(form) << k.id;
        auto* grid = form->findChild<DataGrid*>("DBGridEh1");
        ASSERT_TRUE(grid);
        // The exchange shares the height between its two grids.
        auto linesHeight = [form] {
            // Adds up the visible grids only; a hidden one would count with a height nobody sees.
            int h = 0;
            for (DataGrid* g : form->findChildren<DataGrid*>()) h += g->isVisible() ? g->height() : 0;
            return h;
        };
        const int smallHeight = linesHeight();
        const int smallWidth = grid->width();
        EXPECT_TRUE(saveScreenshot(w.get(), QString::fromUtf8(k.picture) + "-1024x768.png"));
        fill(*w, kLargeScreen);
        // The large screen is 312 higher (1080 against 768), and over 100 of that must reach the
        // lines.
        EXPECT_GT(linesHeight(), smallHeight + 100) << k.id;
        EXPECT_GT(grid->width(), smallWidth) << k.id;
        EXPECT_TRUE(saveScreenshot(w.get(), QString::fromUtf8(k.picture) + "-1920x1080.png"));
        form->close();
        settle();
    }
}
