/*
 * Walks once through a file's text and hands out one item per call of next(). Each call skips
 * blanks and empty lines, takes a quoted or plain value, then moves past the separator, so the
 * next call starts at a fresh item. ReadSerialCount takes the next item as the count, so it must
 * be called before any other item is read.
 */
#include "core/serials/serialfilereader.h"

#include <QRegularExpression>
#include <limits>

namespace kx {

namespace {
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
} // namespace

SerialItemReader::SerialItemReader(QString content)
    : m_text(std::move(content))
{
}

bool SerialItemReader::atLineEnd() const
{
    return m_pos < m_text.size() && IsLineEnd(m_text.at(m_pos));
}

void SerialItemReader::skipLineEnd()
{
    // CR LF is passed as one line end; taken singly, the LF would look like another, empty line.
    if (m_text.at(m_pos) == QLatin1Char('\r') && m_pos + 1 < m_text.size()
        && m_text.at(m_pos + 1) == QLatin1Char('\n'))
        ++m_pos;
    ++m_pos;
    m_lineStart = true;
}

void SerialItemReader::skipToNextItem()
{
    while (m_pos < m_text.size()) {
        if (atLineEnd()) {
            skipLineEnd();
            return;
        }
        if (m_text.at(m_pos++) == QLatin1Char(','))
            return;
    }
}

std::optional<QString> SerialItemReader::next()
{
    for (;;) {
        while (m_pos < m_text.size() && IsBlank(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos >= m_text.size())
            return std::nullopt;
        // Only a line with no item begun is skipped. In "A,", line end, "B" the flag is false
        // after the comma, so an empty item comes between A and B.
        if (!(m_lineStart && atLineEnd()))
            break;
        skipLineEnd(); // an empty line between entries
    }
    m_lineStart = false;

    if (m_text.at(m_pos) == QLatin1Char('"')) {
        // The search has no escape for a quote inside the value and runs across line ends.
        const int close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
        if (close < 0) {
            const QString value = m_text.mid(m_pos + 1);
            m_pos = m_text.size();
            return value;
        }
        const QString value = m_text.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        skipToNextItem();
        return value;
    }

    int end = m_pos;
    while (end < m_text.size() && m_text.at(end) != QLatin1Char(',') && !IsLineEnd(m_text.at(end)))
        ++end;
    int last = end;
    // Blanks before the separator are dropped, those inside the value stay: "28 FF  ," gives "28
    // FF".
    while (last > m_pos && IsBlank(m_text.at(last - 1)))
        --last;
    const QString value = m_text.mid(m_pos, last - m_pos);
    m_pos = end;
    skipToNextItem();
    return value;
}

Result<int> ReadSerialCount(SerialItemReader& reader)
{
    const std::optional<QString> item = reader.next();
    if (!item || item->trimmed().isEmpty())
        return Refuse(QStringLiteral("缺少第一项：序列号个数"));
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString text = item->trimmed();
    // The pattern tells text that is no whole number, such as "1.5", from a number out of range,
    // which gets its own message below.
    if (!whole.match(text).hasMatch())
        return Refuse(QStringLiteral("第一项“%1”不是序列号个数（应为整数）").arg(text));
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok);
    // Digits too many for 64 bits clear ok and so get the same range refusal.
    if (!ok || count < std::numeric_limits<qint16>::min() || count > std::numeric_limits<qint16>::max())
        return Refuse(QStringLiteral("序列号个数%1超出-32768到32767的范围").arg(text));
    return static_cast<int>(count);
}

} // namespace kx
