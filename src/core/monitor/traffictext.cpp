#include "core/monitor/traffictext.h"

#include "core/protocol/crc16.h"

#include <QDateTime>

namespace kx {

namespace {
int ByteAt(const QByteArray& bytes, int index)
{
    return index < bytes.size() ? int(quint8(bytes.at(index))) : 0;
}

// "a–b" for a range of numbers, "a" for one.
QString Range(int first, int count)
{
    if (count <= 1)
        return QString::number(first);
    return QStringLiteral("%1–%2").arg(first).arg(first + count - 1);
}
} // namespace

QString FrameDescription(RequestKind kind, const QByteArray& request)
{
    switch (kind) {
    case RequestKind::Temperature:
        return QStringLiteral("读温度 设备%1 通道%2 %3#")
            .arg(ByteAt(request, 0))
            .arg(ByteAt(request, 2))
            .arg(Range(ByteAt(request, 3), ByteAt(request, 5)));
    case RequestKind::Search:
        return QStringLiteral("搜索 通道%1").arg(Range(ByteAt(request, 3), ByteAt(request, 5)));
    case RequestKind::ReadBack:
        return QStringLiteral("回读序列号 通道%1 共%2").arg(ByteAt(request, 3)).arg(ByteAt(request, 5));
    case RequestKind::ManualRead:
        return QStringLiteral("读入 通道%1 %2#").arg(ByteAt(request, 3)).arg(ByteAt(request, 4));
    case RequestKind::WriteSerial:
        return QStringLiteral("写序列号 通道%1 %2#").arg(ByteAt(request, 3)).arg(ByteAt(request, 4));
    case RequestKind::ReadAddress:
        return QStringLiteral("读地址");
    case RequestKind::Probe:
        return QStringLiteral("扫描 设备%1").arg(ByteAt(request, 0));
    case RequestKind::Other:
        break;
    }
    if (request.size() < 2)
        return QString();
    return QStringLiteral("请求 功能码 ") + FormatHex(quint8(request.at(1)));
}

QString HexBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += FormatHex(quint8(bytes.at(i)));
    }
    return text;
}

QString RecordTime(const LinkRecord& record)
{
    return QDateTime::fromMSecsSinceEpoch(record.time).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString RecordDirection(const LinkRecord& record)
{
    return record.type == LinkRecord::Type::Request ? QStringLiteral("发送") : QStringLiteral("接收");
}

QString RecordContent(const LinkRecord& record)
{
    if (record.type == LinkRecord::Type::Stray)
        return QString();
    return FrameDescription(record.kind, record.request);
}

QString RecordData(const LinkRecord& record)
{
    return HexBytes(record.bytes);
}

QString StrayResultText()
{
    return QStringLiteral("多余字节");
}

QString RecordResult(const LinkRecord& record)
{
    switch (record.type) {
    case LinkRecord::Type::Request: return QString();
    case LinkRecord::Type::Reply: return StatusName(record.verdict);
    case LinkRecord::Type::Stray: return StrayResultText();
    }
    return QString();
}

QString RecordElapsed(const LinkRecord& record)
{
    if (record.type != LinkRecord::Type::Reply || record.elapsedMs < 0)
        return QString();
    return QString::number(record.elapsedMs);
}

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace kx
