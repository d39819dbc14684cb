// Entry of the screen tests: one QApplication (offscreen) for all cases.

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "StoredPasswordLogins.h"
#include "app/ui/LoginDialog.h"
#include "app/ui/MainWindow.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);
    // Screens are tested logged in as admin unless a test runs the login
    // dialog itself.
    useStoredPasswordLogins();
    // The reminders window would come up a second after a main window shows.
    setRemindersAtStart(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
