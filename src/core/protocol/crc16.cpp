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

QString FormatHex(quint8 b)
{
    static const char digits[] = "0123456789ABCDEF";
    const QChar text[2] = {QLatin1Char(digits[b >> 4]), QLatin1Char(digits[b & 0x0F])};
    return QString(text, 2);
}

QString RequestLine(const QByteArray& bytes)
{
    QString line;
    line.reserve(bytes.size() * 3);
    for (char b : bytes)
        line += FormatHex(static_cast<quint8>(b)) + QLatin1Char(' ');
    return line;
}

QString ReplyLine(const QByteArray& bytes)
{
    QString line;
    line.reserve(bytes.size() * 3);
    for (char b : bytes)
        line += QLatin1Char(' ') + FormatHex(static_cast<quint8>(b));
    return line;
}

} // namespace kx
