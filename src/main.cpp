#include "ui/shell/mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kx7300e-tool"));
    QApplication::setApplicationVersion(QStringLiteral(KX_TOOL_VERSION));

    // The tool's texts are Chinese; prefer a CJK face where one is installed.
    QFont font = QApplication::font();
    for (const QString& family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                                  QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                                  QStringLiteral("SimSun")}) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPointSizeF(9);
    QApplication::setFont(font);

    kx::MainWindow::Options options;
    options.programFolder = QApplication::applicationDirPath();
    kx::MainWindow window(options);
    window.StartUp();
    // Centred on the screen when it opens.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
