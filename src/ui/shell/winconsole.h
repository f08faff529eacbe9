#pragma once
#include <QString>

namespace kx {

enum class ConsoleStream { Output, Error };

// Prints `text` where the user typed the command. On Linux: standard output
// or error, in the locale's encoding. On Windows the tool is a GUI program
// with no console of its own: it writes to the console it was started from
// in UTF-16, which a Chinese console shows as it is, and to a file or pipe
// it was given in the system's code page.
void PrintToConsole(ConsoleStream stream, const QString& text);

} // namespace kx
