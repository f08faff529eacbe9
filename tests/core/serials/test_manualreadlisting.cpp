/*
 * Checks what the observation window shows after one serial number is read by hand, and which
 * position is offered for the next read. The listing rows give a request and a raw reply to
 * WriteManualReadListing and compare the text and the style of each line. The next position is a
 * calculation of its own and needs no window.
 */
#include "core/serials/serialnumberlistings.h"
#include "serialnumbertestsupport.h"

#include <QTest>

using namespace kx;
using snt::Reply;

class TestManualReadListing : public QObject {
    Q_OBJECT
private slots:
    void listing_data();
    void listing();
    void nextPosition_data();
    void nextPosition();
};

void TestManualReadListing::listing_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("styles");

    // One entry per line of the listing. The heading looks the same in both lists; the other two
    // lines turn blue for success and red for failure.
    const QStringList blue{"Bk", "Bb", "Bb"};
    const QStringList red{"Bk", "Br", "Br"};
    QTest::newRow("recognised") << 1 << 1 << 1 << Reply("01 22 01 28 FF 4C 1A 00 16 02 9B")
        << QStringLiteral("01#设备下：\r\n通道 01 编号01 ->序列号：识别  [成功]\r\n\"28 FF 4C 1A 00 16 02 9B\"\r\n")
        << blue;
    QTest::newRow("every byte two digits") << 1 << 1 << 1 << Reply("01 22 01 28 0A 00 00 00 00 00 3C")
        << QStringLiteral("01#设备下：\r\n通道 01 编号01 ->序列号：识别  [成功]\r\n\"28 0A 00 00 00 00 00 3C\"\r\n")
        << blue;
    // Eight zero bytes count as a failed read, and so do eight FF bytes in the next row. The bytes
    // are still shown.
    QTest::newRow("no sensor") << 1 << 2 << 7 << Reply("01 22 01 00 00 00 00 00 00 00 00")
        << QStringLiteral("01#设备下：\r\n通道 02 编号07 ->序列号：识别  [失败]\r\n\"00 00 00 00 00 00 00 00\"\r\n")
        << red;
    // Numbers are padded to two digits but not cut to two: 1 becomes 01, 250 and 160 stay whole.
    QTest::newRow("three digits") << 250 << 10 << 160 << Reply("FA 22 01 FF FF FF FF FF FF FF FF")
        << QStringLiteral("250#设备下：\r\n通道 10 编号160 ->序列号：识别  [失败]\r\n\"FF FF FF FF FF FF FF FF\"\r\n")
        << red;
    // A reply too short for a serial number shows the bytes it has.
    QTest::newRow("short reply") << 1 << 1 << 3 << snt::Hex("01 22 01 28 FF")
        << QStringLiteral("01#设备下：\r\n通道 01 编号03 ->序列号：识别  [成功]\r\n\"28 FF\"\r\n") << blue;
    // Two serial bytes, 28 FF, still count as success in the row above; with none the read has
    // failed and the quotes stay empty.
    QTest::newRow("no serial byte at all") << 1 << 1 << 3 << snt::Hex("01 22 01")
        << QStringLiteral("01#设备下：\r\n通道 01 编号03 ->序列号：识别  [失败]\r\n\"\"\r\n") << red;
}

void TestManualReadListing::listing()
{
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(int, position);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QFETCH(QStringList, styles);

    ObservationText window;
    // The window starts with text and a blue range, so the test also shows that a new listing
    // replaces both.
    window.writeText(QStringLiteral("earlier listing"));
    window.formatRange(0, 5, false, kBlue);
    WriteManualReadListing(window, ManualReadRequest{quint8(address), quint8(channel), quint8(position)}, reply);
    QCOMPARE(window.text(), text);
    QCOMPARE(snt::LineStyles(window), styles);
}

// The channel has 40 positions. One is added below 40, and from 40 on it starts again at 1, so 200
// gives 1 as well. A fraction is not rounded: 2.5 gives 3.5.
void TestManualReadListing::nextPosition_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<QString>("next");
    QTest::newRow("1 of 40") << 1.0 << "2";
    QTest::newRow("39 of 40") << 39.0 << "40";
    QTest::newRow("40 of 40 starts again") << 40.0 << "1";
    QTest::newRow("above the channel") << 200.0 << "1";
    QTest::newRow("0") << 0.0 << "1";
    QTest::newRow("taken as written") << 2.5 << "3.5";
}

void TestManualReadListing::nextPosition()
{
    QFETCH(double, written);
    QFETCH(QString, next);
    QCOMPARE(NextReadPosition(written, 40), next);
}

QTEST_GUILESS_MAIN(TestManualReadListing)
#include "test_manualreadlisting.moc"
