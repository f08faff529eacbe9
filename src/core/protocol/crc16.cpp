#include "core/protocol/crc16.h"

namespace kx {

Crc Crc16(const QByteArray& frame, int last)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i <= last && i < frame.size(); ++i) {
        crc ^= static_cast<quint8>(frame.at(i));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return Crc{static_cast<quint8>(crc & 0xFF), static_cast<quint8>(crc >> 8)};
}

void StoreCrc(QByteArray& frame, int last)
{
    const Crc crc = Crc16(frame, last);
    if (frame.size() < last + 3)
        frame.resize(last + 3);
    frame[last + 1] = static_cast<char>(crc.CrcLow);
    frame[last + 2] = static_cast<char>(crc.CrcHigh);
}

QByteArray WithCrc(QByteArray frame)
{
    StoreCrc(frame, frame.size() - 1);
    return frame;
}

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

// Each byte as two hex digits with a space before it (`spaceFirst`) or after
// it, written straight into the line: a pass shows a reply of up to 325
// bytes per channel.
QString HexLine(const QByteArray& bytes, bool spaceFirst)
{
    QString line(bytes.size() * 3, QLatin1Char(' '));
    QChar* out = line.data() + (spaceFirst ? 1 : 0);
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        out[0] = QLatin1Char(kHexDigits[b >> 4]);
        out[1] = QLatin1Char(kHexDigits[b & 0x0F]);
        out += 3;
    }
    return line;
}
} // namespace

QString FormatHex(quint8 b)
{
    const QChar text[2] = {QLatin1Char(kHexDigits[b >> 4]), QLatin1Char(kHexDigits[b & 0x0F])};
    return QString(text, 2);
}

QString RequestLine(const QByteArray& bytes)
{
    return HexLine(bytes, false);
}

QString ReplyLine(const QByteArray& bytes)
{
    return HexLine(bytes, true);
}

} // namespace kx
