#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QVector>
#include <QString>
#include <QStringList>

// Temperature replies of the module: a read-registers reply (address,
// function code, byte count, the registers high byte first, CRC) whose
// register k holds sensor k + 1 in hundredths of a degree.
namespace kx {

// Registers with a meaning of their own.
constexpr quint16 kRegisterNoReading = 0xFFFF;     // shown as 0.00
constexpr quint16 kRegisterNotWired = 0xBAD2;      // "未接线"
constexpr quint16 kRegisterNotRecognised = 0xB492; // "未识别"

// A reply shorter than this is not shown at all (an exception reply has 5
// bytes).
constexpr int kShortestShownReply = 6;

inline bool IsShownTemperatureReply(const QByteArray& reply)
{
    return reply.size() >= kShortestShownReply;
}

// The temperature of a register in hundredths of a degree: 0 to 40000 as is,
// 40001 to 65534 less 65536, 65535 (no reading) 0.
int RegisterHundredths(quint16 raw);

// A temperature in hundredths of a degree with at least one digit before
// the separator and exactly two after it ("#0.00"): 2512 -> 25.12, 5 -> 0.05,
// -2 -> -0.02.
QString HundredthsText(int hundredths, const QString& decimalPoint);

// The text of one register: "未接线", "未识别", or its temperature as
// HundredthsText writes it: 2512 -> 25.12, 65534 -> -0.02.
QString TemperatureText(quint16 raw, const QString& decimalPoint);

// The registers of a reply, sensor 1 first: at most maxLength of them, and
// only registers that are followed by at least two more bytes (the CRC). A
// full reply to a read of L registers has 2L + 5 bytes.
QVector<quint16> TemperatureRegisters(const QByteArray& reply, int maxLength);

// The texts of those registers.
QStringList TemperatureTexts(const QByteArray& reply, int maxLength, const QString& decimalPoint);

// The state a register stands for. The grid shows a register without a
// valid reading as 0.00 (TemperatureText); every other view says what the
// module said.
enum class SensorState { Normal, NotWired, NotRecognised, NoReading };
SensorState RegisterState(quint16 raw);

// The text of a register outside the grid: "无读数" for a register without a
// valid reading, otherwise as TemperatureText writes it.
QString ReadingText(quint16 raw, const QString& decimalPoint);

// "正常", "未接线", "未识别", "无读数".
QString SensorStateText(SensorState state);

// One decoded temperature reply: the module it came from, the channel (the
// temperature group it is shown in), its registers and when it was decoded;
// and whether the grid shows it (a reply of another module, read in a round
// of every module, is not shown there).
struct ChannelReading {
    int address = 0;
    int channel = 0;
    QVector<quint16> registers;
    QDateTime time;
    bool inGrid = true;
};

} // namespace kx
