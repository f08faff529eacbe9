/*
 * Reads a list of serial numbers from text, stores it in an ImportedList and lists it in the
 * observation window as it goes. The stated count is read first and governs how many items are
 * then taken from the same reader. CheckWindowGroups later works from the stored entries and needs
 * eight groups, one more than the import asks for.
 */
#include "core/serials/importlisting.h"

#include "core/common/boxnumber.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialfilereader.h"

#include <QDir>

namespace kx {

namespace {
constexpr int kGroupsToList = 7; // groups 0 to 6 are tested
} // namespace

QString ImportedList::entry(int k) const
{
    if (k < 1 || k > kImportedSerialsMax)
        return QString();
    return ImportedSerials[static_cast<size_t>(k)];
}

QStringList SerialGroups(const QString& entry)
{
    return entry.split(QLatin1Char(' '));
}

bool IsValidSerialEntry(const QStringList& groups)
{
    if (groups.size() < kGroupsToList)
        return false;
    const QString zero = QStringLiteral("00");
    // Groups 1 and 2 are judged together: "28 00 00 4C 1A 00 00" is invalid, while "28 00 01 4C 1A
    // 00 00" passes.
    return groups.at(0) == QLatin1String("28") && groups.at(5) == zero && groups.at(6) == zero
        && !(groups.at(1) == zero && groups.at(2) == zero);
}

std::optional<std::array<QString, 8>> EntryGroups(const QString& entry)
{
    const QStringList groups = SerialGroups(entry);
    if (groups.size() < 8)
        return std::nullopt;
    std::array<QString, 8> boxes;
    for (int i = 0; i < 8; ++i)
        boxes[static_cast<size_t>(i)] = groups.at(i).trimmed();
    return boxes;
}

Result<std::array<QString, 8>> CheckWindowGroups(const ImportedList& list, int k)
{
    const QString entry = list.entry(k);
    if (const std::optional<std::array<QString, 8>> groups = EntryGroups(entry))
        return *groups;
    // An empty entry means k is out of range or was never filled by the import, so it gets its own
    // message instead of the one about too few groups.
    if (entry.isEmpty())
        return Refuse(QStringLiteral("导入的序列号中没有第%1个，请先导入正确的序列号文件。").arg(k));
    return Refuse(QStringLiteral("导入的第%1个序列号“%2”不足8组，无法写入，请检查。").arg(k).arg(entry));
}

Status ImportSerialFile(const QString& path, const QString& content, ImportedList& list, ObservationText& window)
{
    SerialItemReader reader(content);
    const Result<int> count = ReadSerialCount(reader);
    if (!count)
        return Refuse(SerialFileFaultMessage(path, count.refusal()));

    window.clear();
    window.writeGutter(QStringLiteral(" ") + kLineEnd);
    list.ImportedCount = *count;
    for (QString& entry : list.ImportedSerials)
        entry.clear();
    window.setBaseBold(false);
    window.writeText(QStringLiteral("本次共导入%1个序列号").arg(list.ImportedCount) + kLineEnd);

    for (int k = 1; k <= list.ImportedCount; ++k) {
        // Tested inside the loop, before the array is indexed: a file stating 200 entries still
        // has its first 128 stored and listed before it is refused.
        if (k > kImportedSerialsMax)
            return Refuse(ImportFormatMessage());
        const std::optional<QString> item = reader.next();
        if (!item)
            return Refuse(ImportFormatMessage());
        // Stored before its groups are counted, so an entry with too few groups stays in the list
        // although the import stops there.
        list.ImportedSerials[static_cast<size_t>(k)] = *item;
        window.appendGutter(TwoDigits(k) + kLineEnd);
        const QStringList groups = SerialGroups(*item);
        if (groups.size() < kGroupsToList)
            return Refuse(ImportFormatMessage());
        const QString mark = IsValidSerialEntry(groups) ? QString() : QStringLiteral(" [无效]");
        window.append(QLatin1Char('"') + *item + QLatin1Char('"') + mark + kLineEnd);
        window.formatRange(1, window.length() - 1, std::nullopt, kBlack);
    }
    return {};
}

QString SerialFileText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QString SerialFileFaultMessage(const QString& path, const QString& fault)
{
    return QStringLiteral("无法导入文件“%1”：%2").arg(QDir::toNativeSeparators(path), fault);
}

} // namespace kx
