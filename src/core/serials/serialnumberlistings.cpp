#include "core/serials/serialnumberlistings.h"

#include "core/protocol/crc16.h"
#include "core/serials/observationtext.h"

#include <cmath>

namespace kx {

namespace {

// A whole number in plain decimal ("-0" never shows).
QString PlainWhole(double whole)
{
    return QString::number(whole + 0.0, 'f', 0);
}

quint8 ByteAt(const QByteArray& bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

// The colour of a listing starts at position 8, inside the line break of a
// header of seven or eight characters (a two- or three-digit address). A
// header of another length (a box text that is no byte) moves the start to
// its own line break, so the colour never reaches into the header nor
// misses the start of the next line.
int StartAfterHeader(int headerLength)
{
    constexpr int kDesigned = 8;
    if (kDesigned >= headerLength && kDesigned <= headerLength + 1)
        return kDesigned;
    return headerLength + 1;
}

} // namespace

QString HeaderNumber(const QString& boxText, Rounding rounding)
{
    const std::optional<double> number = BoxNumber(boxText);
    if (!number)
        return boxText;
    const double whole = ToWhole(*number, rounding);
    if (std::fabs(whole) < 1e15)
        return TwoDigits(static_cast<long long>(whole));
    return PlainWhole(whole);
}

QString SerialText(const QByteArray& bytes, int first)
{
    QStringList groups;
    for (int i = first; i < first + 8 && i < bytes.size(); ++i)
        groups.append(FormatHex(ByteAt(bytes, i)));
    return groups.join(QLatin1Char(' '));
}

void WriteSearchListing(ObservationText& window, const SearchBoxes& boxes, int requestFirstChannel,
                        const QByteArray& reply)
{
    window.clear();
    window.setBaseBold(true);
    const QString header = HeaderNumber(boxes.address, Rounding::HalfEven) + QStringLiteral("#设备下：");
    window.append(header + kLineEnd);

    // The reply holds one count per channel between its three leading bytes
    // and its CRC.
    const int held = qMax(0, reply.size() - 5);
    int lines = held;
    if (const std::optional<double> count = BoxNumber(boxes.channelCount)) {
        const double whole = ToWhole(*count, Rounding::HalfEven);
        lines = whole <= 0 ? 0 : static_cast<int>(qMin<double>(whole, held));
    }
    const std::optional<double> firstBox = BoxNumber(boxes.firstChannel);
    const double first = firstBox ? ToWhole(*firstBox, Rounding::HalfEven) : requestFirstChannel;
    for (int i = 0; i < lines; ++i) {
        window.append(QStringLiteral("通道") + PlainWhole(first + i) + QStringLiteral(" 发现传感器个数为：")
                      + TwoDigits(ByteAt(reply, 3 + i)) + kLineEnd);
    }
    const int start = StartAfterHeader(header.size());
    window.formatRange(start, window.length() - start, false, kBlue);
}

bool WriteReadBackListing(ObservationText& window, const ReadBackBoxes& boxes, const QByteArray& reply,
                          ReadBackTable& serials, QStringList* listed)
{
    if (listed)
        listed->clear();
    window.clear();
    const QString firstLine = HeaderNumber(boxes.address, Rounding::Floor) + QStringLiteral("#设备,通道")
                              + HeaderNumber(boxes.channel, Rounding::Floor) + QStringLiteral("下：");
    window.append(firstLine + kLineEnd + boxes.count + kLineEnd);
    window.formatRange(0, firstLine.size(), false, kBlack);
    window.writeGutter(QStringLiteral("  ") + kLineEnd + kLineEnd);

    // Serial number k lies in bytes 3 + 8k to 10 + 8k. Past size / 8 + 1
    // positions the reply has surely ended, so a larger count lists the same.
    const int limit = reply.size() / 8 + 1;
    int count = qMax(0, (reply.size() - 5) / 8);
    if (const std::optional<double> number = BoxNumber(boxes.count)) {
        const double whole = ToWhole(*number, Rounding::Floor);
        count = whole <= 0 ? 0 : static_cast<int>(qMin<double>(whole, limit));
    }
    for (int k = 0; k < count; ++k) {
        window.appendGutter(TwoDigits(k + 1) + kLineEnd);
        QString line;
        for (int j = 0; j < 8; ++j) {
            const int i = 3 + 8 * k + j;
            if (i >= reply.size()) {
                // The reply ended inside this serial number: what was read
                // of it stays, unquoted, and the handling ends here.
                if (!line.isEmpty())
                    window.append(line);
                return false;
            }
            line += (j == 0 ? QLatin1Char('"') : QLatin1Char(' ')) + FormatHex(ByteAt(reply, i));
        }
        if (k < kReadBackEntries)
            serials[static_cast<size_t>(k)] = line.mid(1);
        if (listed)
            listed->append(line.mid(1));
        window.append(line + QLatin1Char('"') + kLineEnd);
    }
    return true;
}

void WriteManualReadListing(ObservationText& window, const ManualReadRequest& request,
                            const QByteArray& reply)
{
    const bool recognised = reply.size() > 3 && ByteAt(reply, 3) == kTemperatureFamily;
    window.clear();
    window.setBaseBold(true);
    window.append(TwoDigits(request.address) + QStringLiteral("#设备下：") + kLineEnd);
    window.append(QStringLiteral("通道 ") + TwoDigits(request.channel) + QStringLiteral(" 编号")
                  + TwoDigits(request.position) + QStringLiteral(" ->序列号：")
                  + (recognised ? QStringLiteral("识别  [成功]") : QStringLiteral("识别  [失败]")) + kLineEnd);
    window.append(QLatin1Char('"') + SerialText(reply, 3) + QLatin1Char('"') + kLineEnd);
    window.formatRange(8, window.length() - 8, std::nullopt, recognised ? kBlue : kRed);
}

QString NextReadPosition(double position, int sensorsPerChannel)
{
    if (position < sensorsPerChannel)
        return QString::number(position + 1, 'g', 15);
    return QStringLiteral("1");
}

} // namespace kx
