/*
 * Converts the report details to and from a small text file with one field per line. Writing and
 * reading both pass through ReportDetailsFrom, which flattens each field to a single line, so a
 * line break typed into one field cannot shift the fields after it.
 */
#include "core/records/reportdetails.h"

namespace kx {

QString ReportDetailsFileName()
{
    return QStringLiteral("ReportInfo.set");
}

QStringList ReportDetailsLabels()
{
    return {QStringLiteral("现场"), QStringLiteral("安装位置（料仓、冷库）"), QStringLiteral("调试人员")};
}

QStringList ReportDetailsValues(const ReportDetails& details)
{
    return {details.site, details.installation, details.technician};
}

ReportDetails ReportDetailsFrom(const QStringList& values)
{
    const auto field = [&values](int i) {
        return values.value(i).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    };
    return ReportDetails{field(0), field(1), field(2)};
}

QByteArray ReportDetailsBytes(const ReportDetails& details)
{
    QByteArray bytes;
    for (const QString& value : ReportDetailsValues(ReportDetailsFrom(ReportDetailsValues(details))))
        bytes += value.toUtf8() + "\r\n";
    return bytes;
}

ReportDetails ParseReportDetails(const QByteArray& bytes)
{
    // Splitting at LF leaves a CR at the end of each line; ReportDetailsFrom turns it into a blank
    // and trims it.
    return ReportDetailsFrom(QString::fromUtf8(bytes).split(QLatin1Char('\n')));
}

} // namespace kx
