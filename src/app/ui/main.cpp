// Program entry.

#include <QApplication>
#include <QFont>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qutovu"));
    QFont f = QApplication::font();
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), f.family()});
    QApplication::setFont(f);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("QuTovu v6.0"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
