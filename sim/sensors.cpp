/*
 * Makes simulated temperature sensors and converts their serial numbers and readings.
 * SensorFactory::make() derives everything about a sensor from the seed and its place, and
 * Sensor::temperatureAt() then computes a reading from those values and the time alone.
 */
#include "sensors.h"

#include "crc.h"
#include "random.h"

#include <cmath>

namespace kxsim {

QString serialText(const Serial& serial)
{
    QString text;
    for (quint8 byte : serial) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

quint64 serialKey(const Serial& serial)
{
    quint64 key = 0;
    for (quint8 byte : serial)
        key = (key << 8) | byte;
    return key;
}

quint16 temperatureRegister(int hundredths)
{
    // -50 becomes 65486, the two's complement of the value in 16 bits.
    return hundredths >= 0 ? quint16(hundredths) : quint16(65536 + hundredths);
}

int fixedTemperature(int address, int channel, int position)
{
    return (channel - 2) * 1000 + position * 10 + address % 10;
}

int Sensor::temperatureAt(qint64 nowMs) const
{
    // The remainder keeps the angle within one turn. With the default values, 30000 ms is a
    // quarter period and gives 2000 + 50.
    const double angle = 2.0 * M_PI * double((nowMs + phaseMs) % periodMs) / double(periodMs);
    return baseTemperature + int(std::lround(swing * std::sin(angle)));
}

Sensor SensorFactory::make(int address, int channel, int number)
{
    quint64 state
        = m_seed * 0x100000001B3ULL + quint64(address) * 1000003ULL + quint64(channel) * 4099ULL + quint64(number);
    Sensor sensor;
    Serial& s = sensor.serial;
    // A serial already handed out is drawn again from the advanced state, so the result also
    // depends on the earlier calls.
    do {
        const quint64 r = nextRandom(state);
        s[0] = kFamilyTemperature;
        for (int i = 1; i <= 4; ++i)
            s[i] = quint8(r >> (8 * (i - 1)));
        s[5] = 0x00; // real sensors of this family carry zeros here
        s[6] = 0x00;
        s[7] = onewireCrc8(s.data(), 7);
    } while ((s[1] == 0 && s[2] == 0) || m_used.contains(serialKey(s)));
    m_used.insert(serialKey(s));

    // Each value uses other bits of one draw: the base is -319 to -20 or 1500 to 2999, the swing
    // 20 to 99.
    const quint64 r = nextRandom(state);
    // Most sensors sit between 15 and 30 degrees; about one in twelve in a
    // cold spot slightly below zero.
    sensor.baseTemperature = (r % 12 == 0) ? -int((r >> 8) % 300) - 20 : 1500 + int((r >> 8) % 1500);
    sensor.swing = 20 + int((r >> 20) % 80);
    sensor.periodMs = 60000 + int((r >> 28) % 120000);
    sensor.phaseMs = int((r >> 40) % quint64(sensor.periodMs));
    return sensor;
}

} // namespace kxsim
