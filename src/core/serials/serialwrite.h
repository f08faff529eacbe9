#pragma once
#include "core/common/result.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// Writing one serial number to a position: the request built from the boxes
// of the import frame, the result line of the module's answer, and the
// stepping of the position box by "下一个" and by the automatic import.
namespace kx {

class ObservationText;

// A check-window box: a hexadecimal byte (one or more hex digits, either
// case, blanks around allowed, value 0 to FF).
std::optional<quint8> HexByte(const QString& text);

// The texts of the boxes a write is built from.
struct WriteBoxes {
    QString address;               // txtInputAddid
    QString channel;               // txtObjChannelID
    QString position;              // txtObjSensorid
    std::array<QString, 8> serial; // txtSenseSn(0) to txtSenseSn(7)
};

// The 15-byte request, or the message naming the first box (in frame order)
// that holds no byte. Address, channel and position are cut to whole numbers.
Result<QByteArray> BuildWriteRequest(const WriteBoxes& boxes);

// The module stored the serial number when byte 3 of its answer is the
// family code 0x28; a shorter answer is a failure.
bool WriteSucceeded(const QByteArray& reply);

// "导入到 01通道 05#位置 [成功]" and CR LF: the box texts written with at
// least two digits when they hold whole numbers, otherwise as they are.
QString WriteResultLine(const QString& channelText, const QString& positionText, bool success);

// Appends the result line of a reply: blue and not bold for success, red
// for failure.
void AppendWriteResult(ObservationText& window, const QString& channelText,
                       const QString& positionText, const QByteArray& reply);

// One click of "下一个" on the position box.
struct NextStep {
    enum class Action {
        NoNumber,    // the position box holds no number: refuse
        Last,        // past position 100: "已是最后一个了"
        BackToFirst, // past the channel's last position: back to 1, nothing written
        EmptyList,   // nothing imported: the message, the position stays advanced
        Write,       // write `entry` to the position
    };
    Action action = Action::NoNumber;
    QString positionText; // the position box afterwards
    int entry = 0;        // Write: the entry to write (the list may not have it)
};
NextStep StepNext(const QString& positionText, int sensorsPerChannel, int importedCount);

// One tick of the automatic import on the position box.
struct AutoStep {
    enum class Action {
        End,    // the end message; the import stops
        Silent, // past the channel's last position: nothing written this tick
        Write,  // write `entry` to the position
    };
    Action action = Action::End;
    QString positionText; // the position box afterwards
    int entry = 0;
};
AutoStep StepAutoImport(const QString& positionText, int sensorsPerChannel, int importedCount);

} // namespace kx
