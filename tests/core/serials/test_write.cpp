/*
 * Checks the steps of writing a serial number to a sensor without any device: hex text becomes a
 * byte, the boxes become a request frame, the reply becomes a coloured line in the window, and the
 * position box is moved on to the next entry. Replies and expected frames are given as bytes, and
 * boxes as the text a user would type. The two stepping functions take and return plain values, so
 * a single checker serves both, with the same columns for each.
 */
#include "core/serials/observationtext.h"
#include "core/serials/serialwrite.h"

#include "testfiles.h"

#include <QTest>

using namespace kx;

namespace {
WriteBoxes ExampleBoxes()
{
    WriteBoxes boxes;
    boxes.address = QStringLiteral("1");
    boxes.channel = QStringLiteral("01");
    boxes.position = QStringLiteral("1");
    const char* groups[8] = {"28", "FF", "12", "34", "56", "00", "00", "AB"};
    for (int i = 0; i < 8; ++i)
        boxes.serial[static_cast<size_t>(i)] = QString::fromLatin1(groups[i]);
    return boxes;
}

// Rows of a step of the position box: the box before, SensorsPerChannel,
// ImportedCount; the action, the box after and the entry to write.
void AddStepColumns()
{
    // Has to run before the first row is added. Names and types must match the QFETCH lines of
    // CheckStep, which looks the columns up by name.
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("sensors");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("entry");
}

// The result type is deduced from the function passed, so StepNext and StepAutoImport share this
// body; their Action enums differ and are therefore compared as int. A failed comparison returns
// from this helper alone, so callers keep the call as their last statement.
template <typename Step>
void CheckStep(Step (*step)(const QString&, int, int))
{
    QFETCH(QString, position);
    QFETCH(int, sensors);
    QFETCH(int, count);
    QFETCH(int, action);
    QFETCH(QString, after);
    QFETCH(int, entry);
    const Step result = step(position, sensors, count);
    QCOMPARE(int(result.action), action);
    QCOMPARE(result.positionText, after);
    QCOMPARE(result.entry, entry);
}
} // namespace

class TestWrite : public QObject {
    Q_OBJECT
private slots:
    void hexByte_data();
    void hexByte();
    void exampleFrame();
    void boxesAreCutAndChecked_data();
    void boxesAreCutAndChecked();
    void resultLines_data();
    void resultLines();
    void stepNext_data();
    void stepNext();
    void stepAutoImport_data();
    void stepAutoImport();
};

void TestWrite::hexByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("28") << "28" << 0x28;
    QTest::newRow("0A") << "0A" << 0x0A;
    QTest::newRow("one digit lower case") << "a" << 0x0A;
    QTest::newRow("blanks around") << " ff " << 0xFF;
    QTest::newRow("leading zeros") << "0028" << 0x28;
    QTest::newRow("zero") << "0" << 0;
    // The value is limited, not the length: 0028 passes above, while 100 is 256 and does not fit a
    // byte.
    QTest::newRow("100") << "100" << -1;
    QTest::newRow("G1") << "G1" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("minus") << "-1" << -1;
    QTest::newRow("0x prefix") << "0x28" << -1;
    QTest::newRow("inner blank") << "2 8" << -1;
}

void TestWrite::hexByte()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<quint8> byte = HexByte(text);
    if (value < 0)
        QVERIFY(!byte);
    else
        QCOMPARE(byte, std::optional<quint8>(quint8(value)));
}

void TestWrite::exampleFrame()
{
    const Result<QByteArray> request = BuildWriteRequest(ExampleBoxes());
    QVERIFY(request);
    // Address 01, then 22 0C, channel 01, position 01, the eight serial bytes and two closing
    // bytes: 5 + 8 + 2 = 15.
    QCOMPARE(*request, Hex("01 22 0C 01 01 28 FF 12 34 56 00 00 AB F4 27"));
}

void TestWrite::boxesAreCutAndChecked_data()
{
    QTest::addColumn<int>("box"); // 0 address, 1 channel, 2 position, 3 + i check-window box i
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("frameStart"); // empty: refused
    QTest::addColumn<QString>("named");         // a part of the refusal
    QTest::newRow("position cut down") << 2 << "5.9" << Hex("01 22 0C 01 05") << QString();
    QTest::newRow("address 255") << 0 << "255" << Hex("FF 22 0C 01 01") << QString();
    QTest::newRow("address 256") << 0 << "256" << QByteArray() << "地址";
    QTest::newRow("channel no number") << 1 << "x" << QByteArray() << "通道号";
    QTest::newRow("position negative") << 2 << "-0.5" << QByteArray() << "传感器序号";
    // 3 + 4 selects serial[4]; the refusal counts from one and names it as group 5.
    QTest::newRow("check box 100") << 3 + 4 << "100" << QByteArray() << "第5组";
    QTest::newRow("check box empty") << 3 + 0 << "" << QByteArray() << "第1组";
}

void TestWrite::boxesAreCutAndChecked()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QByteArray, frameStart);
    QFETCH(QString, named);
    WriteBoxes boxes = ExampleBoxes();
    // Pointers let a row replace one box by its index while the others keep values that pass, so a
    // refusal can come from that box alone.
    QString* target[3] = {&boxes.address, &boxes.channel, &boxes.position};
    if (box < 3)
        *target[box] = text;
    else
        boxes.serial[static_cast<size_t>(box - 3)] = text;
    const Result<QByteArray> request = BuildWriteRequest(boxes);
    if (frameStart.isEmpty()) {
        QVERIFY(!request);
        QVERIFY2(request.refusal().contains(named), qPrintable(request.refusal()));
    } else {
        QVERIFY2(request, qPrintable(request.refusal()));
        QCOMPARE(request->size(), 15);
        QCOMPARE(request->left(5), frameStart);
    }
}

void TestWrite::resultLines_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("line");
    QTest::addColumn<quint32>("color");
    // The replies of the first two rows differ in the fourth byte alone: 28 gives success and 00
    // failure. A reply too short to hold that byte counts as a failure too.
    const QByteArray ok = Hex("01 22 0C 28 28 FF 12 34 56 00 00 AB 00 00");
    QTest::newRow("success") << ok << "1" << "5" << "导入到 01通道 05#位置 [成功]\r\n" << kBlue;
    QTest::newRow("failure") << Hex("01 22 0C 00 28 FF 12 34 56 00 00 AB 00 00") << "01" << "120"
                             << "导入到 01通道 120#位置 [失败]\r\n" << kRed;
    QTest::newRow("short reply") << Hex("01 22 0C") << "1" << "1" << "导入到 01通道 01#位置 [失败]\r\n" << kRed;
    QTest::newRow("no number shown as it is") << ok << "x" << "2.5" << "导入到 x通道 2.5#位置 [成功]\r\n" << kBlue;
}

void TestWrite::resultLines()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, channel);
    QFETCH(QString, position);
    QFETCH(QString, line);
    QFETCH(quint32, color);
    ObservationText window;
    window.setBaseBold(true);
    window.writeText(QStringLiteral("本次共导入1个序列号\r\n"));
    // Taken before the append, so that the checks can tell the new line from the text already
    // there, which must stay black.
    const int start = window.length();
    AppendWriteResult(window, channel, position, reply);
    QCOMPARE(window.text().mid(start), line);
    QCOMPARE(window.colorAt(0), kBlack);
    QCOMPARE(window.colorAt(start), color);
    QCOMPARE(window.colorAt(window.length() - 1), color);
    // A success line is not bold whatever the base; a failure line keeps the base.
    QCOMPARE(window.boldAt(start), color == kRed);
}

void TestWrite::stepNext_data()
{
    AddStepColumns();
    using A = NextStep::Action;
    QTest::newRow("1 to 2") << "1" << 40 << 3 << int(A::Write) << "2" << 2;
    // 3 + 1 = 4 is past the 3 entries, so the box wraps to 1 and entry 1 is written at once.
    // Running past the sensors, as in the next row, also sets 1 but writes nothing.
    QTest::newRow("past the list back to entry 1") << "3" << 40 << 3 << int(A::Write) << "1" << 1;
    QTest::newRow("past the channel") << "2" << 2 << 5 << int(A::BackToFirst) << "1" << 0;
    QTest::newRow("101 is the last") << "101" << 160 << 128 << int(A::Last) << "101" << 0;
    QTest::newRow("100 writes 101") << "100" << 160 << 128 << int(A::Write) << "101" << 101;
    // The whole part decides: 100 is below 101, so entry 101 is written. The box text is raised by
    // one and keeps its fraction.
    QTest::newRow("100.9 cut to 100") << "100.9" << 160 << 128 << int(A::Write) << "101.9" << 101;
    QTest::newRow("empty list advances") << "4" << 40 << 0 << int(A::EmptyList) << "5" << 0;
    QTest::newRow("negative list") << "4" << 40 << -3 << int(A::EmptyList) << "5" << 0;
    QTest::newRow("no number") << "abc" << 40 << 3 << int(A::NoNumber) << "abc" << 0;
    // No lower bound applies: -5 + 1 = -4 comes back as the entry to write.
    QTest::newRow("below the list") << "-5" << 40 << 3 << int(A::Write) << "-4" << -4;
}

void TestWrite::stepNext()
{
    CheckStep(StepNext);
}

void TestWrite::stepAutoImport_data()
{
    AddStepColumns();
    using A = AutoStep::Action;
    QTest::newRow("first tick") << "0" << 40 << 3 << int(A::Write) << "1" << 1;
    QTest::newRow("last entry") << "2" << 40 << 3 << int(A::Write) << "3" << 3;
    QTest::newRow("past the list") << "3" << 40 << 3 << int(A::End) << "4" << 0;
    QTest::newRow("last position") << "39" << 40 << 50 << int(A::Write) << "40" << 40;
    // 40 + 1 = 41 is past the sensors though not past the 50 entries, so the box advances and
    // nothing is written. The next tick finds 41 and ends, leaving the box as it is.
    QTest::newRow("silent tick") << "40" << 40 << 50 << int(A::Silent) << "41" << 0;
    QTest::newRow("then the end") << "41" << 40 << 50 << int(A::End) << "41" << 0;
    QTest::newRow("negative list") << "0" << 40 << -1 << int(A::End) << "1" << 0;
    QTest::newRow("no number") << "x" << 40 << 3 << int(A::End) << "x" << 0;
    // The stated count of 130 is the limit here, not 128, and the stop at 101 known from StepNext
    // does not apply.
    QTest::newRow("entry above 128") << "128" << 160 << 130 << int(A::Write) << "129" << 129;
}

void TestWrite::stepAutoImport()
{
    CheckStep(StepAutoImport);
}

QTEST_GUILESS_MAIN(TestWrite)
#include "test_write.moc"
