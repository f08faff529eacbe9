#pragma once
#include "core/common/result.h"

#include <QString>
#include <QStringList>

namespace kx {

// The tool's command line: kx7300e-tool [--settings DIR] | --help | --version.
struct ToolCommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    QString settingsFolder; // --settings DIR; empty when not given
};

// `arguments` as the program got them, its own name first; Qt's own options
// (-platform, -style, ...) are passed over, for QApplication takes them.
// Refuses an unknown option, a stray argument, and --settings without a
// folder or given twice, with the line to print.
Result<ToolCommandLine> ParseToolCommandLine(const QStringList& arguments);

QString ToolHelpText();

} // namespace kx
