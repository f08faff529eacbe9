/*
 * Turns the operator's texts into a MemorySpan, then cuts images to that span and describes what
 * they hold. MemoryWithin and ChannelsMissing both go by the span's channels, one keeping what the
 * image has and the other naming what it lacks. ImportedMemory gives an imported list the same
 * form as a module's memory, so the other functions can work on it too.
 */
#include "core/serials/memoryplan.h"

#include "core/serials/serialcheck.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace kx {

namespace {
constexpr int kLastAddress = 249;
constexpr int kChannels = 10;
constexpr int kMostPositions = 160;

std::optional<int> Whole(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // toInt gives 0 on failure, so ok decides whether the text was a number at all.
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<QList<int>> Channels(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,，、;；\\s]+"));
    static const QRegularExpression dash(QStringLiteral("\\s*[-~～－]\\s*"));
    static const QRegularExpression range(QStringLiteral("^(\\d+)-(\\d+)$"));
    QList<int> channels;
    // "2 ~ 4" is one range: the blanks around a dash are no separators.
    const QStringList parts = QString(text).replace(dash, QStringLiteral("-")).split(separators, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QRegularExpressionMatch m = range.match(part);
        const std::optional<int> first = Whole(m.hasMatch() ? m.captured(1) : part, 1, kChannels);
        const std::optional<int> last = m.hasMatch() ? Whole(m.captured(2), 1, kChannels) : first;
        // A part that is neither a number nor a full range, such as "3-", fails in Whole, and a
        // backward range such as "4-2" fails here. Both ends are known to lie within 1 to 10
        // before the loop runs.
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int c = *first; c <= *last; ++c)
            channels.append(c);
    }
    // std::unique drops only neighbouring equals, so the sort must come first: 1, 3, 4, 5, 4 ends
    // as 1, 3, 4, 5.
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    if (channels.isEmpty())
        return std::nullopt;
    return channels;
}
} // namespace

Result<MemorySpan> ParseMemorySpan(const QString& address, const QString& channels, const QString& positions)
{
    MemorySpan span;
    QStringList reasons;
    // All three fields are examined before refusing, so the operator sees every reason at once.
    if (const std::optional<int> a = Whole(address, 1, kLastAddress))
        span.address = *a;
    else
        reasons << QStringLiteral("设备地址应为 1 到 %1 的整数。").arg(kLastAddress);
    if (const std::optional<QList<int>> c = Channels(channels))
        span.channels = *c;
    else
        reasons << QStringLiteral("通道应为 1 到 10 的编号，如“1-10”或“1,3,5”。");
    if (const std::optional<int> p = Whole(positions, 1, kMostPositions))
        span.positions = *p;
    else
        reasons << QStringLiteral("每通道位置数应为 1 到 %1 的整数。").arg(kMostPositions);
    if (!reasons.isEmpty())
        return Refuse(reasons);
    return span;
}

QString ChannelListText(const QList<int>& channels)
{
    QStringList parts;
    // Here i is the start of a run and j its end, and i then jumps past the run: 1, 2, 3, 5 gives
    // "1-3,5". Runs are found only in an ascending list, as ParseMemorySpan produces.
    for (int i = 0; i < channels.size();) {
        int j = i;
        while (j + 1 < channels.size() && channels.at(j + 1) == channels.at(j) + 1)
            ++j;
        parts << (j > i ? QStringLiteral("%1-%2").arg(channels.at(i)).arg(channels.at(j))
                        : QString::number(channels.at(i)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

QString ChannelNames(const QList<int>& channels)
{
    QStringList numbers;
    for (int c : channels)
        numbers << QString::number(c);
    return QStringLiteral("通道") + numbers.join(QStringLiteral("、"));
}

MemoryImage MemoryWithin(const MemoryImage& image, const MemorySpan& span)
{
    MemoryImage within;
    within.address = image.address;
    within.taken = image.taken;
    for (int channel : span.channels) {
        const auto it = image.channels.constFind(channel);
        // An absent channel is left out, not added as an empty list, so ChannelsMissing gives the
        // same answer for the cut image. A channel with fewer positions than the span keeps those
        // it has.
        if (it != image.channels.cend())
            within.channels.insert(channel, it->mid(0, span.positions));
    }
    return within;
}

QList<int> ChannelsMissing(const MemoryImage& image, const MemorySpan& span)
{
    QList<int> missing;
    for (int channel : span.channels)
        if (!image.channels.contains(channel))
            missing.append(channel);
    return missing;
}

// The positions of a read-back whose serial number fails the CRC-8 or
// stands at another position too.
QStringList MemoryCheckLines(const MemoryImage& image)
{
    QStringList lines;
    for (auto it = image.channels.cbegin(); it != image.channels.cend(); ++it) {
        const QList<SerialCheck> checks = CheckSerials(it.value());
        for (int k = 0; k < checks.size(); ++k) {
            const SerialCheck& check = checks.at(k);
            // A serial number with a good CRC is still listed when it stands at another position
            // too.
            if (check.state == SerialState::Good && check.sameAs.isEmpty())
                continue;
            if (check.state == SerialState::Empty)
                continue;
            QString words = SerialStateText(check.state);
            if (!check.sameAs.isEmpty())
                words += QLatin1Char(' ') + DuplicateText(check.sameAs);
            lines << QStringLiteral("%1：%2 %3")
                         .arg(QStringLiteral("通道%1 %2#").arg(it.key()).arg(k + 1), it.value().at(k), words);
        }
    }
    return lines;
}

QString MemorySensorCounts(const MemoryImage& image)
{
    QStringList parts;
    for (auto it = image.channels.cbegin(); it != image.channels.cend(); ++it) {
        const int sensors = int(std::count_if(it->cbegin(), it->cend(), [](const QString& s) { return !s.isEmpty(); }));
        parts << QStringLiteral("通道%1 %2 个").arg(it.key()).arg(sensors);
    }
    return QStringLiteral("传感器：") + parts.join(QStringLiteral("，"));
}
MemoryImage ImportedMemory(const ImportedList& list, int address, int channel, int positions)
{
    MemoryImage image;
    image.address = address;
    image.taken = QDateTime::currentDateTime();
    QStringList serials;
    // The stated count can exceed what the list can hold: a count of 200 with 160 positions stops
    // at 128.
    const int last = std::min({list.ImportedCount, positions, kImportedSerialsMax});
    for (int k = 1; k <= last; ++k) {
        const std::optional<std::array<QString, 8>> groups = EntryGroups(list.entry(k));
        // Entry k becomes position k, so the first unusable entry ends the list; skipping it would
        // move every later sensor up one position.
        if (!groups)
            break;
        QByteArray bytes;
        for (const QString& group : *groups) {
            bool ok = false;
            const uint value = group.toUInt(&ok, 16);
            // This break leaves only the inner loop; the bytes are then fewer than eight, and the
            // size test below ends the outer one.
            if (!ok || value > 0xFF)
                break;
            bytes.append(char(value));
        }
        if (bytes.size() != 8)
            break;
        // Going through bytes gives the texts the same form as those of a read-back, which
        // VerifyMemory needs, and makes an entry of all FF or all 00 an empty position.
        serials << StoredSerialText(bytes);
    }
    // When not even the first entry can be used, the image has no channel at all, so
    // ChannelsMissing reports it.
    if (!serials.isEmpty())
        image.channels.insert(channel, serials);
    return image;
}

} // namespace kx
