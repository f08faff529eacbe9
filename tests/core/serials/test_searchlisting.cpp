/*
 * Checks the listing of a channel search and the comparison of its counts with a planned number of
 * sensors. WriteSearchListing replaces the window's text with a head line and one line per
 * channel, taking the labels from the boxes and the counts from the reply. The boxes may have
 * changed since the request went out, so the reply's length limits the lines and the request's
 * first channel stands in for an unreadable one. SearchCounts takes the same kind of reply apart
 * into channel and count, and PlanMismatchText words those that differ from the plan.
 */
#include "core/serials/searchplan.h"
#include "core/serials/serialnumberlistings.h"
#include "serialnumbertestsupport.h"

#include <QTest>

using namespace kx;
using snt::Reply;

class TestSearchListing : public QObject {
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void tenChannels();
    void replacesEarlierListingAndSetsBaseBold();
    void countsAgainstThePlan_data();
    void countsAgainstThePlan();
};

// A reply is the address, 06, 0C, one count byte per channel and two CRC bytes. The styles column
// has one entry per line of the window.
void TestSearchListing::listing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("firstChannel");
    QTest::addColumn<QString>("channelCount");
    QTest::addColumn<int>("requestFirst");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("styles");

    const QString h = QStringLiteral("01#设备下：\r\n");
    const QString found = QStringLiteral(" 发现传感器个数为：");
    // The head line is bold from the base flag; the channel lines are explicitly not bold and have
    // a colour of their own.
    const QStringList headerOnly{"Bk"};
    const QStringList oneLine{"Bk", "nb"};
    const QStringList twoLines{"Bk", "nb", "nb"};

    // Counts are shown in decimal with at least two digits: 05 stays 05, and the byte 0C becomes
    // 12.
    QTest::newRow("two channels") << "1" << "1" << "2" << 1 << Reply("01 06 0C 05 0C") //
        << h + "通道1" + found + "05\r\n通道2" + found + "12\r\n" << twoLines;
    // A0 has its top bit set and must read as 160, not as a negative number. A count of 0 still
    // gets its line.
    QTest::newRow("160 and 0") << "1" << "1" << "2" << 1 << Reply("01 06 0C A0 00") //
        << h + "通道1" + found + "160\r\n通道2" + found + "00\r\n" << twoLines;
    // The reply carries no channel numbers; they are counted up from the first channel, here 3 and
    // 4.
    QTest::newRow("first channel 3") << "1" << "3" << "2" << 3 << Reply("01 06 0C 01 02") //
        << h + "通道3" + found + "01\r\n通道4" + found + "02\r\n" << twoLines;
    QTest::newRow("zero channels: header only") << "1" << "1" << "0" << 1 << Reply("01 06 0C") //
        << h << headerOnly;
    QTest::newRow("three-digit address") << "200" << "1" << "1" << 1 << Reply("C8 06 0C 07") //
        << "200#设备下：\r\n通道1" + found + "07\r\n" << oneLine;
    // Boxes changed while the reply was on its way.
    QTest::newRow("count raised past the reply") << "1" << "1" << "3" << 1 << Reply("01 06 0C 05") //
        << h + "通道1" + found + "05\r\n" << oneLine;
    // The smaller of box and reply decides. Here the box asks for one of the two counts; in the
    // row above it asked for three and the reply held one.
    QTest::newRow("count lowered") << "1" << "1" << "1" << 1 << Reply("01 06 0C 05 06") //
        << h + "通道1" + found + "05\r\n" << oneLine;
    QTest::newRow("count no number: all counts of the reply") << "1" << "1" << "x" << 1
        << Reply("01 06 0C 05 06") << h + "通道1" + found + "05\r\n通道2" + found + "06\r\n" << twoLines;
    // Listed like zero channels, unlike an unreadable count, which lists the whole reply.
    QTest::newRow("negative count") << "1" << "1" << "-2" << 1 << Reply("01 06 0C 05") << h << headerOnly;
    // The request began at channel 4, so the reply's two counts are labelled 4 and 5.
    QTest::newRow("first channel no number: the request's channels") << "1" << "abc" << "2" << 4
        << Reply("01 06 0C 05 06") << h + "通道4" + found + "05\r\n通道5" + found + "06\r\n" << twoLines;
    QTest::newRow("address no number shown unchanged") << "abc" << "1" << "1" << 1 << Reply("01 06 0C 05")
        << "abc#设备下：\r\n通道1" + found + "05\r\n" << oneLine;
    // A header of another length than the designed ones: the colour starts
    // after it, never inside it or inside the first channel line.
    QTest::newRow("long address text") << "1234" << "1" << "1" << 1 << Reply("01 06 0C 05") //
        << "1234#设备下：\r\n通道1" + found + "05\r\n" << oneLine;
    QTest::newRow("empty address text") << "" << "1" << "1" << 1 << Reply("01 06 0C 05") //
        << "#设备下：\r\n通道1" + found + "05\r\n" << oneLine;
    // Read as the request read them: rounded, halves to the even neighbour.
    QTest::newRow("boxes rounded as the request") << "2.5" << "2.5" << "1.5" << 2 << Reply("02 06 0C 05 06")
        << "02#设备下：\r\n通道2" + found + "05\r\n通道3" + found + "06\r\n" << twoLines;
}

void TestSearchListing::listing()
{
    QFETCH(QString, address);
    QFETCH(QString, firstChannel);
    QFETCH(QString, channelCount);
    QFETCH(int, requestFirst);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QFETCH(QStringList, styles);

    ObservationText window;
    // The boxes are rounded here, not cut as in the read-back listing: in the last row address 2.5
    // gives 2, first channel 2.5 gives 2 and count 1.5 gives 2.
    WriteSearchListing(window, SearchBoxes{address, firstChannel, channelCount}, requestFirst, reply);
    QCOMPARE(window.text(), text);
    QCOMPARE(snt::LineStyles(window), styles);
}

void TestSearchListing::tenChannels()
{
    ObservationText window;
    QByteArray reply = snt::Hex("01 06 0C");
    // The counts 3, 6 up to 30 all differ, so a line with another channel's count would show.
    for (int i = 1; i <= 10; ++i)
        reply.append(char(i * 3));
    reply = WithCrc(reply);
    QCOMPARE(reply.size(), 15);
    WriteSearchListing(window, SearchBoxes{"1", "1", "10"}, 1, reply);
    const QStringList lines = window.text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 12); // header, ten channels, the empty rest after the last line end
    // Index 0 is the head line, so index 10 is channel 10 with 10 * 3 = 30 sensors.
    QCOMPARE(lines.at(10), QStringLiteral("通道10 发现传感器个数为：30"));
    QCOMPARE(snt::LineStyles(window).count(QStringLiteral("nb")), 10);
}

void TestSearchListing::replacesEarlierListingAndSetsBaseBold()
{
    ObservationText window;
    window.writeText(QStringLiteral("old\r\n"));
    // Neither the old text nor its red range may remain after the new listing.
    window.formatRange(0, 3, false, kRed);
    WriteSearchListing(window, SearchBoxes{"1", "1", "0"}, 1, Reply("01 06 0C"));
    QCOMPARE(window.text(), QStringLiteral("01#设备下：\r\n"));
    // The flag stays set after the search and so reaches whatever is written to this window next.
    QVERIFY(window.baseBold());
}

void TestSearchListing::countsAgainstThePlan_data()
{
    QTest::addColumn<QByteArray>("counts"); // one byte per channel, from channel 2 on
    QTest::addColumn<QString>("said");
    // 28 is 40 in decimal, the planned number, and a full match gives an empty text. The rows
    // below use 27 for 39 and 29 for 41.
    QTest::newRow("all as planned") << QByteArray::fromHex("282828") << QString();
    QTest::newRow("one off the bus") << QByteArray::fromHex("282728")
                                     << QStringLiteral("通道3 发现 39 个，设定 40 个");
    // Channel 3 is as planned and is left out; the two others are joined in channel order.
    QTest::newRow("two differ") << QByteArray::fromHex("002829")
                                << QStringLiteral("通道2 发现 0 个，设定 40 个；通道4 发现 41 个，设定 40 个");
}

void TestSearchListing::countsAgainstThePlan()
{
    QFETCH(QByteArray, counts);
    QFETCH(QString, said);
    // addr, 06, 0C, the counts, two CRC bytes (not checked here).
    const QByteArray reply = QByteArray::fromHex("01060C") + counts + QByteArray(2, '\0');
    const QList<ChannelCount> found = SearchCounts(reply, 2);
    // The two CRC bytes at the end must not be taken for channels, though they would read as
    // counts of 0.
    QCOMPARE(found.size(), counts.size());
    QCOMPARE(found.first().channel, 2);
    // Three counts from channel 2 on end at channel 4, which is 1 + 3.
    QCOMPARE(found.last().channel, 1 + int(counts.size()));
    QCOMPARE(PlanMismatchText(found, 40), said);
}

QTEST_GUILESS_MAIN(TestSearchListing)
#include "test_searchlisting.moc"
