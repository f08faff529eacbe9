#pragma once
#include "core/common/result.h"
#include "core/protocol/frames.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// A module's serial-number memory as a record: what each position of each
// channel holds, kept in a backup file of its own (every channel in use,
// every position up to the sensors per channel, up to 160), and what two
// such records tell apart.
namespace kx {

struct MemoryImage {
    int address = 0;
    QDateTime taken;
    // Channel (1 to 10) -> the serial number of each position, position 1
    // first, as "28 FF 4C 1A 00 16 02 9B"; an empty text: the position holds
    // no sensor (all FF or all 00 in the module).
    QMap<int, QStringList> channels;

    int positions() const; // the most positions of any channel
    QString serialAt(int channel, int position) const;
};

// The serial-number text of eight bytes, or empty for an empty position
// (all FF or all 00).
QString StoredSerialText(const QByteArray& eightBytes);
// The bytes a position is written with: the serial number's, or all FF for
// an empty text (a position without a sensor). Nothing for a text that is
// not eight hexadecimal groups.
std::optional<SerialBytes> StoredSerialBytes(const QString& serial);
// A write reply (addr, 22, 0C, status, the 8 bytes, CRC) that says the
// module stored these bytes.
bool WriteStored(const QByteArray& reply, const SerialBytes& serial);

// The serial numbers of a read-back reply (addr, 22, 02, 8 bytes per
// position, CRC): up to `positions` of them, as StoredSerialText gives them.
QStringList ReadBackSerials(const QByteArray& reply, int positions);

// The backup file, UTF-8, one line per position, CR LF:
//   KX7300E 序列号备份
//   设备地址,1
//   时间,2026-12-18 09:40:05
//   通道,位置,序列号,检查
//   1,1,28 FF 4C 1A 00 16 02 9B,正确
//   1,2,,空
//   1,3,28 FF 4C 1A 00 16 02 00,CRC错误
//   1,4,28 FF 4C 1A 00 16 02 9B,正确 与1#重复
QByteArray MemoryFileBytes(const MemoryImage& image);
// Reads a backup file back; refuses a file that is not one, naming the
// line at fault.
Result<MemoryImage> ParseMemoryFile(const QByteArray& bytes);
// "模块1_序列号_20261218-094005.csv"
QString MemoryFileName(int address, const QDateTime& taken);

// One position whose serial number differs between what was expected and
// what was found.
struct MemoryDifference {
    enum class Kind {
        Different, // both hold a sensor, not the same one
        Missing,   // expected holds one, found is empty
        Extra,     // found holds one where expected is empty
    };
    Kind kind = Kind::Different;
    int channel = 0;
    int position = 0;
    QString expected;
    QString found;
};

// Position by position, over the channels and positions of `expected`.
QList<MemoryDifference> VerifyMemory(const MemoryImage& expected, const MemoryImage& found);
// "通道3 7#：不同 28 03 07 … ≠ 28 03 0A …", "通道3 40#：缺少 28 …", "通道3 41#：多出 28 …"
QString DifferenceText(const MemoryDifference& difference);

// What changed between two records of one installation, sensor by sensor.
struct MemoryChange {
    enum class Kind {
        Replaced, // another sensor now at a position
        Moved,    // the same sensor at other positions
        Added,    // a sensor now where there was none
        Removed,  // a sensor gone, nothing in its place
    };
    Kind kind = Kind::Replaced;
    int channel = 0;       // where it was (Moved, Removed, Replaced) or is (Added)
    int position = 0;
    int toChannel = 0;     // Moved: where it is now
    int toPosition = 0;
    QString before;
    QString after;
};
QList<MemoryChange> CompareMemory(const MemoryImage& before, const MemoryImage& after);
// "通道3 7#：原 28 03 07 00 00 00 00 5A → 现 28 03 0A 00 00 00 00 C4",
// "通道3 7# → 通道3 8#：28 …", "通道3 41#：新增 28 …", "通道3 40#：移除 28 …"
QString ChangeText(const MemoryChange& change);

} // namespace kx
