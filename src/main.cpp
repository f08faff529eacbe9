#include "ui/shell/mainwindow.h"
#include "ui/shell/toolfont.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kx7300e-tool"));
    QApplication::setApplicationVersion(QStringLiteral(KX_TOOL_VERSION));

    kx::UseToolFont();

    kx::MainWindow::Options options;
    options.programFolder = QApplication::applicationDirPath();
    kx::MainWindow window(options);
    window.StartUp();
    // Centred on the screen when it opens.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
