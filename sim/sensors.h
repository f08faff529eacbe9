#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>

namespace kxsim {

// A one-wire serial number as it goes over the line: family code first,
// the one-wire CRC-8 of bytes 0..6 last.
using Serial = std::array<quint8, 8>;

constexpr quint8 kFamilyTemperature = 0x28;

// What an empty position of the serial-number memory holds.
constexpr Serial kEmptySerial = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// "28 FF 4C 1A 00 16 02 9B"
QString serialText(const Serial& serial);
quint64 serialKey(const Serial& serial);

// Register values with a meaning of their own.
constexpr quint16 kRegisterNoSensor = 0xFFFF;
constexpr quint16 kRegisterNotWired = 0xBAD2;
constexpr quint16 kRegisterNotRecognised = 0xB492;

// Temperature in hundredths of a degree as the module puts it in a register:
// 0..40000 as is, a negative value as 65536 + t.
quint16 temperatureRegister(int hundredths);

// The temperature, in hundredths of a degree, that --fixed gives the sensor
// read at `position` of `channel` of the module at `address`:
//     (channel - 2) * 1000 + position * 10 + address % 10
// so address 1, channel 4, position 7 reads 20.71; channel 1 reads slightly
// below zero for positions up to 98.
int fixedTemperature(int address, int channel, int position);

// One sensor wired to a channel.
struct Sensor {
    Serial serial{};
    bool onBus = true; // false: taken off the bus; its position reads "not wired"
    bool recognised = true; // false: on the bus but unreadable; reads "not recognised"
    // Slow drift around a base value: base + swing * sin(2 pi (t + phase) / period).
    int baseTemperature = 2000;
    int swing = 50;
    int periodMs = 120000;
    int phaseMs = 0;

    int temperatureAt(qint64 nowMs) const;
};

// Hands out sensors with distinct, deterministic serial numbers: the same
// seed and the same sequence of calls give the same sensors.
class SensorFactory {
public:
    explicit SensorFactory(quint64 seed) : m_seed(seed) { }
    Sensor make(int address, int channel, int number);

private:
    quint64 m_seed;
    QSet<quint64> m_used;
};

} // namespace kxsim
