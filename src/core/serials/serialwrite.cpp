/*
 * Covers the writing of one serial number to a module and the stepping to the next.
 * BuildWriteRequest turns the boxes into a frame or a refusal, and AppendWriteResult judges the
 * reply and adds a coloured line to the window. StepNext and StepAutoImport choose the following
 * position and list entry from the position's text; they keep no state, so the caller has to carry
 * the returned text into the next step.
 */
#include "core/serials/serialwrite.h"

#include "core/common/boxnames.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "core/serials/observationtext.h"

#include <QRegularExpression>
#include <cmath>

namespace kx {

namespace {

// The box text of a position after a step: the plain decimal number.
QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

// The entry a position names: its whole part (held within the range of an
// int; the list has entries 1 to 128 only).
int EntryOf(double position)
{
    return static_cast<int>(qBound(-1e6, std::floor(position), 1e6));
}

// At least two digits for a whole number; any other text as it is.
QString TwoDigitText(const QString& text)
{
    const std::optional<double> number = BoxNumber(text);
    // The size limit keeps the cast below within long long; fractions and larger numbers are shown
    // as typed.
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e15)
        return text;
    return TwoDigits(static_cast<long long>(*number));
}

QString HexBoxMessage(int index, const QString& text)
{
    return QStringLiteral("序列号校对窗口第%1组“%2”不是00到FF之间的十六进制数，请检查。")
        .arg(index + 1)
        .arg(text);
}

} // namespace

std::optional<quint8> HexByte(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    const QString digits = text.trimmed();
    if (!hex.match(digits).hasMatch())
        return std::nullopt;
    int first = 0;
    // Leading zeros do not count towards the two digits, so "001F" gives 0x1F. The loop stops
    // before the last digit, which leaves "0" of "000".
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    // Two digits at most remain, so the value fits a byte and the last cast loses nothing.
    if (digits.size() - first > 2)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.mid(first).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<quint8>(value);
}

Result<QByteArray> BuildWriteRequest(const WriteBoxes& boxes)
{
    const struct {
        const QString& text;
        QString name;
    } decimal[] = {
        {boxes.address, box::Address()},
        {boxes.channel, box::Channel()},
        {boxes.position, box::WritePosition()},
    };
    quint8 head[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Boxes are tested in the order address, channel, position, then the eight groups, and the
        // first bad one ends the build with its own message.
        const Result<quint8> value = BoxByte(decimal[i].text, Rounding::Floor, decimal[i].name);
        if (!value)
            return Refuse(value.refusal());
        head[i] = *value;
    }
    SerialBytes serial{};
    for (int i = 0; i < 8; ++i) {
        const std::optional<quint8> value = HexByte(boxes.serial[static_cast<size_t>(i)]);
        if (!value)
            return Refuse(HexBoxMessage(i, boxes.serial[static_cast<size_t>(i)]));
        serial[static_cast<size_t>(i)] = *value;
    }
    return WriteSerialFrame(head[0], head[1], head[2], serial);
}

bool WriteSucceeded(const QByteArray& reply)
{
    // The size is tested first because byte 3 exists only from four bytes on; a shorter or empty
    // reply counts as a failure.
    return reply.size() >= 4 && static_cast<quint8>(reply.at(3)) == kTemperatureFamily;
}

QString WriteResultLine(const QString& channelText, const QString& positionText, bool success)
{
    return QStringLiteral("导入到 ") + TwoDigitText(channelText) + QStringLiteral("通道 ")
        + TwoDigitText(positionText)
        + (success ? QStringLiteral("#位置 [成功]") : QStringLiteral("#位置 [失败]"))
        + kLineEnd;
}

void AppendWriteResult(ObservationText& window, const QString& channelText,
                       const QString& positionText, const QByteArray& reply)
{
    const bool success = WriteSucceeded(reply);
    // The start is taken before the append and the format set after it, as an append drops range
    // formats. Earlier result lines therefore lose their colour.
    const int start = window.length();
    window.append(WriteResultLine(channelText, positionText, success));
    const int length = window.length() - start;
    if (success)
        window.formatRange(start, length, false, kBlue);
    else
        window.formatRange(start, length, std::nullopt, kRed);
}

NextStep StepNext(const QString& positionText, int sensorsPerChannel, int importedCount)
{
    const std::optional<double> position = BoxNumber(positionText);
    if (!position)
        return {NextStep::Action::NoNumber, positionText, 0};
    // The whole part is compared, so 100.5 still steps on and 101 does not.
    if (std::floor(*position) > 100)
        return {NextStep::Action::Last, positionText, 0};
    double next = *position + 1;
    // With 40 sensors, 39 steps to 40, but 40 and also 39.5 go back to "1". Entry 0 here and in
    // the other returns without a write names no list entry.
    if (next > sensorsPerChannel)
        return {NextStep::Action::BackToFirst, QStringLiteral("1"), 0};
    if (importedCount <= 0)
        return {NextStep::Action::EmptyList, NumberText(next), 0};
    // With 10 entries and 40 sensors, position 10 gives 11, so both the position and the entry
    // become 1.
    if (std::floor(next) > importedCount)
        next = 1; // the list starts again from its first entry
    return {NextStep::Action::Write, NumberText(next), EntryOf(next)};
}

AutoStep StepAutoImport(const QString& positionText, int sensorsPerChannel, int importedCount)
{
    const std::optional<double> position = BoxNumber(positionText);
    // Unlike StepNext, the automatic import never wraps to 1. No number, or a whole part past the
    // last position, ends it with the text unchanged.
    if (!position || std::floor(*position) >= sensorsPerChannel + 1)
        return {AutoStep::Action::End, positionText, 0};
    const double next = *position + 1;
    const QString nextText = NumberText(next);
    // With 40 sensors, 40 gives Silent and "41"; passing "41" in again meets the test above and
    // gives End. A fraction such as 39.5 still writes, at 40.5 with entry 40.
    if (next >= sensorsPerChannel + 1)
        return {AutoStep::Action::Silent, nextText, 0};
    // With 12 entries, position 12 gives End and "13". An empty list ends at the step from 0.
    if (std::floor(next) > importedCount)
        return {AutoStep::Action::End, nextText, 0};
    return {AutoStep::Action::Write, nextText, EntryOf(next)};
}

} // namespace kx
