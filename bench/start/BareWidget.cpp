// The least a Qt widget program does to show a window: the application, a
// main window of the program's size shown, and the end at the turn after its
// first exposure, as the program ends with QUTOVU_QUIT_WHEN_SHOWN. The start
// benchmark times it beside the program's own start.

#include "MainStamp.h"
#include "app/ui/QuitWhenExposed.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    stampMain();
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1024, 726);
    new QuitWhenExposed(&w);
    w.showMaximized();
    return QApplication::exec();
}
