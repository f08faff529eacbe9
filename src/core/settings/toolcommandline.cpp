/*
 * Parses the tool's command line and supplies its help text. The parser walks the arguments once
 * from left to right, steps over the options that belong to Qt together with their values, and
 * stops at the first help or version request or the first error. What remains is at most one
 * settings folder.
 */
#include "core/settings/toolcommandline.h"

namespace kx {

namespace {

// Qt's own options, which QApplication takes out of the command line: the
// number of values each takes. Given as -name, --name or -name=value.
int QtOptionValues(const QString& argument)
{
    static const QStringList withValue{
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("style"),
        QStringLiteral("stylesheet")};
    static const QStringList withoutValue{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                          QStringLiteral("nograb"), QStringLiteral("dograb")};
    QString name = argument;
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    else if (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    else
        return -1;
    // With "=", the value is part of the same argument, so nothing more has to be skipped:
    // "-style=fusion" gives 0. A name that takes no value is not accepted in this form, so
    // "--nograb=1" gives -1.
    const int equals = name.indexOf(QLatin1Char('='));
    if (equals > 0)
        return withValue.contains(name.left(equals)) ? 0 : -1;
    if (withValue.contains(name))
        return 1;
    // -1 means the argument is none of Qt's and the caller must judge it.
    return withoutValue.contains(name) ? 0 : -1;
}

} // namespace

Result<ToolCommandLine> ParseToolCommandLine(const QStringList& arguments)
{
    ToolCommandLine line;
    bool folderGiven = false;
    const QString settingsEq = QStringLiteral("--settings=");
    // Starts at 1 because the first argument is the program's name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Returns at once, so later arguments are not looked at: "--help --bogus" shows the help,
        // while "--bogus --help" is refused.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return ToolCommandLine{ToolCommandLine::Action::Help, QString()};
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
            return ToolCommandLine{ToolCommandLine::Action::Version, QString()};
        // Must come before the test for a leading "-", which would refuse Qt's options as unknown.
        if (const int values = QtOptionValues(argument); values >= 0) {
            // With three arguments and "-style" at index 2, 2 + 1 reaches the size and the value
            // is missing. Otherwise the value is skipped unread, so it cannot be mistaken for an
            // option of the tool.
            if (i + values >= arguments.size())
                return Refuse(QStringLiteral("%1 needs a value").arg(argument));
            i += values;
            continue;
        }
        QString folder;
        if (argument == QLatin1String("--settings")) {
            if (i + 1 >= arguments.size())
                return Refuse(QStringLiteral("--settings needs a folder"));
            // The next argument is the folder even when it begins with "-".
            folder = arguments.at(++i);
        } else if (argument.startsWith(settingsEq)) {
            folder = argument.mid(settingsEq.size());
        } else if (argument.startsWith(QLatin1Char('-'))) {
            return Refuse(QStringLiteral("unknown option %1").arg(argument));
        } else {
            return Refuse(QStringLiteral("unexpected argument %1").arg(argument));
        }
        // Catches "--settings=" as well as an empty argument after "--settings". An empty folder
        // in the result can therefore only mean that the option was not given.
        if (folder.isEmpty())
            return Refuse(QStringLiteral("--settings needs a folder"));
        // A second folder is refused even when it equals the first.
        if (folderGiven)
            return Refuse(QStringLiteral("--settings given twice"));
        folderGiven = true;
        line.settingsFolder = folder;
    }
    return line;
}

QString ToolHelpText()
{
    // A raw literal: line breaks and the backslash are printed as typed, and the text must not
    // contain a closing parenthesis directly followed by a double quote, which would end it.
    return QStringLiteral(R"(Usage: kx7300e-tool [--settings DIR]

Service tool for the KX7300E multi-channel temperature module: a MODBUS-RTU
master on one serial port.

  --settings DIR   keep comm.set, ModSet.set, txt/, records/ and the dev/COMn
                   links in DIR (made on the first save when missing)
  -h, --help       print this text and end
  -v, --version    print the version and end

Without --settings the tool keeps them beside the program when its folder is
writable (and, on Windows, not under Program Files) or already holds comm.set
or ModSet.set, and otherwise in the user's application data folder
(~/.local/share/kx7300e-tool on Linux, %APPDATA%\kx7300e-tool on Windows).
The page "关于软件" shows the folder in use.
)");
}

} // namespace kx
