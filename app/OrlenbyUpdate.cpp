// Orlenby Update: the web update tool started by Quibrel Vextane.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlenby Update"));
    QLabel window(QStringLiteral("Web Update Tool"));
    window.setWindowTitle(QStringLiteral("Web Update Tool"));
    window.show();
    return app.exec();
}
