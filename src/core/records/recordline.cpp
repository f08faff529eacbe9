#include "core/records/recordline.h"

namespace kx {

QByteArray RecordFileStart()
{
    return QByteArray("\xEF\xBB\xBF") + QByteArray("时间,设备地址,通道,传感器,温度,状态\r\n");
}

QByteArray RecordLines(const ChannelReading& reading)
{
    const QByteArray lead = reading.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8()
                            + ',' + QByteArray::number(reading.address) + ',' + QByteArray::number(reading.channel)
                            + ',';
    // Made once: a pass of 160 sensors writes a state per line.
    static const QByteArray states[] = {SensorStateText(SensorState::Normal).toUtf8(),
                                        SensorStateText(SensorState::NotWired).toUtf8(),
                                        SensorStateText(SensorState::NotRecognised).toUtf8(),
                                        SensorStateText(SensorState::NoReading).toUtf8()};
    QByteArray lines;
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
        lines += states[int(state)];
        lines += "\r\n";
    }
    return lines;
}

} // namespace kx
