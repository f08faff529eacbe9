// The module's serial memory as a record: the backup file written and read
// back, and what a verify and a compare tell apart.
#include "core/serials/memoryimage.h"

#include <QTest>

using namespace kx;

namespace {
// The last byte, 59, is the CRC of the seven before it, so the backup's check column says 正确 for
// this number. The round trip swaps it for 00 to get CRC错误.
const QString kA = QStringLiteral("28 FF 4C 1A 00 16 02 59");
const QString kB = QStringLiteral("28 01 02 03 04 00 00 BC");
const QString kC = QStringLiteral("28 03 0A 00 00 00 00 C4");
const QString kD = QStringLiteral("28 03 07 00 00 00 00 5A");

// Address and time are fixed, so two images built here differ in their channels alone. The time
// has whole seconds because the file's time line carries nothing finer, and a millisecond part
// would not come back equal.
MemoryImage Image(const QMap<int, QStringList>& channels)
{
    MemoryImage image;
    image.address = 5;
    image.taken = QDateTime(QDate(2026, 12, 18), QTime(9, 40, 5));
    image.channels = channels;
    return image;
}
} // namespace

// QtTest runs the private slots in turn. A slot ending in _data fills the rows, and the slot of
// the same name without it then runs once per row.
class TestMemoryImage : public QObject {
    Q_OBJECT
private slots:
    void fileRoundTrip();
    void fileRefusals_data();
    void fileRefusals();
    void readBackReply();
    void writeReply();
    void verify();
    void compare_data();
    void compare();
};

void TestMemoryImage::fileRoundTrip()
{
    // The empties fall at k = 3, 10, 17 up to 157, that is positions 4, 11, 18 up to 158. Position
    // 160 (k = 159, remainder 5) holds a number, so the list does not end in an empty entry.
    QStringList many;
    for (int k = 0; k < 160; ++k)
        many.append(k % 7 == 3 ? QString() : kA); // 160 positions, empties and duplicates among them
    // Channel 1 has one position for each wording of the check column: good, empty, wrong CRC, and
    // a repeat of position 1. Channel 10 is full of the same number, yet the repeat is expected to
    // name 1# alone, so duplicates are told within a channel.
    const MemoryImage image = Image({{1, {kA, QString(), QStringLiteral("28 FF 4C 1A 00 16 02 00"), kA}}, {10, many}});
    const QByteArray bytes = MemoryFileBytes(image);
    const QString text = QString::fromUtf8(bytes);
    QVERIFY(text.startsWith(QStringLiteral("KX7300E 序列号备份\r\n设备地址,5\r\n时间,2026-12-18 09:40:05\r\n通道,位置,序列号,检查\r\n")));
    // The line ends on both sides make this match a whole line, not a part of a longer one.
    QVERIFY(text.contains(QStringLiteral("\r\n1,2,,空\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n1,3,28 FF 4C 1A 00 16 02 00,CRC错误\r\n")));
    QVERIFY(text.contains(QStringLiteral("\r\n1,4,28 FF 4C 1A 00 16 02 59,正确 与1#重复\r\n")));
    // Just the start is matched, because the check column of this line goes on to name the other
    // positions holding the same number.
    QVERIFY(text.contains(QStringLiteral("\r\n10,160,")));

    const Result<MemoryImage> back = ParseMemoryFile(bytes);
    QVERIFY2(back.ok(), qPrintable(back.refusal()));
    QCOMPARE(back->address, 5);
    QCOMPARE(back->taken, image.taken);
    // The wrong CRC and the duplicates must come back as they were. The check column informs the
    // reader of the file and is no ground for refusing a line.
    QCOMPARE(back->channels, image.channels);
    // The longest channel counts: 160 from channel 10, not the sum of 4 and 160.
    QCOMPARE(back->positions(), 160);
    QCOMPARE(MemoryFileName(5, image.taken), QStringLiteral("模块5_序列号_20261218-094005.csv"));
}

void TestMemoryImage::fileRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QByteArray head = "KX7300E \xE5\xBA\x8F\xE5\x88\x97\xE5\x8F\xB7\xE5\xA4\x87\xE4\xBB\xBD\r\n"; // 序列号备份
    // Four complete lines as the writer makes them, so the rows that build on this can fail at
    // nothing but what they add.
    const QByteArray top = head + QStringLiteral("设备地址,1\r\n时间,2026-12-18 09:40:05\r\n通道,位置,序列号,检查\r\n").toUtf8();
    QTest::newRow("not a backup") << QByteArray("\"28 FF\"\r\n") << QStringLiteral("第 1 行");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("第 1 行");
    QTest::newRow("no address") << head + QStringLiteral("设备地址,x\r\n时间,2026-12-18 09:40:05\r\n通道,位置,序列号,检查\r\n").toUtf8()
                                << QStringLiteral("第 2 行");
    // One past the last channel; the next row is one past the last position. The round trip above
    // shows that channel 10 and position 160 are still taken.
    QTest::newRow("channel 11") << top + "11,1,,x\r\n" << QStringLiteral("第 5 行");
    QTest::newRow("position 161") << top + "1,161,,x\r\n" << QStringLiteral("第 5 行");
    QTest::newRow("bad serial") << top + "1,1,28 FF 4C,x\r\n" << QStringLiteral("第 5 行");
    QTest::newRow("a position left out") << top + "1,1,,x\r\n1,3,,x\r\n" << QStringLiteral("第 6 行");
    QTest::newRow("a field too many") << top + "1,1,,x,y\r\n" << QStringLiteral("第 5 行");
}

void TestMemoryImage::fileRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const Result<MemoryImage> image = ParseMemoryFile(bytes);
    QVERIFY(!image.ok());
    // The line number is checked and the rest of the wording left free; on a failure the whole
    // refusal is printed.
    QVERIFY2(image.refusal().contains(says), qPrintable(image.refusal()));
}

void TestMemoryImage::readBackReply()
{
    // addr, 22, 02, three positions: a sensor, all FF, all 00; then a CRC.
    const QByteArray reply = QByteArray::fromHex("052202") + QByteArray::fromHex("28FF4C1A00160259")
        + QByteArray(8, '\xFF') + QByteArray(8, '\0') + QByteArray(2, '\x11');
    // All FF and all 00 both read as an empty position, but they keep their place in the list, so
    // later positions do not shift.
    QCOMPARE(ReadBackSerials(reply, 3), (QStringList{kA, QString(), QString()}));
    // The 29 bytes less three of header leave 26, which is three numbers of eight and the two CRC
    // bytes.
    QCOMPARE(ReadBackSerials(reply, 5).size(), 3); // no more than the reply holds
    // Twelve bytes less the header's three and two for the CRC leave seven, one short of a serial
    // number.
    QCOMPARE(ReadBackSerials(reply.left(12), 3), QStringList()); // cut inside the first
}

void TestMemoryImage::writeReply()
{
    const SerialBytes bytes = *StoredSerialBytes(kA);
    // Bytes 4 to 11 repeat the serial number that was sent. The last two are plain letters in the
    // place of the CRC, so the acceptance below shows that WriteStored does not judge the CRC.
    const QByteArray stored = QByteArray::fromHex("05220C28") + QByteArray::fromHex("28FF4C1A00160259") + "CC";
    QVERIFY(WriteStored(stored, bytes));
    QByteArray refused = stored;
    // Byte 3 must be 28 for the write to count as stored, even when the serial number behind it is
    // right.
    refused[3] = 0x00;
    QVERIFY(!WriteStored(refused, bytes));
    QByteArray other = stored;
    // Byte 11 is the last of the repeated serial number, 59 in kA. One differing byte is enough to
    // deny the write.
    other[11] = 0x00;
    QVERIFY(!WriteStored(other, bytes));
    // An empty position is stored as eight FF, which ReadBackSerials turns back into an empty
    // entry.
    QCOMPARE(*StoredSerialBytes(QString()), (SerialBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    QVERIFY(!StoredSerialBytes(QStringLiteral("28 FF 4C")));
    QVERIFY(!StoredSerialBytes(QStringLiteral("28 FF 4C 1A 00 16 02 5G")));
}

void TestMemoryImage::verify()
{
    // Verify goes position by position: kC expected at 3 but found at 4 is told as missing there
    // and extra here, not as a move. Channel 4 is in the found image alone and yields no
    // difference, so the expected image decides which channels are looked at.
    const MemoryImage expected = Image({{3, {kA, kB, kC, QString()}}});
    const MemoryImage found = Image({{3, {kA, kD, QString(), kC}}, {4, {kA}}});
    const QList<MemoryDifference> d = VerifyMemory(expected, found);
    QStringList texts;
    for (const MemoryDifference& one : d)
        texts.append(DifferenceText(one));
    QCOMPARE(texts, (QStringList{QStringLiteral("通道3 2#：不同 应为 %1，实为 %2").arg(kB, kD),
                                 QStringLiteral("通道3 3#：缺少 %1").arg(kC),
                                 QStringLiteral("通道3 4#：多出 %1").arg(kC)}));
    QVERIFY(VerifyMemory(expected, expected).isEmpty());
}

// Compare follows the serial number rather than the position. One found in both images at
// different places is a move; the replaced, removed and added wordings are for numbers that are in
// one image alone.
void TestMemoryImage::compare_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("told");
    const QString e;
    QTest::newRow("same") << QStringList{kA, kB} << QStringList{kA, kB} << QStringList{};
    QTest::newRow("a sensor replaced")
        << QStringList{kA, kD, kB} << QStringList{kA, kC, kB}
        << QStringList{QStringLiteral("通道3 2#：原 %1 → 现 %2").arg(kD, kC)};
    // kB is gone from position 2 and kC now stands there. This must read as a removal and a move,
    // not as kB replaced by kC.
    QTest::newRow("one off the bus: the rest moved up by a search")
        << QStringList{kA, kB, kC} << QStringList{kA, kC, e}
        << QStringList{QStringLiteral("通道3 2#：移除 %1").arg(kB), QStringLiteral("通道3 3# → 通道3 2#：%1").arg(kC)};
    QTest::newRow("added where there was none")
        << QStringList{kA, e} << QStringList{kA, kB} << QStringList{QStringLiteral("通道3 2#：新增 %1").arg(kB)};
    // Both numbers are still present, so two moves are told, in the order of their earlier
    // positions.
    QTest::newRow("swapped")
        << QStringList{kA, kB} << QStringList{kB, kA}
        << QStringList{QStringLiteral("通道3 1# → 通道3 2#：%1").arg(kA), QStringLiteral("通道3 2# → 通道3 1#：%1").arg(kB)};
}

void TestMemoryImage::compare()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, told);
    QStringList texts;
    for (const MemoryChange& change : CompareMemory(Image({{3, before}}), Image({{3, after}})))
        texts.append(ChangeText(change));
    QCOMPARE(texts, told);
}

QTEST_APPLESS_MAIN(TestMemoryImage)
#include "test_memoryimage.moc"
