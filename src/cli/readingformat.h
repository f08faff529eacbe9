#pragma once
#include "link/linkmaster.h"

#include <QByteArray>
#include <QDateTime>

// A channel read as the tool prints and publishes it.
namespace kx::cli {

struct ChannelRead {
    int pass = 0;
    int address = 0;
    int channel = 0;
    int sensors = 0;   // the registers asked
    QDateTime time;    // the reply's last byte, or when the request ended
    LinkExchange exchange;
};

// The record file's header line, "时间,设备地址,通道,传感器,温度,状态", and
// its lines for the channel (none for a reply that failed), '\n' ended.
QByteArray CsvHeader();
QByteArray CsvLines(const ChannelRead& read);

// One JSON object, one line without its end:
// {"time":"2026-12-15T12:01:33.250+08:00","pass":1,"address":1,"channel":4,
//  "ok":true,"verdict":"正常","elapsed_ms":52,"temperatures":[23.69,null],
//  "statuses":["正常","未接线"]}
QByteArray JsonLine(const ChannelRead& read);

// The verdict's text: "正常", "超时", "CRC 校验错误", ..., or why the request
// was not answered.
QString VerdictName(const LinkExchange& exchange);

} // namespace kx::cli
