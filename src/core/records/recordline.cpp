/*
 * Turns channel readings and failed reads into the UTF-8 lines of a CSV record. RecordFileStart
 * gives the bytes for the head of a new file, while RecordLines and FailedReadLine produce its
 * body. Both start each line with LineLead, so the two kinds keep the same time format and column
 * order.
 */
#include "core/records/recordline.h"

namespace kx {

QByteArray RecordFileStart()
{
    return QByteArray("\xEF\xBB\xBF") + QByteArray("时间,设备地址,通道,传感器,温度,状态\r\n");
}

namespace {
// "2026-12-15T12:01:33.250,1,4,"
QByteArray LineLead(const QDateTime& time, int address, int channel)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8() + ','
           + QByteArray::number(address) + ',' + QByteArray::number(channel) + ',';
}
} // namespace

QByteArray FailedReadLine(const FailedRead& read)
{
    // A field of its own: a comma in a verdict would start a new one.
    QString verdict = read.verdict;
    verdict.replace(QLatin1Char(','), QStringLiteral("，"));
    // LineLead already ends in a comma, so the two further commas leave the sensor and temperature
    // empty and put the verdict in the sixth column.
    return LineLead(read.time, read.address, read.channel) + ",," + verdict.toUtf8() + "\r\n";
}

QByteArray RecordLines(const ChannelReading& reading)
{
    const QByteArray lead = LineLead(reading.time, reading.address, reading.channel);
    // Made once: a pass of 160 sensors writes a state per line.
    static const QByteArray states[] = {SensorStateText(SensorState::Normal).toUtf8(),
                                        SensorStateText(SensorState::NotWired).toUtf8(),
                                        SensorStateText(SensorState::NotRecognised).toUtf8(),
                                        SensorStateText(SensorState::NoReading).toUtf8()};
    QByteArray lines;
    // The 24 bytes cover what follows the lead: "21,23.69,正常" with its line end takes 17.
    lines.reserve(int(reading.registers.size()) * (lead.size() + 24));
    for (int k = 0; k < reading.registers.size(); ++k) {
        const quint16 raw = reading.registers.at(k);
        const SensorState state = RegisterState(raw);
        lines += lead;
        lines += QByteArray::number(k + 1);
        lines += ',';
        if (state == SensorState::Normal)
            lines += HundredthsText(RegisterHundredths(raw), QStringLiteral(".")).toLatin1();
        lines += ',';
        // The enum value is the index, so the order of the states array must follow the values of
        // SensorState.
        lines += states[int(state)];
        lines += "\r\n";
    }
    return lines;
}

} // namespace kx
