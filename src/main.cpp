#include "core/settings/settingsfolder.h"
#include "core/settings/toolcommandline.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/qttranslations.h"
#include "ui/shell/toolfont.h"
#include "ui/shell/winconsole.h"

#include <QApplication>
#include <QScreen>

namespace {

using kx::ConsoleStream;
using kx::PrintToConsole;

// --help and --version print and end the program (0), and so does a command
// line that cannot be used, saying why (2); otherwise -1: go on.
int Answer(const kx::Result<kx::ToolCommandLine>& line)
{
    if (!line) {
        PrintToConsole(ConsoleStream::Error, QStringLiteral("kx7300e-tool: %1\nTry 'kx7300e-tool --help'.\n").arg(line.refusal()));
        return 2;
    }
    switch (line->action) {
    case kx::ToolCommandLine::Action::Help:
        PrintToConsole(ConsoleStream::Output, kx::ToolHelpText());
        return 0;
    case kx::ToolCommandLine::Action::Version:
        PrintToConsole(ConsoleStream::Output, QStringLiteral("kx7300e-tool %1\n").arg(QStringLiteral(KX_TOOL_VERSION)));
        return 0;
    case kx::ToolCommandLine::Action::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line is answered before Qt starts, so --help, --version
    // and a mistyped option need no display.
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const kx::Result<kx::ToolCommandLine> line = kx::ParseToolCommandLine(given);
    if (const int code = Answer(line); code >= 0)
        return code;

    QApplication app(argc, argv);
    // The organisation stays unnamed: the user's data folder is then
    // ~/.local/share/kx7300e-tool on Linux, %APPDATA%\kx7300e-tool on Windows.
    QApplication::setApplicationName(QStringLiteral("kx7300e-tool"));
    QApplication::setApplicationVersion(QStringLiteral(KX_TOOL_VERSION));
    // The desktop entry the package installs, so the desktop shows its
    // name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kx7300e.tool"));
    const kx::Result<kx::SettingsFolder> folder =
        kx::FindSettingsFolder(QApplication::applicationDirPath(), line->settingsFolder);
    if (!folder) {
        PrintToConsole(ConsoleStream::Error, QStringLiteral("kx7300e-tool: %1\n").arg(folder.refusal()));
        return 2;
    }
    kx::UseToolFont();
    // Qt's own dialogs and buttons speak the tool's language.
    if (kx::LoadQtTranslations(app).isEmpty())
        PrintToConsole(ConsoleStream::Error,
                       QStringLiteral("kx7300e-tool: Qt's Chinese translations are not installed "
                                      "(qt6-translations-l10n); Qt's dialogs stay in English.\n"));

    kx::MainWindow::Options options;
    options.programFolder = folder->path;
    kx::MainWindow window(options);
    window.StartUp();
    // Centred on the screen when it opens.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
