#pragma once
#include <QByteArray>
#include <array>

// Request frames the tool sends, each complete with its CRC.
namespace kx {

using SerialBytes = std::array<quint8, 8>;

// Read registers: address, function code, channel, start address, 0, count.
QByteArray TemperatureReadFrame(quint8 address, quint8 function, quint8 channel,
                                quint8 start, quint8 count);
// Sensor search: address, 0x06, 0x0C, first channel, 0x01, channel count.
QByteArray SearchFrame(quint8 address, quint8 firstChannel, quint8 channelCount);
// Read back stored serial numbers: address, 0x22, 0x02, channel, 0x00, count.
QByteArray ReadBackFrame(quint8 address, quint8 channel, quint8 count);
// Manual read-in of the one wired sensor: address, 0x22, 0x01, channel, position, 0x04.
QByteArray ManualReadFrame(quint8 address, quint8 channel, quint8 position);
// Write one serial number: address, 0x22, 0x0C, channel, position, 8 serial bytes.
QByteArray WriteSerialFrame(quint8 address, quint8 channel, quint8 position,
                            const SerialBytes& serial);
// Read the device address through the wildcard address 250.
QByteArray ReadAddressFrame();

// Reply length of a read of `count` registers: address, function, byte count,
// two bytes per register, CRC.
constexpr int RegisterReplyLength(int count) { return 2 * count + 5; }

} // namespace kx
