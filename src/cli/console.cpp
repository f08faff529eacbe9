#include "cli/console.h"

#include <cstdio>
#include <unistd.h>

namespace kx::cli {

namespace {
constexpr int kBarWidth = 30;

void Write(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

Console::Console(bool quiet)
    : m_quiet(quiet)
    , m_terminal(isatty(STDERR_FILENO) == 1)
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
