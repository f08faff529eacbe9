#pragma once

#include "sensors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QVector>

#include <array>

namespace kxsim {

constexpr int kChannelCount = 10;
constexpr int kMemorySize = 160; // positions 1..160 per channel
constexpr int kWildcardAddress = 250; // every module answers it

// Function codes and sub-functions the module understands.
constexpr quint8 kFnReadTemperatures = 0x03;
constexpr quint8 kFnSearch = 0x06;
constexpr quint8 kFnSerialMemory = 0x22;
constexpr quint8 kFnReadAddress = 0x25;
constexpr quint8 kSubReadIn = 0x01;
constexpr quint8 kSubReadBack = 0x02;
constexpr quint8 kSubWrite = 0x0C;
constexpr quint8 kSearchCommand = 0x0C;

// MODBUS exception codes.
constexpr quint8 kIllegalFunction = 0x01;
constexpr quint8 kIllegalDataAddress = 0x02;
constexpr quint8 kIllegalDataValue = 0x03;
constexpr quint8 kSlaveDeviceFailure = 0x04;

// A sensor picked by channel (1..10) and sensor number (1..n, which is also
// the position it has in a commissioned memory).
using SensorRef = QPair<int, int>;

struct ModuleSetup {
    int address = 1;
    std::array<int, kChannelCount> sensors{40, 40, 40, 40, 40, 40, 40, 40, 40, 40};
    QList<SensorRef> notWired; // taken off the bus
    QList<SensorRef> notRecognised; // on the bus, unreadable
};

struct LineSetup {
    QList<ModuleSetup> modules;
    quint64 seed = 1;
    bool fixed = false; // temperatures by fixedTemperature(), no drift
    bool blankMemory = false; // serial-number memories start empty
};

// One module: ten channels, each with its sensors and its serial-number memory.
class Module {
public:
    Module(const ModuleSetup& setup, const LineSetup& line, SensorFactory& factory);

    int address() const { return m_address; }
    const QVector<Sensor>& sensors(int channel) const; // channel 1..10
    Serial stored(int channel, int position) const; // empty outside 1..160

    // The reply (with CRC) to a request frame with a valid CRC that this
    // module is to answer. Byte 0 of the reply repeats the request's address.
    QByteArray answer(const QByteArray& request, qint64 nowMs);

private:
    struct Channel {
        QVector<Sensor> sensors;
        QHash<quint64, int> bySerial; // serial key -> index into sensors
        std::array<Serial, kMemorySize> memory;
        int sensorsOnBus() const;
    };

    QByteArray readTemperatures(const QByteArray& request, qint64 nowMs) const;
    quint16 temperatureRegister(int channel, int position, qint64 nowMs) const;
    QByteArray search(const QByteArray& request);
    QByteArray readBack(const QByteArray& request) const;
    QByteArray readIn(const QByteArray& request);
    QByteArray write(const QByteArray& request);
    QByteArray readAddress(const QByteArray& request) const;

    int m_address;
    bool m_fixed;
    std::array<Channel, kChannelCount> m_channels;
};

// A MODBUS exception reply: address, function code | 0x80, code, CRC.
QByteArray exceptionReply(const QByteArray& request, quint8 code);

// All modules on one line.
class Line {
public:
    explicit Line(const LineSetup& setup);

    QVector<Module>& modules() { return m_modules; }
    const QVector<Module>& modules() const { return m_modules; }

    // The module that answers requests sent to `address`: the one with that
    // address, or the first one for the wildcard; null when none does.
    Module* moduleFor(int address);

    // The reply to one request frame (CRC checked here); empty: no answer.
    QByteArray handle(const QByteArray& frame, qint64 nowMs);

private:
    QVector<Module> m_modules;
};

} // namespace kxsim
