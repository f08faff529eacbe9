#pragma once
#include "core/acquisition/temperaturedecode.h"

#include <QByteArray>

// The lines of the daily temperature record, a CSV file in UTF-8 with CR LF
// line ends:
//     时间,设备地址,通道,传感器,温度,状态
//     2026-12-15T12:01:33.250,1,4,21,23.69,正常
// The time is local with milliseconds, the temperature has "." as its
// decimal point and is empty unless the state is 正常 (正常, 未接线, 未识别,
// 无读数: the module has no valid reading for the sensor). A read of a
// channel that failed is one line with the sensor and the temperature
// empty and the verdict on its reply as the state:
//     2026-12-15T12:01:34.100,1,5,,,超时
namespace kx {

// The first bytes of a new record file: the UTF-8 byte-order mark (so that
// spreadsheet programs take the file as UTF-8) and the header line.
QByteArray RecordFileStart();

// One line per register of the reply, sensor 1 first.
QByteArray RecordLines(const ChannelReading& reading);

// A read of a channel that got no reply, or one that failed the check.
struct FailedRead {
    int address = 0;
    int channel = 0;
    QString verdict; // "超时", "CRC 校验错误", ...
    QDateTime time;
};
QByteArray FailedReadLine(const FailedRead& read);

} // namespace kx
