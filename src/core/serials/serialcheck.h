#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Checks of sensor serial numbers as a module lists them: the one-wire
// CRC-8 that every sensor carries in its last byte, and the same serial
// number at two positions of one channel.
namespace kx {

// The one-wire CRC-8 (polynomial x^8 + x^5 + x^4 + 1, reflected: 0x8C,
// starting at 0) over the bytes. Over bytes 0 to 6 of a serial number it
// gives byte 7; over all eight bytes of a good one it gives 0.
quint8 OneWireCrc8(const QByteArray& bytes);

// What a listed serial number is.
enum class SerialState {
    Good,       // eight bytes whose CRC-8 holds
    BadCrc,     // eight bytes whose byte 7 is not the CRC-8 of bytes 0 to 6
    Empty,      // no text, or a position without a sensor: all 0xFF or all 0x00
    Unreadable, // not eight two-digit hexadecimal groups
};

struct SerialCheck {
    SerialState state = SerialState::Empty;
    // The other positions (from 1) that hold the same serial number; never
    // for an empty or unreadable entry.
    QList<int> sameAs;
};

// The check of each entry, entry k for position k + 1.
QList<SerialCheck> CheckSerials(const QStringList& serials);

// The words of a check for the report: "正确", "CRC错误", "空", "格式错误".
QString SerialStateText(SerialState state);
// "与5#、9#重复", or empty when the serial number is nowhere else.
QString DuplicateText(const QList<int>& sameAs);

} // namespace kx
