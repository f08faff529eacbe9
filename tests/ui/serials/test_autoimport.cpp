/*
 * Drives the automatic import, which writes a loaded list of serials to consecutive sensor
 * positions, one entry to a tick of Timer5. A case loads a list file, presses cmdWriteAllSn, lets
 * ticks pass and then compares the frames the port collected, the dialogs and the position box
 * txtObjSensorid. That box carries the progress: a start sets it to 0 and a tick moves it on
 * before writing, so after the end it stands at the position that got no write. A start also sets
 * the timer's interval, so a test that ticks by hand must replace it after the click.
 */
#include "test_importrig.h"

#include "ui/shell/texts.h"

#include <QTest>
#include <QTimer>

using namespace kx;

namespace {
// Tests compare this with the whole list of dialog texts, so a second dialog would fail them as
// well.
const QString kEnd = QStringLiteral("操作结束");
// An interval of Timer5 that no test lasts.
constexpr int kNever = 3600 * 1000;

// The position byte of every write sent so far.
QList<int> WrittenPositions(const MemoryCommPort& port)
{
    QList<int> positions;
    // quint8 keeps positions from 128 up positive: where char is signed, 0x80 would otherwise be
    // read as -128 and not 128.
    for (const QByteArray& frame : port.written)
        positions.append(quint8(frame.at(4)));
    return positions;
}

// Both ends are included: Range(1, 3) is 1, 2, 3. With `last` below `first` the list is empty.
QList<int> Range(int first, int last)
{
    QList<int> values;
    for (int v = first; v <= last; ++v)
        values.append(v);
    return values;
}
} // namespace

// Most cases drive Timer5's ticks by hand, each followed by its write's
// verdict; the timer itself is then set to an interval it never reaches
// meanwhile.
class TestAutoImport : public QObject {
    Q_OBJECT
private slots:
    void writesTheListOnTheTimer();
    void endConditions_data();
    void endConditions();
    void stopKeepsThePositionAndStartBeginsAgain();
    void startRefusals_data();
    void startRefusals();
    void tickWaitsForTheWriteBefore();
    void negativeCountEndsOnTheFirstTick();
    void newImportStopsTheRunningImport();
};

void TestAutoImport::writesTheListOnTheTimer()
{
    ImportRig rig;
    const QStringList serials = ImportRig::Serials(3);
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), serials));
    // Set before the click, since the interval is read from the box when the import starts.
    rig.tool.setText(QStringLiteral("txtTimer5"), QStringLiteral("20"));
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    QCOMPARE(rig.tool.Timer5()->interval(), 20);
    // The closing dialog is the sign that the import is over; the frames and the box are looked at
    // after it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.tool.dialogs.texts(), QStringList{kEnd}, 10000);
    QCOMPARE(rig.tool.dialogs.messages.first().buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(rig.tool.dialogs.messages.first().title, AppTitle());
    QVERIFY(!rig.tool.Timer5()->isActive());
    // Ticks come faster than a write and its answer: a tick whose write
    // before is still out does nothing, and no entry is lost or written twice.
    QCOMPARE(rig.port.written.size(), 3);
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(rig.port.written.at(k - 1), ImportRig::WriteFrame(k, serials.at(k - 1)));
    // One past the last entry: the fourth tick moved on to 4, found no entry there and ended the
    // import.
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("4"));
    // Each answer is reported with the position box as it was when it came.
    QCOMPARE(rig.window().text(), QStringLiteral("导入到 01通道 01#位置 [成功]\r\n"
                                                 "导入到 01通道 02#位置 [成功]\r\n"
                                                 "导入到 01通道 03#位置 [成功]\r\n"));
}

void TestAutoImport::endConditions_data()
{
    QTest::addColumn<QByteArray>("modSet");
    QTest::addColumn<QStringList>("serials");
    // `ticks` includes the one that brings the closing dialog; the ticks before it must stay
    // without a dialog.
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("positionAfter");

    // Ticks 1 to 3 write, and tick 4 finds the list used up.
    QTest::newRow("list of 3") << QByteArray("1,10,40,1") << ImportRig::Serials(3) << 4 << Range(1, 3) << "4";
    // 40 writes, one silent tick, then the end.
    QTest::newRow("50 entries on 40 positions")
        << QByteArray("1,10,40,1") << ImportRig::Serials(50) << 42 << Range(1, 40) << "41";
    // Seven groups do not make a serial of eight bytes. Ticks 1 and 2 write; tick 3 ends the
    // import at position 3 without a write.
    QStringList shortThird = ImportRig::Serials(3);
    shortThird[2] = QStringLiteral("28 FF 12 34 56 00 00");
    QTest::newRow("third entry of seven groups")
        << QByteArray("1,10,40,1") << shortThird << 3 << Range(1, 2) << "3";
    // The bad entry is the second, so one write goes out and tick 2 ends the import. The good
    // third entry is not reached: a bad entry is not skipped.
    QStringList badHex = ImportRig::Serials(3);
    badHex[1] = QStringLiteral("28 FF 12 34 56 00 00 ZZ");
    QTest::newRow("entry not hexadecimal") << QByteArray("1,10,40,1") << badHex << 2 << Range(1, 1) << "2";
    // The import lists 128 of the 130 entries it states; the 129th tick has none.
    QTest::newRow("entry above 128")
        << QByteArray("1,10,160,1") << ImportRig::Serials(130) << 129 << Range(1, 128) << "129";
}

void TestAutoImport::endConditions()
{
    QFETCH(QByteArray, modSet);
    QFETCH(QStringList, serials);
    QFETCH(int, ticks);
    QFETCH(QList<int>, positions);
    QFETCH(QString, positionAfter);
    ImportRig rig(modSet);
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), serials));
    // A list above 128 entries already brings a message on import, yet what was listed can still
    // be written.
    const QStringList expected = serials.size() > 128 ? QStringList{QStringLiteral("输入的文件数据格式有误！请检查")}
                                                      : QStringList{};
    QCOMPARE(rig.tool.dialogs.texts(), expected);
    // Removes the import's message, so that the dialogs seen from here on come from the ticks.
    rig.tool.dialogs.clear();
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    QCOMPARE(rig.tool.Timer5()->interval(), 600);
    // Comes after the click, which has just set 600 ms. Left at that, the timer could add ticks of
    // its own and upset the count.
    rig.tool.Timer5()->setInterval(kNever);
    // Runs the ticks before the last. In the case of 50 entries this includes tick 41, which moves
    // the box to 41 but neither writes nor reports.
    for (int tick = 1; tick < ticks; ++tick) {
        QVERIFY(rig.tick());
        QVERIFY2(rig.tool.dialogs.messages.isEmpty(), qPrintable(QString::number(tick)));
    }
    QVERIFY(rig.tick());
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{kEnd});
    QVERIFY(!rig.tool.Timer5()->isActive());
    QCOMPARE(WrittenPositions(rig.port), positions);
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), positionAfter);
}

void TestAutoImport::stopKeepsThePositionAndStartBeginsAgain()
{
    ImportRig rig;
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), ImportRig::Serials(5)));
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    rig.tool.Timer5()->setInterval(kNever);
    // tick() also waits for the write's verdict, so entry 1 is settled before the port goes
    // silent.
    QVERIFY(rig.tick());
    rig.silence();
    // The tick is called directly here, because tick() would wait for an answer that does not
    // come. Entry 2 is thus still out when the stop is pressed.
    rig.importer().Timer5Tick();
    QTRY_COMPARE(rig.port.written.size(), 2);
    rig.tool.press(QStringLiteral("cmdStopWrite"));
    QVERIFY(!rig.tool.Timer5()->isActive());
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("2"));
    // An answer still arriving is reported.
    rig.answerLast(true);
    QVERIFY(rig.writesDone());
    QVERIFY(rig.window().text().endsWith(QStringLiteral("02#位置 [成功]\r\n")));

    // Undoes silence(), so that the writes of the second run are answered by themselves again.
    rig.answerWrites(true);
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    QVERIFY(rig.tool.Timer5()->isActive());
    rig.tool.Timer5()->setInterval(kNever);
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("0"));
    QCOMPARE(rig.window().text(), QString());
    QVERIFY(rig.tick());
    // The third frame is for position 1 again: a new start does not carry on from where the stop
    // left off.
    QCOMPARE(WrittenPositions(rig.port), (QList<int>{1, 2, 1}));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// A write that waits for its answer is never overtaken: the ticks meanwhile
// leave the position as it is, and the next tick after the answer writes the
// next entry.
void TestAutoImport::tickWaitsForTheWriteBefore()
{
    ImportRig rig;
    const QStringList serials = ImportRig::Serials(3);
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), serials));
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    rig.tool.Timer5()->setInterval(kNever);
    rig.silence();
    rig.importer().Timer5Tick();
    QTRY_COMPARE(rig.port.written.size(), 1);
    // Three ticks fall while entry 1 is unanswered. Had they moved the box, entries 2 to 4 would
    // be passed over.
    for (int k = 0; k < 3; ++k)
        rig.importer().Timer5Tick();
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("1"));
    rig.answerLast(true);
    QVERIFY(rig.writesDone());
    // The ticks that came too early were dropped, not saved up: the answer alone sets off no
    // write.
    QCOMPARE(rig.port.written.size(), 1);
    rig.answerWrites(true);
    QVERIFY(rig.tick());
    QCOMPARE(rig.port.written.last(), ImportRig::WriteFrame(2, serials.at(1)));
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("2"));
    QCOMPARE(rig.window().text(), QStringLiteral("导入到 01通道 01#位置 [成功]\r\n"
                                                 "导入到 01通道 02#位置 [成功]\r\n"));
}

void TestAutoImport::startRefusals_data()
{
    QTest::addColumn<int>("entries"); // 0: nothing imported
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message"); // a part of it; empty: none
    QTest::newRow("empty list") << 0 << "600" << "请按正确的格式，先导入正确的传感器序列号";
    // 0 is not a wrong entry, so there is no message, but the timer does not start either.
    QTest::newRow("interval 0") << 2 << "0" << QString();
    // The last two characters are the letter O, so the text looks like 600 and is no number.
    QTest::newRow("interval no number") << 2 << "6OO" << "定时时长";
    QTest::newRow("interval negative") << 2 << "-1" << "定时时长";
    // One above 65535, the largest interval accepted.
    QTest::newRow("interval past the timer") << 2 << "65536" << "定时时长";
    QTest::newRow("interval fraction") << 2 << "1.5" << "定时时长";
}

void TestAutoImport::startRefusals()
{
    QFETCH(int, entries);
    QFETCH(QString, interval);
    QFETCH(QString, message);
    ImportRig rig;
    if (entries > 0)
        rig.importFile(rig.writeList(QStringLiteral("list.txt"), ImportRig::Serials(entries)));
    // The text, the position 7 and the running Timer2 are put there to be changed: a refused start
    // still clears the window, resets the position and stops the temperature cycle.
    rig.window().writeText(QStringLiteral("earlier text"));
    rig.tool.setText(QStringLiteral("txtTimer5"), interval);
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("7"));
    rig.tool.Timer2()->start(1000); // a running temperature cycle
    rig.tool.click(QStringLiteral("cmdWriteAllSn"));
    QVERIFY(!rig.tool.Timer5()->isActive());
    QVERIFY(!rig.tool.Timer2()->isActive());
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("0"));
    QCOMPARE(rig.window().text(), QString());
    if (message.isEmpty()) {
        QVERIFY(rig.tool.dialogs.messages.isEmpty());
    } else {
        // Exactly one message: the first reason found ends the start, with no second dialog after
        // it.
        QCOMPARE(rig.tool.dialogs.messages.size(), 1);
        QVERIFY2(rig.tool.dialogs.messages.first().text.contains(message),
                 qPrintable(rig.tool.dialogs.messages.first().text));
    }
    QVERIFY(rig.port.written.isEmpty());
}

void TestAutoImport::negativeCountEndsOnTheFirstTick()
{
    ImportRig rig;
    // writeFile() puts down the bytes as given, so the file can state a count of -3 with no
    // entries behind it.
    rig.importFile(rig.writeFile(rig.tool.folder() + QStringLiteral("/txt/neg.txt"), "-3\r\n"));
    rig.tool.dialogs.clear(); // the format message: no entry 1 for the check window
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    // Unlike an empty list, a negative count does not stop the start itself; the end comes with
    // the first tick, before a write.
    QVERIFY(rig.tool.Timer5()->isActive());
    rig.tool.Timer5()->setInterval(kNever);
    QVERIFY(rig.tick());
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{kEnd});
    QVERIFY(!rig.tool.Timer5()->isActive());
    QVERIFY(rig.port.written.isEmpty());
}

void TestAutoImport::newImportStopsTheRunningImport()
{
    // Positions 1 and 2 from one list must not be followed by position 3
    // from another.
    ImportRig rig;
    // Five entries, so that after two ticks the import still has three to go when the second list
    // arrives.
    rig.importFile(rig.writeList(QStringLiteral("a.txt"), ImportRig::Serials(5)));
    QVERIFY(rig.tool.click(QStringLiteral("cmdWriteAllSn")));
    rig.tool.Timer5()->setInterval(kNever);
    QVERIFY(rig.tick());
    QVERIFY(rig.tick());
    rig.importFile(rig.writeList(QStringLiteral("b.txt"), ImportRig::Serials(3)));
    // The import ends with the loading of the new list and without the closing dialog. Writing the
    // new list takes a new start, which begins at position 1.
    QVERIFY(!rig.tool.Timer5()->isActive());
    QCOMPARE(WrittenPositions(rig.port), (QList<int>{1, 2}));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestAutoImport)
#include "test_autoimport.moc"
