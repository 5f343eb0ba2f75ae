// The peer of the start-up benchmark: an empty Qt main window, shown, that
// reports its first showing as the program does (QV_REPORT_FIRST_SHOW).
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 720);
    if (qEnvironmentVariableIsSet("QV_REPORT_FIRST_SHOW"))
        QTimer::singleShot(0, &window, [] {
            std::fputs("first-show\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    window.show();
    return app.exec();
}
