/*
 * Writes each event as one line, stamped with the run time and the wall clock, to stderr or a
 * file. The public calls all end in line(), which does the writing.
 */
#include "trafficlog.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace kxsim {

TrafficLog::~TrafficLog()
{
    if (m_file != stderr)
        std::fclose(m_file);
}

bool TrafficLog::open(const QString& path, QString* error)
{
    if (path.isEmpty())
        return true;
    m_file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!m_file) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        // Back to stderr, so that later calls and the destructor still have a valid stream.
        m_file = stderr;
        return false;
    }
    return true;
}

void TrafficLog::tx(qint64 firstByteNs, const QByteArray& reply)
{
    // The line's own stamp is the time of logging, so the time of the first byte is added to the
    // text.
    line("TX", QLatin1Char('@') + stamp(firstByteNs) + QLatin1Char(' ') + hex(reply));
}

QString TrafficLog::stamp(qint64 ns)
{
    const qint64 ms = ns / 1000000;
    // 1234567 ms gives 0001234.567.
    return QStringLiteral("%1.%2").arg(ms / 1000, 7, 10, QLatin1Char('0')).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString TrafficLog::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

void TrafficLog::line(const char* kind, const QString& text)
{
    const QString wall = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
    const QByteArray out = QStringLiteral("%1 %2 %3 %4\n")
                               .arg(stamp(m_clock.nsecsElapsed()), wall, QLatin1String(kind), text)
                               .toLocal8Bit();
    std::fwrite(out.constData(), 1, size_t(out.size()), m_file);
    std::fflush(m_file);
}

} // namespace kxsim
