#include "ui/shell/winconsole.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace kx {

#ifdef Q_OS_WIN

namespace {

// The standard handle the program was given (a console, a file or a pipe);
// else the console of the program that started it, if that has one.
HANDLE ConsoleHandle(ConsoleStream stream)
{
    const HANDLE given = GetStdHandle(stream == ConsoleStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (given && given != INVALID_HANDLE_VALUE)
        return given;
    static const HANDLE parent = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return INVALID_HANDLE_VALUE;
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return parent;
}

} // namespace

void PrintToConsole(ConsoleStream stream, const QString& text)
{
    const HANDLE handle = ConsoleHandle(stream);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()), DWORD(text.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toLocal8Bit();
    WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

#else

void PrintToConsole(ConsoleStream stream, const QString& text)
{
    FILE* file = stream == ConsoleStream::Error ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), file);
    std::fflush(file);
}

#endif

} // namespace kx
