#pragma once
// The program's entry after the application object exists: one instance per
// program folder, then the main window until it closes.

#include <QApplication>
#include <exception>

class IAccountChooser;

// Qt's own Chinese translations, so that standard buttons and dialogs read
// 确定, 取消, 是, 否. False when the translation files are not installed.
bool loadQtTranslations();

// Returns the exit code. A second instance says "程序已经运行！" and ends.
// With the environment variable QUTOVU_QUIT_WHEN_SHOWN set (to anything but
// empty), the program ends once the main window has been painted the first
// time, without its close question: the start benchmark times the whole
// process with it. Nothing else reads it.
int ProgramEntry(IAccountChooser* chooser = nullptr);

// The whole program from the application object to its end: the look, the
// translations, the message service, the debug window and ProgramEntry.
// main() is this alone; the start benchmark's copy of the program passes a
// chooser of its own.
int RunProgram(int& argc, char** argv, IAccountChooser* chooser = nullptr);

// The application's handler of an error that no screen caught: shown with
// the program's error box; the program goes on.
void ApplicationEvents1Exception(std::exception_ptr e);

// The application object of the program: events whose handler throws reach
// ApplicationEvents1Exception instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
