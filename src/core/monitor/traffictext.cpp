/*
 * Turns the facts of one LinkRecord into the texts of its table row, with no state of its own. A
 * column that has nothing to say for a record's type gives an empty string, so callers can ask for
 * every column of every record.
 */
#include "core/monitor/traffictext.h"

#include "core/protocol/crc16.h"
#include "core/protocol/requests.h"

#include <QDateTime>

namespace kx {

QString FrameDescription(RequestKind kind, const QByteArray& request)
{
    return TypeOf(kind).describe(request);
}

QString HexBytes(const QByteArray& bytes)
{
    QString text;
    // Room for two digits and a blank per byte, to spare the string repeated growth on long
    // frames.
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
    // Replies and echoes are described by the request they belong to, not by their own bytes.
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

QString EchoResultText()
{
    return QStringLiteral("回显");
}

QString RecordResult(const LinkRecord& record)
{
    switch (record.type) {
    case LinkRecord::Type::Request: return QString();
    case LinkRecord::Type::Reply: return StatusName(record.verdict);
    case LinkRecord::Type::Stray: return StrayResultText();
    case LinkRecord::Type::Echo: return EchoResultText();
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn when a
    // new type is left out above.
    return QString();
}

QString RecordElapsed(const LinkRecord& record)
{
    // A reply in 0 ms is shown as 0.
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
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace kx
