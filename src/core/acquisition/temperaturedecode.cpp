/*
 * Cuts a reply into 16-bit registers and turns a register into hundredths of a degree, a state or
 * a text. TemperatureText writes a register without a reading as 0.00, while ReadingText says so
 * in words; both leave ordinary values to RegisterHundredths and HundredthsText.
 */
#include "core/acquisition/temperaturedecode.h"

#include <cstdlib>

namespace kx {

namespace {
constexpr int kFirstRegister = 3;      // after address, function code, byte count
constexpr int kLargestPositive = 40000; // 400.00 degrees; above it the value is negative
} // namespace

// Tests for no reading only. The other two marks come out as numbers, 0xBAD2 as -17710, so callers
// must sort them out first, as with RegisterState.
int RegisterHundredths(quint16 raw)
{
    if (raw == kRegisterNoReading)
        return 0;
    if (raw <= kLargestPositive)
        return raw;
    // Two's complement: 65534 gives -2 and 40001 gives -25535.
    return int(raw) - 65536;
}

QString HundredthsText(int t, const QString& decimalPoint)
{
    // Built piece by piece: a pass formats every value it shows, and
    // QString::arg parses its pattern anew each time.
    const int magnitude = std::abs(t);
    const int hundredths = magnitude % 100;
    QString text;
    text.reserve(8 + decimalPoint.size());
    // The sign is written apart because -2 / 100 is 0 and would lose it; -2 becomes -0.02.
    if (t < 0)
        text += QLatin1Char('-');
    text += QString::number(magnitude / 100);
    text += decimalPoint;
    text += QLatin1Char(char('0' + hundredths / 10));
    text += QLatin1Char(char('0' + hundredths % 10));
    return text;
}

QString TemperatureText(quint16 raw, const QString& decimalPoint)
{
    if (raw == kRegisterNotWired)
        return QStringLiteral("未接线");
    if (raw == kRegisterNotRecognised)
        return QStringLiteral("未识别");
    return HundredthsText(RegisterHundredths(raw), decimalPoint);
}

QVector<quint16> TemperatureRegisters(const QByteArray& reply, int maxLength)
{
    QVector<quint16> registers;
    const int last = int(reply.size()) - 1;
    for (int k = 0; k < maxLength; ++k) {
        const int i = kFirstRegister + 2 * k;
        // A reply of 9 bytes has last = 8: registers at 3 and 5 pass, and 7 stops the loop. With 8
        // bytes only the register at 3 is taken.
        if (i + 3 > last)
            break;
        // Without quint8 a byte from 0x80 up could be sign-extended and spoil the other half.
        registers.append(quint16(quint8(reply.at(i)) << 8 | quint8(reply.at(i + 1))));
    }
    return registers;
}

QStringList TemperatureTexts(const QByteArray& reply, int maxLength, const QString& decimalPoint)
{
    QStringList texts;
    for (const quint16 raw : TemperatureRegisters(reply, maxLength))
        texts << TemperatureText(raw, decimalPoint);
    return texts;
}

SensorState RegisterState(quint16 raw)
{
    if (raw == kRegisterNoReading)
        return SensorState::NoReading;
    if (raw == kRegisterNotWired)
        return SensorState::NotWired;
    if (raw == kRegisterNotRecognised)
        return SensorState::NotRecognised;
    return SensorState::Normal;
}

QString ReadingText(quint16 raw, const QString& decimalPoint)
{
    if (raw == kRegisterNoReading)
        return SensorStateText(SensorState::NoReading);
    return TemperatureText(raw, decimalPoint);
}

QString SensorStateText(SensorState state)
{
    switch (state) {
    case SensorState::Normal: return QStringLiteral("正常");
    case SensorState::NotWired: return QStringLiteral("未接线");
    case SensorState::NotRecognised: return QStringLiteral("未识别");
    case SensorState::NoReading: return QStringLiteral("无读数");
    }
    return {};
}

} // namespace kx
