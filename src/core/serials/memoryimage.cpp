/*
 * Carries a module's serial-number memory between protocol bytes, a MemoryImage and a CSV backup,
 * and compares two images. ReadBackSerials turns a reply into texts, and StoredSerialBytes turns a
 * text back into bytes whose echo WriteStored checks. MemoryFileBytes and ParseMemoryFile share
 * the title, key and column helpers, so changing one of those also changes which files can be
 * read. VerifyMemory compares place by place, whereas CompareMemory follows each serial number to
 * where it went.
 */
#include "core/serials/memoryimage.h"

#include "core/serials/serialcheck.h"
#include "core/serials/serialnumberlistings.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace kx {

namespace {
constexpr int kMaxChannel = 10;
constexpr int kMaxPosition = 160;

QString Title() { return QStringLiteral("KX7300E 序列号备份"); }
QString AddressKey() { return QStringLiteral("设备地址"); }
QString TimeKey() { return QStringLiteral("时间"); }
QString Columns() { return QStringLiteral("通道,位置,序列号,检查"); }
QString TimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

QString Place(int channel, int position)
{
    return QStringLiteral("通道%1 %2#").arg(channel).arg(position);
}

Refusal BadLine(int line, const QString& why)
{
    return Refuse(QStringLiteral("这不是序列号备份文件：第 %1 行%2。").arg(line).arg(why));
}

struct Location {
    int channel = 0;
    int position = 0;
    // Orders by channel, then position; CompareMemory relies on it to return its changes in order
    // of place.
    bool operator<(const Location& o) const
    {
        return channel != o.channel ? channel < o.channel : position < o.position;
    }
};

QHash<QString, Location> WhereEach(const MemoryImage& image)
{
    QHash<QString, Location> where;
    for (auto it = image.channels.cbegin(); it != image.channels.cend(); ++it) {
        for (int k = 0; k < it.value().size(); ++k) {
            const QString& serial = it.value().at(k);
            // The first place wins: a serial number at positions 1 and 4 of a channel is known
            // only at position 1. Empty positions are left out, since they name no sensor to
            // follow.
            if (!serial.isEmpty() && !where.contains(serial))
                where.insert(serial, {it.key(), k + 1});
        }
    }
    return where;
}
} // namespace

int MemoryImage::positions() const
{
    int most = 0;
    for (const QStringList& serials : channels)
        most = std::max(most, int(serials.size()));
    return most;
}

QString MemoryImage::serialAt(int channel, int position) const
{
    // QMap::value and QList::value give an empty result for an absent channel or a position
    // outside the list, so a place that was not recorded reads the same as an empty one.
    return channels.value(channel).value(position - 1);
}

QString StoredSerialText(const QByteArray& eightBytes)
{
    if (eightBytes.size() != 8 || eightBytes == QByteArray(8, '\xFF') || eightBytes == QByteArray(8, '\0'))
        return QString();
    return SerialText(eightBytes, 0);
}

std::optional<SerialBytes> StoredSerialBytes(const QString& serial)
{
    SerialBytes bytes;
    if (serial.isEmpty()) {
        bytes.fill(0xFF);
        return bytes;
    }
    const QStringList groups = serial.split(QLatin1Char(' '));
    if (groups.size() != 8)
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        const uint value = groups.at(i).toUInt(&ok, 16);
        // The length is tested as well because toUInt alone would accept a single digit such as
        // "5".
        if (!ok || groups.at(i).size() != 2 || value > 0xFF)
            return std::nullopt;
        bytes[size_t(i)] = quint8(value);
    }
    return bytes;
}

bool WriteStored(const QByteArray& reply, const SerialBytes& serial)
{
    // Four leading bytes, eight of serial number and two of CRC make 14; a shorter reply counts as
    // not stored, and nothing past its end is indexed.
    if (reply.size() < 14 || quint8(reply.at(3)) != kTemperatureFamily)
        return false;
    for (int i = 0; i < 8; ++i)
        if (quint8(reply.at(4 + i)) != serial[size_t(i)])
            return false;
    return true;
}

QStringList ReadBackSerials(const QByteArray& reply, int positions)
{
    QStringList serials;
    for (int k = 0; k < positions; ++k) {
        const int first = 3 + 8 * k;
        // Position k starts after three leading bytes, and the last two bytes are the CRC, which
        // must not be taken for serial data. For 160 positions the last one starts at 3 + 8 * 159
        // = 1275 and ends at 1283, so the reply needs 1285 bytes. A shorter reply gives fewer
        // entries than asked for.
        if (first + 8 > reply.size() - 2)
            break;
        serials.append(StoredSerialText(reply.mid(first, 8)));
    }
    return serials;
}

QByteArray MemoryFileBytes(const MemoryImage& image)
{
    QStringList lines{Title(), AddressKey() + QLatin1Char(',') + QString::number(image.address),
                      TimeKey() + QLatin1Char(',') + image.taken.toString(TimeFormat()), Columns()};
    for (auto it = image.channels.cbegin(); it != image.channels.cend(); ++it) {
        // Each channel is checked by itself, so duplicates are marked only within a channel. The
        // loop below needs one check per position, in the same order.
        const QList<SerialCheck> checks = CheckSerials(it.value());
        for (int k = 0; k < it.value().size(); ++k) {
            const SerialCheck& check = checks.at(k);
            const QString words = check.sameAs.isEmpty()
                ? SerialStateText(check.state)
                : SerialStateText(check.state) + QLatin1Char(' ') + DuplicateText(check.sameAs);
            lines.append(QStringLiteral("%1,%2,%3,%4").arg(it.key()).arg(k + 1).arg(it.value().at(k), words));
        }
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

Result<MemoryImage> ParseMemoryFile(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    if (lines.size() < 4 || lines.at(0).trimmed() != Title())
        return BadLine(1, QStringLiteral("不是“%1”").arg(Title()));
    MemoryImage image;
    const QStringList address = lines.at(1).split(QLatin1Char(','));
    bool ok = false;
    image.address = address.value(1).trimmed().toInt(&ok);
    // A line without a comma has already left ok false, since value(1) is then an empty text, so
    // every malformed form ends in this one refusal.
    if (address.size() != 2 || address.at(0) != AddressKey() || !ok || image.address < 0 || image.address > 255)
        return BadLine(2, QStringLiteral("没有设备地址"));
    const QStringList time = lines.at(2).split(QLatin1Char(','));
    image.taken = QDateTime::fromString(time.value(1).trimmed(), TimeFormat());
    if (time.size() != 2 || time.at(0) != TimeKey() || !image.taken.isValid())
        return BadLine(3, QStringLiteral("没有时间"));
    if (lines.at(3).trimmed() != Columns())
        return BadLine(4, QStringLiteral("不是列名“%1”").arg(Columns()));
    static const QRegularExpression serialForm(QStringLiteral("^([0-9A-F]{2} ){7}[0-9A-F]{2}$"));
    for (int i = 4; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // The line end after the last row leaves an empty final piece when the text is split, so
        // blank lines must be passed over.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        bool channelOk = false;
        bool positionOk = false;
        const int channel = fields.value(0).toInt(&channelOk);
        const int position = fields.value(1).toInt(&positionOk);
        // The ranges are tested before the channel is used as a key, so a bad row adds no channel
        // to the image. The fourth field must be present, but its words are not read: the check
        // can be worked out again from the serial numbers.
        if (fields.size() != 4 || !channelOk || !positionOk || channel < 1 || channel > kMaxChannel
            || position < 1 || position > kMaxPosition)
            return BadLine(i + 1, QStringLiteral("不是“通道,位置,序列号,检查”"));
        // The comparisons of images go by exact text, so lower-case digits are raised here and do
        // not show up as differences.
        const QString serial = fields.at(2).trimmed().toUpper();
        if (!serial.isEmpty() && !serialForm.match(serial).hasMatch())
            return BadLine(i + 1, QStringLiteral("的序列号不是 8 组十六进制数"));
        QStringList& serials = image.channels[channel];
        // Positions must run from 1 without gaps or repeats, because the index in the list is the
        // position: after rows 1 and 2 of a channel only 3 is accepted. Each channel counts for
        // itself, so rows of different channels may alternate.
        if (position != serials.size() + 1)
            return BadLine(i + 1, QStringLiteral("的位置不接着上一行"));
        serials.append(serial);
    }
    return image;
}

QString MemoryFileName(int address, const QDateTime& taken)
{
    return QStringLiteral("模块%1_序列号_%2.csv").arg(address).arg(taken.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QList<MemoryDifference> VerifyMemory(const MemoryImage& expected, const MemoryImage& found)
{
    QList<MemoryDifference> differences;
    for (auto it = expected.channels.cbegin(); it != expected.channels.cend(); ++it) {
        for (int k = 0; k < it.value().size(); ++k) {
            const QString& want = it.value().at(k);
            // A channel or position that `found` lacks reads as empty, so each sensor expected
            // there is reported as Missing.
            const QString have = found.serialAt(it.key(), k + 1);
            if (want == have)
                continue;
            MemoryDifference d;
            // The two texts differ here, so they cannot both be empty: an empty `want` means that
            // `have` holds a sensor.
            d.kind = want.isEmpty()   ? MemoryDifference::Kind::Extra
                : have.isEmpty()      ? MemoryDifference::Kind::Missing
                                      : MemoryDifference::Kind::Different;
            d.channel = it.key();
            d.position = k + 1;
            d.expected = want;
            d.found = have;
            differences.append(d);
        }
    }
    return differences;
}

QString DifferenceText(const MemoryDifference& d)
{
    const QString place = Place(d.channel, d.position);
    switch (d.kind) {
    case MemoryDifference::Kind::Different:
        return QStringLiteral("%1：不同 应为 %2，实为 %3").arg(place, d.expected, d.found);
    case MemoryDifference::Kind::Missing:
        return QStringLiteral("%1：缺少 %2").arg(place, d.expected);
    case MemoryDifference::Kind::Extra:
        return QStringLiteral("%1：多出 %2").arg(place, d.found);
    }
    return QString();
}

QList<MemoryChange> CompareMemory(const MemoryImage& before, const MemoryImage& after)
{
    const QHash<QString, Location> was = WhereEach(before);
    const QHash<QString, Location> is = WhereEach(after);
    // Several changes can share a place: when sensor A moves from 3# to 5# and a new sensor B
    // takes 3#, both the move of A and the arrival of B are told at 3#.
    QMultiMap<Location, MemoryChange> changes; // by the place a change is told at
    for (auto it = was.cbegin(); it != was.cend(); ++it) {
        const auto now = is.constFind(it.key());
        if (now == is.cend()) {
            MemoryChange c;
            c.kind = MemoryChange::Kind::Removed;
            c.channel = it->channel;
            c.position = it->position;
            c.before = it.key();
            changes.insert(*it, c);
        } else if (now->channel != it->channel || now->position != it->position) {
            MemoryChange c;
            c.kind = MemoryChange::Kind::Moved;
            c.channel = it->channel;
            c.position = it->position;
            c.toChannel = now->channel;
            c.toPosition = now->position;
            c.before = c.after = it.key();
            changes.insert(*it, c);
        }
    }
    // The first pass must be complete by now, since a new serial number looks for a Removed entry
    // at its own place and turns it into Replaced. If A at 3# is gone and B is new there, one
    // Replaced entry results instead of a Removed and an Added.
    for (auto it = is.cbegin(); it != is.cend(); ++it) {
        if (was.contains(it.key()))
            continue;
        auto at = changes.find(*it);
        // Steps past a Moved entry at this place, because that sensor still exists and was not
        // replaced. Location defines only operator<, hence the comparison by members.
        while (at != changes.end() && at.key().channel == it->channel && at.key().position == it->position
               && at->kind != MemoryChange::Kind::Removed)
            ++at;
        if (at != changes.end() && at.key().channel == it->channel && at.key().position == it->position) {
            // Another sensor where the old one was: a replacement.
            at->kind = MemoryChange::Kind::Replaced;
            at->after = it.key();
            continue;
        }
        MemoryChange c;
        c.kind = MemoryChange::Kind::Added;
        c.channel = it->channel;
        c.position = it->position;
        c.after = it.key();
        changes.insert(*it, c);
    }
    // The hashes are walked in no fixed order; the map's key order is what sorts the result by
    // channel and position.
    return changes.values();
}

QString ChangeText(const MemoryChange& c)
{
    const QString place = Place(c.channel, c.position);
    switch (c.kind) {
    case MemoryChange::Kind::Replaced:
        return QStringLiteral("%1：原 %2 → 现 %3").arg(place, c.before, c.after);
    case MemoryChange::Kind::Moved:
        return QStringLiteral("%1 → %2：%3").arg(place, Place(c.toChannel, c.toPosition), c.before);
    case MemoryChange::Kind::Added:
        return QStringLiteral("%1：新增 %2").arg(place, c.after);
    case MemoryChange::Kind::Removed:
        return QStringLiteral("%1：移除 %2").arg(place, c.before);
    }
    return QString();
}

} // namespace kx
