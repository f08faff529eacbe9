/*
 * Checks how a read-back reply becomes a listing in the window and entries in a table.
 * WriteReadBackListing takes address, channel and count from the boxes for the two head lines,
 * then eight reply bytes per serial number for a quoted line and a table entry each. It returns
 * false when the reply ends before the count is reached, and what was written up to then stays.
 * Window and table both carry state over from earlier calls: the base bold flag shows in the new
 * listing, and table entries that are not rewritten remain.
 */
#include "core/serials/serialnumberlistings.h"
#include "serialnumbertestsupport.h"

#include <QTest>

using namespace kx;

namespace {
// Serial number k of a test reply: 28, k, then 4C 1A 00 16 02 and k again.
QByteArray SerialBytes(int k)
{
    // Bytes 1 and 7 both take k, so numbers with different k never look alike. Byte 7 is not a
    // real CRC, and the listing does not mind. k has to fit one byte.
    QByteArray serial = snt::Hex("28 00 4C 1A 00 16 02 00");
    serial[1] = char(k);
    serial[7] = char(k);
    return serial;
}

QString SerialOf(int k)
{
    return SerialText(SerialBytes(k), 0);
}

// Three header bytes, eight per serial number and two CRC bytes: 165 bytes for a count of 20. A
// count of 0 gives the header and the CRC alone.
QByteArray ReadBackReply(int count, int firstSerial = 1)
{
    QByteArray reply = snt::Hex("01 22 02");
    for (int k = 0; k < count; ++k)
        reply += SerialBytes(firstSerial + k);
    return WithCrc(reply);
}

// The first two gutter lines stand beside the head line and the count line and carry no number, so
// 01 lands beside the first serial number.
QString Gutter(int count)
{
    QString gutter = QStringLiteral("  \r\n\r\n");
    for (int k = 1; k <= count; ++k)
        gutter += TwoDigits(k) + QStringLiteral("\r\n");
    return gutter;
}
} // namespace

class TestReadBackListing : public QObject {
    Q_OBJECT
private slots:
    void twentySerialNumbers();
    void countZeroKeepsFirstLinePlain_data();
    void countZeroKeepsFirstLinePlain();
    void boldOnlyFromAnEarlierWriter();
    void byteShowsWithTwoDigits();
    void shortReplyEndsInsideTheLine();
    void replyEndingBeforeTheFirstSerialWritesNothing();
    void moreThanTableHoldsListsAllKeepsFirst65();
    void laterShorterReadKeepsOlderEntries();
    void countBoxNoNumberListsTheReply();
};

void TestReadBackListing::twentySerialNumbers()
{
    ObservationText window;
    ReadBackTable table;
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "20"}, ReadBackReply(20), table));

    QString text = QStringLiteral("01#设备,通道01下：\r\n20\r\n");
    for (int k = 1; k <= 20; ++k)
        text += QLatin1Char('"') + SerialOf(k) + QStringLiteral("\"\r\n");
    QCOMPARE(window.text(), text);
    // 22 lines are the head line, the count line and twenty numbers, none of them bold.
    QCOMPARE(snt::LineStyles(window), QStringList(22, QStringLiteral("nk")));
    QCOMPARE(window.gutterText(), Gutter(20));
    // Spelled out here, because SerialOf uses the library's own SerialText and could not show a
    // wrong format.
    QCOMPARE(table[0], QStringLiteral("28 01 4C 1A 00 16 02 01"));
    QCOMPARE(table[19], SerialOf(20));
    QVERIFY(table[20].isEmpty());
}

// Address and channel are cut down, not rounded: 2.9 gives 02. Numbers are filled up to two
// digits, and longer ones keep all of theirs.
void TestReadBackListing::countZeroKeepsFirstLinePlain_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("two digits") << "1" << "1" << QStringLiteral("01#设备,通道01下：");
    // Longer than the designed twelve characters: still the whole line plain.
    QTest::newRow("three digits") << "100" << "160" << QStringLiteral("100#设备,通道160下：");
    QTest::newRow("cut toward minus infinity") << "2.9" << "03" << QStringLiteral("02#设备,通道03下：");
    QTest::newRow("no number shown unchanged") << "a" << "b" << QStringLiteral("a#设备,通道b下：");
}

void TestReadBackListing::countZeroKeepsFirstLinePlain()
{
    QFETCH(QString, address);
    QFETCH(QString, channel);
    QFETCH(QString, firstLine);
    ObservationText window;
    window.setBaseBold(true); // left so by an earlier search
    ReadBackTable table;
    // A marker that a listing of no numbers has to leave in place.
    table[0] = QStringLiteral("kept");
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{address, channel, "0"}, ReadBackReply(0), table));
    QCOMPARE(window.text(), firstLine + QStringLiteral("\r\n0\r\n"));
    // The head line is formatted plain explicitly, while the count line falls back to the base
    // bold. This holds because no append follows the formatting.
    QCOMPARE(snt::LineStyles(window), (QStringList{"nk", "Bk"}));
    QCOMPARE(window.gutterText(), Gutter(0));
    QCOMPARE(table[0], QStringLiteral("kept"));
}

void TestReadBackListing::boldOnlyFromAnEarlierWriter()
{
    ObservationText window;
    window.setBaseBold(true);
    ReadBackTable table;
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "2"}, ReadBackReply(2), table));
    // The appends after the header drop its plain format: all bold now.
    QCOMPARE(snt::LineStyles(window), QStringList(4, QStringLiteral("Bk")));
    QVERIFY(window.baseBold());
}

void TestReadBackListing::byteShowsWithTwoDigits()
{
    ObservationText window;
    ReadBackTable table;
    // The bytes 0A and 00 must keep their leading zero; without it the number would not have its
    // 23 characters.
    const QByteArray reply = snt::Reply("01 22 02 28 0A 00 00 00 00 00 3C");
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "1"}, reply, table));
    QVERIFY(window.text().endsWith(QStringLiteral("\"28 0A 00 00 00 00 00 3C\"\r\n")));
    QCOMPARE(table[0], QStringLiteral("28 0A 00 00 00 00 00 3C"));
}

void TestReadBackListing::shortReplyEndsInsideTheLine()
{
    // The count raised from 20 to 21 while the 20-number reply was on its way.
    ObservationText window;
    ReadBackTable table;
    table[20] = QStringLiteral("older");
    // The 21st number would start at byte 3 + 20 * 8 = 163 of 165, where just the two CRC bytes
    // are left.
    const QByteArray reply = ReadBackReply(20);
    QVERIFY(!WriteReadBackListing(window, ReadBackBoxes{"1", "1", "21"}, reply, table));

    const QString crc = FormatHex(quint8(reply.at(reply.size() - 2))) + QLatin1Char(' ')
                        + FormatHex(quint8(reply.at(reply.size() - 1)));
    // The unfinished line shows its opening quote and the two bytes that were there, with no
    // closing quote and no line end.
    QVERIFY(window.text().endsWith(QLatin1Char('"') + SerialOf(20) + QStringLiteral("\"\r\n\"") + crc));
    QCOMPARE(window.text().count(QStringLiteral("\r\n")), 22);
    // The gutter follows the count box, not the reply, so it numbers the unfinished line too.
    QCOMPARE(window.gutterText(), Gutter(21));
    // An incomplete number must not reach the table; the entry from before stays.
    QCOMPARE(table[20], QStringLiteral("older"));
    QCOMPARE(table[19], SerialOf(20));
}

void TestReadBackListing::replyEndingBeforeTheFirstSerialWritesNothing()
{
    ObservationText window;
    window.setBaseBold(true);
    ReadBackTable table;
    // The three header bytes alone, without a CRC. The first number would start right at the end,
    // so not even its opening quote is written.
    QVERIFY(!WriteReadBackListing(window, ReadBackBoxes{"1", "1", "1"}, snt::Hex("01 22 02"), table));
    QCOMPARE(window.text(), QStringLiteral("01#设备,通道01下：\r\n1\r\n"));
    // Nothing was appended after the header, so its first line stays plain.
    QCOMPARE(snt::LineStyles(window), (QStringList{"nk", "Bk"}));
    QCOMPARE(window.gutterText(), Gutter(1));
}

void TestReadBackListing::moreThanTableHoldsListsAllKeepsFirst65()
{
    ObservationText window;
    ReadBackTable table;
    // The window lists all 70 numbers, but the table ends at index 64. Writing entries for the
    // last five would run past its end.
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "70"}, ReadBackReply(70), table));
    QCOMPARE(window.text().count(QStringLiteral("\r\n")), 72);
    QVERIFY(window.text().endsWith(QLatin1Char('"') + SerialOf(70) + QStringLiteral("\"\r\n")));
    QCOMPARE(window.gutterText(), Gutter(70));
    QCOMPARE(table[64], SerialOf(65));
}

void TestReadBackListing::laterShorterReadKeepsOlderEntries()
{
    ObservationText window;
    ReadBackTable table;
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "20"}, ReadBackReply(20, 1), table));
    // These ten numbers, 101 to 110, overwrite entries 0 to 9. Entries 10 to 19 still hold 11 to
    // 20 from the first read, so the table can mix two reads.
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "10"}, ReadBackReply(10, 101), table));
    QCOMPARE(table[0], SerialOf(101));
    QCOMPARE(table[9], SerialOf(110));
    QCOMPARE(table[10], SerialOf(11));
    QCOMPARE(table[19], SerialOf(20));
}

void TestReadBackListing::countBoxNoNumberListsTheReply()
{
    ObservationText window;
    ReadBackTable table;
    // Without a usable count the reply's length decides: 21 bytes less header and CRC are two
    // numbers. The box text still goes into the count line unchanged.
    QVERIFY(WriteReadBackListing(window, ReadBackBoxes{"1", "1", "zwei"}, ReadBackReply(2), table));
    QVERIFY(window.text().startsWith(QStringLiteral("01#设备,通道01下：\r\nzwei\r\n\"")));
    QCOMPARE(window.text().count(QStringLiteral("\r\n")), 4);
    QCOMPARE(table[1], SerialOf(2));
}

QTEST_GUILESS_MAIN(TestReadBackListing)
#include "test_readbacklisting.moc"
