/*
 * Turns one ChannelRead into output text: CSV lines through the record-file formatter, or one JSON
 * object put together by hand. Both decode the reply bytes with TemperatureRegisters, for the
 * number of sensors asked. A failed exchange gives no CSV lines at all, but still gives a JSON
 * line with its verdict and two empty arrays. The functions keep no state between calls.
 */
#include "cli/readingformat.h"

#include "cli/session.h"
#include "core/acquisition/temperaturedecode.h"
#include "core/records/recordline.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace kx::cli {

namespace {

ChannelReading Reading(const ChannelRead& read)
{
    return ChannelReading{read.address, read.channel, TemperatureRegisters(read.exchange.reply.bytes, read.sensors),
                          read.time, true};
}

// A JSON string of a text without control characters of its own.
QByteArray Quoted(const QString& text)
{
    // A one-element array prints as ["text"] in compact form; cutting its first and last byte
    // leaves the quoted and escaped string.
    return QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

QByteArray CsvHeader()
{
    // Without the byte-order mark the file starts with, and '\n' ended.
    QByteArray header = RecordFileStart().mid(3);
    header.replace("\r\n", "\n");
    return header;
}

QByteArray CsvLines(const ChannelRead& read)
{
    if (!read.exchange.ok())
        return {};
    QByteArray lines = RecordLines(Reading(read));
    lines.replace("\r\n", "\n");
    return lines;
}

QString VerdictName(const LinkExchange& exchange)
{
    // The reply's verdict counts only once the request was answered; before that the reason is in
    // exchange.end.
    if (exchange.end != RequestEnd::Answered)
        return ExchangeText(exchange);
    return StatusName(exchange.reply.verdict);
}

QByteArray JsonLine(const ChannelRead& read)
{
    const bool ok = read.exchange.ok();
    QByteArray line;
    line.reserve(64 + 20 * read.sensors);
    line += "{\"time\":\"";
    const QDateTime local = read.time.toLocalTime();
    // The explicit offset makes ISODateWithMs end in one, such as +08:00; a plain local time would
    // be printed without it.
    line += local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
    line += "\",\"pass\":" + QByteArray::number(read.pass);
    line += ",\"address\":" + QByteArray::number(read.address);
    line += ",\"channel\":" + QByteArray::number(read.channel);
    line += ok ? ",\"ok\":true" : ",\"ok\":false";
    line += ",\"verdict\":" + Quoted(VerdictName(read.exchange));
    // The key is left out otherwise, so readers of the line must take it as optional.
    if (read.exchange.end == RequestEnd::Answered && read.exchange.reply.elapsedMs >= 0)
        line += ",\"elapsed_ms\":" + QByteArray::number(read.exchange.reply.elapsedMs);
    QByteArray temperatures = "[";
    QByteArray statuses = "[";
    if (ok) {
        const QVector<quint16> registers = TemperatureRegisters(read.exchange.reply.bytes, read.sensors);
        for (int k = 0; k < registers.size(); ++k) {
            if (k > 0) {
                temperatures += ',';
                statuses += ',';
            }
            const quint16 raw = registers.at(k);
            const SensorState state = RegisterState(raw);
            // A value of 2369 hundredths gives 23.69. Any other state gives null, so index k means
            // the same sensor in both arrays.
            temperatures += state == SensorState::Normal
                                ? HundredthsText(RegisterHundredths(raw), QStringLiteral(".")).toLatin1()
                                : QByteArray("null");
            statuses += '"';
            statuses += SensorStateText(state).toUtf8();
            statuses += '"';
        }
    }
    line += ",\"temperatures\":" + temperatures + "],\"statuses\":" + statuses + "]}";
    return line;
}

} // namespace kx::cli
