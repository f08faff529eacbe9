#include "cli/console.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <QString>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kx::cli {

namespace {
constexpr int kBarWidth = 30;

#ifdef Q_OS_WIN
// The console a stream goes to, or nullptr when it goes to a file or a pipe.
HANDLE ConsoleOf(FILE* stream)
{
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Whether stderr is a console that moves the cursor as a terminal does (the
// bar's \r and \033[K); Windows 10 and later do once asked to.
bool TerminalConsole()
{
    const HANDLE console = ConsoleOf(stderr);
    DWORD mode = 0;
    return console && GetConsoleMode(console, &mode)
        && SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
#endif

// Bytes in UTF-8. A file or a pipe gets them as they are, '\n' for a line's
// end on every system; a Windows console gets the text, whose Chinese it
// shows whatever its code page.
void Write(FILE* stream, const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    if (const HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        const QString text = QString::fromUtf8(bytes);
        DWORD written = 0;
        WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.utf16()), DWORD(text.size()), &written, nullptr);
        return;
    }
    static const bool binary = [] {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        return true;
    }();
    Q_UNUSED(binary);
#endif
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

Console::Console(bool quiet)
    : m_quiet(quiet)
#ifdef Q_OS_WIN
    , m_terminal(TerminalConsole())
#else
    , m_terminal(isatty(STDERR_FILENO) == 1)
#endif
{
}

Console::~Console()
{
    endProgress();
}

void Console::data(const QByteArray& bytes)
{
    Write(stdout, bytes);
}

void Console::data(const QString& line)
{
    Write(stdout, line.toUtf8() + '\n');
}

void Console::note(const QString& text)
{
    if (!m_quiet)
        toStderr(text);
}

void Console::error(const QString& text)
{
    toStderr(text);
}

void Console::toStderr(const QString& text)
{
    endProgress();
    Write(stderr, QStringLiteral("kx7300e-cli: %1\n").arg(text).toUtf8());
}

void Console::progress(int done, int total, const QString& step)
{
    if (!progressShown() || total <= 0)
        return;
    const int filled = int(qint64(kBarWidth) * qBound(0, done, total) / total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('.'));
    // \r to the line's start, \033[K clears the rest of it.
    Write(stderr, QStringLiteral("\r[%1] %2/%3 %4\033[K").arg(bar).arg(done).arg(total).arg(step).toUtf8());
    m_barShown = true;
}

void Console::endProgress()
{
    if (!m_barShown)
        return;
    m_barShown = false;
    Write(stderr, QByteArray("\r\033[K"));
}

} // namespace kx::cli
