#pragma once
#include <QByteArray>
#include <QString>

namespace kx {

// Result of the MODBUS CRC-16; the low byte goes on the line first.
struct Crc {
    quint8 CrcLow = 0;
    quint8 CrcHigh = 0;
};

// MODBUS CRC-16 (initial 0xFFFF, reflected polynomial 0xA001, no final
// inversion) over frame[0..last], both ends included.
Crc Crc16(const QByteArray& frame, int last);

// Computes the CRC over frame[0..last] and stores it low byte first at
// last + 1 and last + 2, growing the frame when it is shorter.
void StoreCrc(QByteArray& frame, int last);

// Appends the CRC of the whole frame, low byte first.
QByteArray WithCrc(QByteArray frame);

// A byte as exactly two upper-case hexadecimal digits.
QString FormatHex(quint8 b);

// Request line: every byte followed by one blank ("FA 25 ... FE ").
QString RequestLine(const QByteArray& bytes);

// Reply line: every byte preceded by one blank (" FA 25 ... FE").
QString ReplyLine(const QByteArray& bytes);

} // namespace kx
