#pragma once
#include <QByteArray>
#include <array>

// Request frames the tool sends, each complete with its CRC.
namespace kx {

// The function codes the module answers, and the commands inside them.
namespace code {
constexpr quint8 kReadRegisters = 0x03; // the designed function code of a temperature read
constexpr quint8 kWriteRegister = 0x06; // the search: register 0x0C <first channel>, value 0x01 <count>
constexpr quint8 kSearchCommand = 0x0C; // high byte of the search's register
constexpr quint8 kSerialMemory = 0x22;  // the serial-number memory; byte 2 is the sub-function:
constexpr quint8 kReadWiredSensor = 0x01; //  read in the one sensor wired to a channel
constexpr quint8 kReadStored = 0x02;      //  read back the stored serial numbers
constexpr quint8 kWriteStored = 0x0C;     //  write one serial number to a position
constexpr quint8 kReadAddress = 0x25;   // the device address, asked through the wildcard address
} // namespace code

// The six bytes of a request and its CRC: the frame of every request but
// the serial-number write.
QByteArray SixByteFrame(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5);

using SerialBytes = std::array<quint8, 8>;

// The family code of the one-wire temperature sensors: the first byte of
// their serial numbers.
constexpr quint8 kTemperatureFamily = 0x28;

// A temperature read: which module, which function code, which channel,
// the first register and how many.
struct TemperatureRequest {
    quint8 address = 0;
    quint8 function = 0;
    quint8 channel = 0;
    quint8 start = 0;
    quint8 count = 0;
};

// Read registers: address, function code, channel, start address, 0, count.
QByteArray TemperatureReadFrame(const TemperatureRequest& request);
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
// The bus scan's probe: the temperature of sensor 1 of channel 1 (function
// code 3, start address 1, one register).
QByteArray ProbeFrame(quint8 address);

// The length of each reply: address, function code, one byte the requests
// use as they like, the data, CRC.
// A read of `count` registers: a byte count, then two bytes per register.
constexpr int RegisterReplyLength(int count) { return 2 * count + 5; }
// A search of n channels: one count byte per channel.
constexpr int SearchReplyLength(int channels) { return channels + 5; }
// A read-back of `count` positions: eight bytes per serial number.
constexpr int ReadBackReplyLength(int count) { return 8 * count + 5; }
// A manual read-in: the eight bytes of the serial number read.
constexpr int kManualReadReplyLength = 13;
// A write: a status byte and the eight bytes written; the receive event
// comes with 13 of them in.
constexpr int kWriteReplyLength = 14;
constexpr int kWriteThreshold = 13;
// The address read: one register; the receive event comes with 6 bytes in.
constexpr int kAddressReplyLength = 7;
constexpr int kAddressThreshold = 6;

} // namespace kx
