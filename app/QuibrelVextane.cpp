// Quibrel Vextane: the labelling program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quibrel Vextane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quibrel Vextane"));
    auto* label = new QLabel(QStringLiteral("Quibrel Vextane"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
