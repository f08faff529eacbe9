#pragma once
#include "core/common/result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The imported serial-number list, the validity test of an entry, the
// listing of an import in the observation window and the groups the check
// window shows.
namespace kx {

class ObservationText;

constexpr int kImportedSerialsMax = 128;

struct ImportedList {
    // The count the last imported file stated, even when fewer entries
    // could be read.
    int ImportedCount = 0;
    // Entries 1 to 128 in file order; element 0 is not used.
    std::array<QString, kImportedSerialsMax + 1> ImportedSerials{};

    // Entry k, or an empty text when k lies outside 1 to 128.
    QString entry(int k) const;
};

// The message of every fault in the body of a serial-number file.
inline QString ImportFormatMessage() { return QStringLiteral("输入的文件数据格式有误！请检查"); }

// The entry cut at every single blank (two blanks in a row give an empty group).
QStringList SerialGroups(const QString& entry);

// A temperature sensor's serial number by its text: family code "28",
// groups 5 and 6 "00", groups 1 and 2 not both "00" (texts compared exactly).
// The entry must have at least seven groups.
bool IsValidSerialEntry(const QStringList& groups);

// The eight check-window texts of entry k (groups 0 to 7, blanks around
// removed); refused with a message naming the entry when the list has no
// such entry or it has fewer than eight groups.
Result<std::array<QString, 8>> CheckWindowGroups(const ImportedList& list, int k);
// The same for an entry's text alone (no message).
std::optional<std::array<QString, 8>> EntryGroups(const QString& entry);

// Reads a serial-number file into the list and lists it in the observation
// window: the header line with the count, one quoted line per entry (an
// invalid one marked "[无效]"), the gutter numbering the entries from the
// second line on. Entries the file does not reach are emptied, so nothing
// of an earlier file is taken for this one. Refused with the message to
// show: a file whose count cannot be read (named by `path`) changes neither
// the list nor the window; a fault further on stops the import with the
// format message, keeping what was read and listed until then.
Status ImportSerialFile(const QString& path, const QString& content, ImportedList& list, ObservationText& window);

// The file's bytes as characters, one for one.
QString SerialFileText(const QByteArray& bytes);

// The message for a file whose count could not be read or that could not be opened.
QString SerialFileFaultMessage(const QString& path, const QString& fault);

} // namespace kx
