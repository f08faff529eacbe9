/*
 * Judges a channel's listed serial numbers in two passes. The first turns each text into bytes,
 * settles its state and files good and bad-CRC entries under their bytes; the second gives each
 * entry of a shared number the positions of the others. The CRC works from a table built at
 * compile time, and the two text functions word the results.
 */
#include "core/serials/serialcheck.h"

#include <QHash>

#include <array>

namespace kx {

namespace {

constexpr quint8 kPolynomial = 0x8C; // x^8 + x^5 + x^4 + 1, reflected

constexpr std::array<quint8, 256> MakeTable()
{
    std::array<quint8, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint8 crc = quint8(i);
        // Bits leave at the low end because the polynomial is reflected. After eight shifts the
        // entry is the CRC of the single byte i.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint8((crc >> 1) ^ kPolynomial) : quint8(crc >> 1);
        table[size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<quint8, 256> kTable = MakeTable();

// The eight bytes of a serial-number text "28 FF 4C 1A 00 16 02 9B"; empty
// when the text is not eight two-digit hexadecimal groups.
QByteArray SerialBytes(const QString& text)
{
    // Skipping empty parts lets several spaces between two groups count as one.
    const QStringList groups = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (groups.size() != 8)
        return {};
    QByteArray bytes;
    for (const QString& group : groups) {
        bool ok = false;
        const uint value = group.toUInt(&ok, 16);
        // The length is tested as well because toUInt in base 16 also takes "F" and "0x1F".
        if (!ok || group.size() != 2)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

SerialState StateOf(const QString& text, const QByteArray& bytes)
{
    // This test must come before the CRC: seven zero bytes have CRC 0, so an all-zero number would
    // otherwise count as good.
    if (text.trimmed().isEmpty() || bytes == QByteArray(8, '\xFF') || bytes == QByteArray(8, '\0'))
        return SerialState::Empty;
    if (bytes.isEmpty())
        return SerialState::Unreadable;
    return OneWireCrc8(bytes.left(7)) == quint8(bytes.at(7)) ? SerialState::Good : SerialState::BadCrc;
}

} // namespace

quint8 OneWireCrc8(const QByteArray& bytes)
{
    quint8 crc = 0;
    // One lookup replaces eight bit steps, since the table holds the result for each value of CRC
    // xor byte.
    for (char byte : bytes)
        crc = kTable[size_t(quint8(crc ^ quint8(byte)))];
    return crc;
}

QList<SerialCheck> CheckSerials(const QStringList& serials)
{
    QList<SerialCheck> checks;
    QHash<QByteArray, QList<int>> positions; // the positions of each serial number
    for (int k = 0; k < serials.size(); ++k) {
        const QByteArray bytes = SerialBytes(serials.at(k));
        SerialCheck check;
        check.state = StateOf(serials.at(k), bytes);
        // The key is the bytes, not the text, so entries that differ only in letter case or
        // spacing still match.
        if (check.state == SerialState::Good || check.state == SerialState::BadCrc)
            positions[bytes].append(k + 1);
        checks.append(check);
    }
    for (const QList<int>& same : std::as_const(positions)) {
        if (same.size() < 2)
            continue;
        // For a number at positions 2, 5 and 9, position 5 receives 2 and 9. The lists rise
        // because positions were filed in order, and the order of the hash does not matter as each
        // group touches only its own entries.
        for (int position : same) {
            QList<int>& others = checks[position - 1].sameAs;
            for (int other : same)
                if (other != position)
                    others.append(other);
        }
    }
    return checks;
}

QString SerialStateText(SerialState state)
{
    switch (state) {
    case SerialState::Good: return QStringLiteral("正确");
    case SerialState::BadCrc: return QStringLiteral("CRC错误");
    case SerialState::Empty: return QStringLiteral("空");
    case SerialState::Unreadable: return QStringLiteral("格式错误");
    }
    return {};
}

QString DuplicateText(const QList<int>& sameAs)
{
    if (sameAs.isEmpty())
        return {};
    QStringList positions;
    for (int position : sameAs)
        positions << QStringLiteral("%1#").arg(position);
    return QStringLiteral("与%1重复").arg(positions.join(QStringLiteral("、")));
}

} // namespace kx
