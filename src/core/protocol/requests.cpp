/*
 * Turns a request frame into a Request ready for the line and looks up the rules of its kind. Each
 * request builder at the end gets its bytes from a frame function and hands them to MakeRequest,
 * which finds the kind's row through TypeOf and takes the reply length and the wait from it. The
 * length functions and the describers work from the finished frame, by fixed byte positions, so a
 * change of a frame's layout must be followed here. The table is constant and no state is kept
 * between calls.
 */
#include "core/protocol/requests.h"

#include "core/protocol/crc16.h"

namespace kx {

namespace {

// A byte past the end reads as 0, so a frame cut short can still be described and measured. The
// cast to quint8 keeps bytes from 0x80 up positive (0xFF gives 255, not -1). Only the upper end is
// checked: the index must not be negative.
int ByteAt(const QByteArray& bytes, int index)
{
    return index < bytes.size() ? int(quint8(bytes.at(index))) : 0;
}

// "a–b" for a range of numbers, "a" for one.
QString Range(int first, int count)
{
    // The range includes its last number: first 21 with count 20 ends at 40. A count of 0 shows
    // like a count of 1.
    if (count <= 1)
        return QString::number(first);
    return QStringLiteral("%1–%2").arg(first).arg(first + count - 1);
}

int RegisterReply(const QByteArray& f) { return RegisterReplyLength(ByteAt(f, 5)); }
int SearchReply(const QByteArray& f) { return SearchReplyLength(ByteAt(f, 5)); }
int ReadBackReply(const QByteArray& f) { return ReadBackReplyLength(ByteAt(f, 5)); }
int ReadInReply(const QByteArray&) { return kManualReadReplyLength; }
int WriteReply(const QByteArray&) { return kWriteReplyLength; }
int AddressReply(const QByteArray&) { return kAddressReplyLength; }
int NoKnownReply(const QByteArray&) { return 0; }

QString DescribeTemperature(const QByteArray& f)
{
    return QStringLiteral("读温度 设备%1 通道%2 %3#").arg(ByteAt(f, 0)).arg(ByteAt(f, 2)).arg(Range(ByteAt(f, 3), ByteAt(f, 5)));
}
QString DescribeSearch(const QByteArray& f)
{
    return QStringLiteral("搜索 通道%1").arg(Range(ByteAt(f, 3), ByteAt(f, 5)));
}
QString DescribeReadBack(const QByteArray& f)
{
    return QStringLiteral("回读序列号 通道%1 共%2").arg(ByteAt(f, 3)).arg(ByteAt(f, 5));
}
QString DescribeReadIn(const QByteArray& f)
{
    return QStringLiteral("读入 通道%1 %2#").arg(ByteAt(f, 3)).arg(ByteAt(f, 4));
}
QString DescribeWrite(const QByteArray& f)
{
    return QStringLiteral("写序列号 通道%1 %2#").arg(ByteAt(f, 3)).arg(ByteAt(f, 4));
}
QString DescribeAddress(const QByteArray&) { return QStringLiteral("读地址"); }
QString DescribeProbe(const QByteArray& f) { return QStringLiteral("扫描 设备%1").arg(ByteAt(f, 0)); }
QString DescribeOther(const QByteArray& f)
{
    if (f.size() < 2)
        return QString();
    return QStringLiteral("请求 功能码 ") + FormatHex(quint8(f.at(1)));
}

// In the order of RequestKind.
const RequestType kTypes[] = {
    {RequestKind::Other, NoKnownReply, kAnswerWaitMs, false, DescribeOther},
    {RequestKind::Temperature, RegisterReply, kSingleReadWaitMs, true, DescribeTemperature},
    {RequestKind::Search, SearchReply, kAnswerWaitMs, false, DescribeSearch},
    {RequestKind::ReadBack, ReadBackReply, kAnswerWaitMs, false, DescribeReadBack},
    {RequestKind::ManualRead, ReadInReply, kAnswerWaitMs, false, DescribeReadIn},
    {RequestKind::WriteSerial, WriteReply, kAnswerWaitMs, false, DescribeWrite},
    {RequestKind::ReadAddress, AddressReply, kAnswerWaitMs, false, DescribeAddress},
    {RequestKind::Probe, RegisterReply, kProbeWaitMs, true, DescribeProbe},
};
// This compares the number of rows only; two rows swapped would still compile, and TypeOf would
// then answer with the first row for both kinds.
static_assert(std::size(kTypes) == kRequestKinds, "one row for every RequestKind");

} // namespace

const RequestType& TypeOf(RequestKind kind)
{
    // The kind serves as the index, so the row's own kind is compared as well: on a mismatch the
    // caller gets row 0, with reply length 0, and not the rules of another kind.
    const int row = int(kind);
    if (row < 0 || row >= int(std::size(kTypes)) || kTypes[row].kind != kind)
        return kTypes[0];
    return kTypes[row];
}

Request MakeRequest(RequestKind kind, const QByteArray& frame)
{
    const RequestType& type = TypeOf(kind);
    // The kind is kept as passed in, even when TypeOf fell back to row 0.
    return Request{kind, frame, type.replyLength(frame), type.waitMs};
}

Request TemperatureReadRequest(const TemperatureRequest& fields, quint32 waitMs)
{
    Request request = MakeRequest(RequestKind::Temperature, TemperatureReadFrame(fields));
    request.waitMs = waitMs;
    return request;
}

Request SearchRequest(quint8 address, quint8 firstChannel, quint8 channelCount)
{
    return MakeRequest(RequestKind::Search, SearchFrame(address, firstChannel, channelCount));
}

Request ReadBackRequest(quint8 address, quint8 channel, quint8 count)
{
    return MakeRequest(RequestKind::ReadBack, ReadBackFrame(address, channel, count));
}

Request ReadInRequest(quint8 address, quint8 channel, quint8 position)
{
    return MakeRequest(RequestKind::ManualRead, ManualReadFrame(address, channel, position));
}

Request WriteSerialRequest(quint8 address, quint8 channel, quint8 position, const SerialBytes& serial)
{
    return MakeRequest(RequestKind::WriteSerial, WriteSerialFrame(address, channel, position, serial));
}

Request AddressReadRequest()
{
    return MakeRequest(RequestKind::ReadAddress, ReadAddressFrame());
}

Request ProbeRequest(quint8 address)
{
    return MakeRequest(RequestKind::Probe, ProbeFrame(address));
}

} // namespace kx
