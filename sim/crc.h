#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace kxsim {

// MODBUS CRC-16: initial value 0xFFFF, reflected polynomial 0xA001, no final
// inversion. On the wire the low byte goes first.
quint16 crc16(const quint8* data, int size);
quint16 crc16(const QByteArray& bytes);

// Appends the CRC-16 of `frame`, low byte first.
QByteArray withCrc(QByteArray frame);

// True when the last two bytes of `frame` are the CRC-16 of the bytes before them.
bool hasValidCrc(const QByteArray& frame);

// One-wire (Dallas/Maxim) CRC-8: polynomial x^8 + x^5 + x^4 + 1, reflected
// 0x8C, initial value 0. A sensor serial carries it over bytes 0..6 in byte 7.
quint8 onewireCrc8(const quint8* data, int size);

} // namespace kxsim
