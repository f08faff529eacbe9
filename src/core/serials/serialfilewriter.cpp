/*
 * Plans a save from the count box, then turns the plan and the kept serial numbers into the file's
 * bytes. The limit of kept entries is applied in the plan, so the count line and the entries agree
 * with it.
 */
#include "core/serials/serialfilewriter.h"

#include "core/common/boxnames.h"
#include "core/common/boxnumber.h"

namespace kx {

Result<SerialSavePlan> PlanSerialSave(const QString& countBoxText)
{
    const std::optional<double> number = BoxNumber(countBoxText);
    if (!number)
        return Refuse(BoxNotNumberMessage(box::ReadCount()));
    const double countLine = ToWhole(*number, Rounding::Floor);
    const double lines = ToWhole(*number, Rounding::HalfEven);
    SerialSavePlan plan;
    plan.clipped = countLine > kReadBackEntries;
    plan.countLine = qMin<double>(countLine, kReadBackEntries);
    // The bounds are applied before the cast because a huge double does not fit an int.
    plan.lines = static_cast<int>(qBound<double>(0, lines, kReadBackEntries));
    return plan;
}

QByteArray SerialFileBytes(const SerialSavePlan& plan, const ReadBackTable& serials)
{
    QByteArray bytes = QByteArray::number(plan.countLine + 0.0, 'f', 0) + "\r\n"; // + 0.0: no "-0"
    for (int k = 0; k < plan.lines && k < kReadBackEntries; ++k)
        bytes += '"' + serials[static_cast<size_t>(k)].toLatin1() + "\"\r\n";
    return bytes;
}

QString WithTxtSuffix(const QString& fileName)
{
    // The match is case-sensitive: "list.TXT" becomes "list.TXT.txt".
    if (fileName.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
        return fileName;
    return fileName + QLatin1String(".txt");
}

QString SaveClippedMessage(const QString& countBoxText)
{
    return QStringLiteral("读取总数“%1”超过了可保存的%2个，文件中只保存了前%2个序列号。")
        .arg(countBoxText.trimmed())
        .arg(kReadBackEntries);
}

} // namespace kx
