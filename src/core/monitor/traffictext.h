#pragma once
#include "core/monitor/linkrecord.h"

#include <QString>

// The texts of the link monitor's traffic table, made from the facts of a
// LinkRecord.
namespace kx {

// What a request frame is: "读温度 设备1 通道4 1–40#", "搜索 通道1–10",
// "回读序列号 通道1 共20", "读入 通道1 5#", "写序列号 通道1 3#", "读地址";
// another request by its function code: "请求 功能码 04".
QString FrameDescription(RequestKind kind, const QByteArray& request);

// The bytes as FormatHex writes them, joined by single blanks: "01 03 50".
QString HexBytes(const QByteArray& bytes);

// The columns of one row: time "hh:mm:ss.zzz" (local time), direction
// "发送" / "接收", what the frame is (a reply: what its request is; stray
// bytes: nothing; an echo: its request), the data in hex, the result ("" for
// a request, "多余字节" for stray bytes, "回显" for an echo), the milliseconds from request to last reply
// byte ("" when there is none).
QString RecordTime(const LinkRecord& record);
QString RecordDirection(const LinkRecord& record);
QString RecordContent(const LinkRecord& record);
QString RecordData(const LinkRecord& record);
QString RecordResult(const LinkRecord& record);
QString RecordElapsed(const LinkRecord& record);

// The stray-bytes result, and an echo's.
QString StrayResultText();
QString EchoResultText();

// One CSV field: quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString& text);

} // namespace kx
