/*
 * Drives the import frame through its buttons and boxes, then checks the listing, the messages,
 * the status frame and the bytes that reached the memory port. Each test builds its own ImportRig,
 * so no list, box or reply setting passes from one test to the next. The usual path is to import a
 * list file through the fake open dialog, step with cmdFirst or cmdWriteNext, and compare the
 * request with the frame that WriteFrame builds. Where a write is refused, port.written must stay
 * empty while the message or the light tells the user why.
 */
#include "test_importrig.h"

#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "core/protocol/crc16.h"
#include "link/linkmaster.h"

#include <QDir>
#include <QTest>

using namespace kx;

class TestImportWindow : public QObject {
    Q_OBJECT
private slots:
    void importsThroughTheDialog();
    void cancelOrFaultyFileChangesNothing_data();
    void cancelOrFaultyFileChangesNothing();
    void countZeroShowsTheFormatMessage();
    void firstAndNextStepThroughTheList();
    void nextPastTheChannelGoesBackWithoutWriting();
    void nextPastPosition100IsTheLast();
    void emptyListWritesNothing();
    void refusedBoxesSendNothing_data();
    void refusedBoxesSendNothing();
    void closedPortShowsTheRequestAndRed();
};

void TestImportWindow::importsThroughTheDialog()
{
    ImportRig rig;
    const QString path = rig.writeList(QStringLiteral("list.txt"), ImportRig::Serials(3));
    rig.importFile(path);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
    const Dialogs::FileRequest request = rig.tool.dialogs.fileRequests.last();
    QCOMPARE(request.title, QStringLiteral("打开文件"));
    QCOMPARE(request.folder, rig.tool.folder() + QStringLiteral("/txt/"));
    QCOMPARE(request.filter, QStringLiteral("序列号文件 (*.txt);;所有文件（*） (*)"));
    QCOMPARE(request.fileName, QString());
    QCOMPARE(rig.tool.lastFileName(), path);

    QVERIFY(rig.window().text().startsWith(QStringLiteral("本次共导入3个序列号\r\n\"")));
    // The check boxes hold one group each, so entry 1, "28 01 A0 34 56 00 00 07", must come back
    // as eight texts starting with "28" and "01".
    QCOMPARE(rig.checkWindow(), ImportRig::Serials(3).first().split(' '));
    // The import leaves the write boxes alone.
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("01"));

    // The next dialog starts with the file chosen last.
    rig.importFile(path);
    QCOMPARE(rig.tool.dialogs.fileRequests.last().fileName, path);
}

void TestImportWindow::cancelOrFaultyFileChangesNothing_data()
{
    QTest::addColumn<QString>("file");    // empty: the dialog is cancelled
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("formatMessage");
    // A cancelled dialog returns an empty path and is answered with the format message, not with
    // silence.
    QTest::newRow("cancelled") << QString() << QByteArray() << true;
    // The empty content keeps the test from creating the file, so the import meets a path that
    // does not exist.
    QTest::newRow("missing file") << QStringLiteral("gone.txt") << QByteArray() << false;
    QTest::newRow("no count") << QStringLiteral("bad.txt") << QByteArray("\"28 FF 12 34 56 00 00 AB\"\r\n") << false;
    // 40000 is above 32767, the most a signed 16-bit count can hold. The count line alone is
    // enough for the refusal, so the file needs no entries.
    QTest::newRow("count past 16 bits") << QStringLiteral("big.txt") << QByteArray("40000\r\n") << false;
}

void TestImportWindow::cancelOrFaultyFileChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, formatMessage);
    ImportRig rig;
    // A good import comes first, so that there is a listing, a gutter, check boxes and a count of
    // 2 for the faulty one to leave untouched.
    rig.importFile(rig.writeList(QStringLiteral("first.txt"), ImportRig::Serials(2)));
    const QString text = rig.window().text();
    const QString gutter = rig.window().gutterText();
    const QStringList check = rig.checkWindow();

    QString path;
    if (!file.isEmpty()) {
        path = rig.tool.folder() + QStringLiteral("/txt/") + file;
        if (!content.isEmpty())
            rig.writeFile(path, content);
    }
    rig.importFile(path);
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    const FakeDialogs::Shown shown = rig.tool.dialogs.messages.first();
    QCOMPARE(shown.title, AppTitle());
    // The cancelled dialog has no path to name and gets the fixed text. The other rows must name
    // the file, in the platform's own separators.
    if (formatMessage)
        QCOMPARE(shown.text, QStringLiteral("输入的文件数据格式有误！请检查"));
    else
        QVERIFY2(shown.text.contains(QDir::toNativeSeparators(path)), qPrintable(shown.text));
    QCOMPARE(rig.window().text(), text);
    QCOMPARE(rig.window().gutterText(), gutter);
    QCOMPARE(rig.checkWindow(), check);
    QCOMPARE(rig.importer().imported().ImportedCount, 2);
}

// A count of zero differs from the faulty files above: the listing is replaced by its header with
// 0 entries, and only the check boxes keep the earlier import.
void TestImportWindow::countZeroShowsTheFormatMessage()
{
    ImportRig rig;
    rig.importFile(rig.writeList(QStringLiteral("first.txt"), ImportRig::Serials(1)));
    const QStringList check = rig.checkWindow();
    rig.importFile(rig.writeFile(rig.tool.folder() + QStringLiteral("/txt/zero.txt"), "0\r\n"));
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{QStringLiteral("输入的文件数据格式有误！请检查")});
    QCOMPARE(rig.window().text(), QStringLiteral("本次共导入0个序列号\r\n"));
    QCOMPARE(rig.checkWindow(), check);
}

void TestImportWindow::firstAndNextStepThroughTheList()
{
    ImportRig rig;
    const QStringList serials = ImportRig::Serials(3);
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), serials));
    // The 7 shows that cmdFirst ignores the position box and puts it back to 1.
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("7"));

    // With no answer coming, the first write stays pending, which holds the waiting state long
    // enough to be checked.
    rig.silence();
    rig.tool.press(QStringLiteral("cmdFirst"));
    QTRY_COMPARE(rig.port.written.size(), 1);
    QCOMPARE(rig.port.written.last(), ImportRig::WriteFrame(1, serials.at(0)));
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("1"));
    QCOMPARE(rig.tool.link()->lastWritten().kind, RequestKind::WriteSerial);
    QCOMPARE(rig.tool.link()->lastWritten().replyLength, kWriteReplyLength);
    QCOMPARE(rig.tool.commandText(), RequestLine(rig.port.written.last()));
    QCOMPARE(rig.tool.stateText(), WaitingText());

    // The module's answer is reported below the import listing.
    const int listed = rig.window().length();
    rig.answerLast(true);
    QVERIFY(rig.writesDone());
    QCOMPARE(rig.window().text().mid(listed), QStringLiteral("导入到 01通道 01#位置 [成功]\r\n"));
    QCOMPARE(rig.window().colorAt(listed), kBlue);
    QCOMPARE(rig.window().colorAt(1), kBlack);
    QCOMPARE(rig.tool.stateText(), ReplyLine(ImportRig::WriteReply(rig.port.written.last(), true)));
    QCOMPARE(rig.tool.status()->lights()->front(), Light::Green);

    // 下一个: entries 2 and 3 to positions 2 and 3, then entry 1 again,
    // which the module does not store.
    rig.answerWrites(true);
    // The box moves on before the write: from 1 to 2, from 2 to 3, and from 3, the end of the
    // three entries, round to 1. The wrap itself writes entry 1 again.
    for (int expected : {2, 3, 1}) {
        if (expected == 1)
            rig.answerWrites(false);
        QVERIFY(rig.tool.click(QStringLiteral("cmdWriteNext")));
        QCOMPARE(rig.port.written.last(), ImportRig::WriteFrame(expected, serials.at(expected - 1)));
        QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QString::number(expected));
    }
    // One write from cmdFirst and three from cmdWriteNext; a failed verdict causes no further
    // write.
    QCOMPARE(rig.port.written.size(), 4);
    QCOMPARE(rig.checkWindow(), serials.at(0).split(' '));

    QVERIFY(rig.window().text().endsWith(QStringLiteral("导入到 01通道 02#位置 [成功]\r\n"
                                                        "导入到 01通道 03#位置 [成功]\r\n"
                                                        "导入到 01通道 01#位置 [失败]\r\n")));
    QCOMPARE(rig.window().colorAt(rig.window().length() - 1), kRed);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

// The third number of the module settings gives the channel 2 positions, fewer than the 5 entries.
// From 2 the next step would be 3, so the box returns to 1 and nothing is sent, unlike the wrap at
// the end of the list, which writes at once.
void TestImportWindow::nextPastTheChannelGoesBackWithoutWriting()
{
    ImportRig rig("1,10,2,1");
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), ImportRig::Serials(5)));
    rig.tool.click(QStringLiteral("cmdFirst"));
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.port.written.size(), 2);
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.port.written.size(), 2);
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("1"));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

void TestImportWindow::nextPastPosition100IsTheLast()
{
    ImportRig rig("1,10,160,1");
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), ImportRig::Serials(101)));
    // 101 is also the last entry of the list, yet the step does not wrap to 1: the limit on the
    // position is met first and leaves the box as it was.
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("101"));
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QCOMPARE(rig.tool.dialogs.messages.first().text, QStringLiteral("已是最后一个了"));
    QCOMPARE(rig.tool.dialogs.messages.first().buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("101"));
    QVERIFY(rig.port.written.isEmpty());

    // The limit looks at the position before the step, so 100 still moves on and writes entry 101.
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("100"));
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.port.written.size(), 1);
    QCOMPARE(rig.port.written.last(), ImportRig::WriteFrame(101, ImportRig::Serials(101).last()));
}

void TestImportWindow::emptyListWritesNothing()
{
    ImportRig rig;
    // On an empty list cmdFirst does nothing and says nothing, while cmdWriteNext below asks for
    // an import.
    rig.tool.click(QStringLiteral("cmdFirst"));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("4"));
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.tool.dialogs.texts(), QStringList{QStringLiteral("请按正确的格式，先导入正确的传感器序列号")});
    // The box has already moved from 4 to 5 when the empty list is noticed, and it is not set
    // back.
    QCOMPARE(rig.tool.box("txtObjSensorid")->text(), QStringLiteral("5"));
    QVERIFY(rig.port.written.isEmpty());
}

void TestImportWindow::refusedBoxesSendNothing_data()
{
    QTest::addColumn<QString>("entry2");  // entry 2 of the list
    QTest::addColumn<QString>("box");     // a box set before the click (the position box is "1")
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    const QString valid = ImportRig::Serials(2).last();
    const QString none;
    // The box starts at 1, so the click turns to entry 2, the one this column supplies, and the
    // message must name it.
    QTest::newRow("entry of seven groups") << "28 FF 12 34 56 00 00" << none << none << "第2个";
    QTest::newRow("entry not hexadecimal") << "28 FF 12 34 56 00 00 XY" << none << none << "第8组";
    // -5 plus the step of one gives -4, and the message names that entry.
    QTest::newRow("position below the list") << valid << "txtObjSensorid" << "-5" << "第-4个";
    QTest::newRow("position no number") << valid << "txtObjSensorid" << "x" << "传感器序号";
    // The address takes one byte of the frame, so 300 cannot be sent.
    QTest::newRow("address above a byte") << valid << "txtInputAddid" << "300" << "地址";
    QTest::newRow("channel no number") << valid << "txtObjChannelID" << "abc" << "通道号";
}

void TestImportWindow::refusedBoxesSendNothing()
{
    QFETCH(QString, entry2);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, named);
    ImportRig rig;
    // The import takes the malformed entry without a message; its groups are checked only when it
    // is about to be written.
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), {ImportRig::Serials(1).first(), entry2}));
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
    // A marker text: if a refused write touched the status frame, the last check would find it
    // gone.
    rig.tool.status()->setCommandText(QStringLiteral("an earlier request"));
    rig.tool.setText(QStringLiteral("txtObjSensorid"), QStringLiteral("1"));
    if (!box.isEmpty())
        rig.tool.setText(box, text);
    rig.tool.click(QStringLiteral("cmdWriteNext"));
    QCOMPARE(rig.tool.dialogs.messages.size(), 1);
    QVERIFY2(rig.tool.dialogs.messages.first().text.contains(named),
             qPrintable(rig.tool.dialogs.messages.first().text));
    QVERIFY(rig.port.written.isEmpty());
    // The refused write queued nothing and left the status frame alone.
    QVERIFY(rig.tool.link()->idle());
    QVERIFY(!rig.importer().writing());
    QCOMPARE(rig.tool.commandText(), QStringLiteral("an earlier request"));
}

void TestImportWindow::closedPortShowsTheRequestAndRed()
{
    ImportRig rig;
    const QStringList serials = ImportRig::Serials(1);
    rig.importFile(rig.writeList(QStringLiteral("list.txt"), serials));
    // Closed after the import, so only the write meets the closed port.
    rig.port.setPortOpen(false);
    rig.tool.click(QStringLiteral("cmdFirst"));
    QVERIFY(rig.port.written.isEmpty());
    // The request is shown although it never went out. The state text stays empty because no
    // answer is awaited, and the red light is the only sign of failure.
    QCOMPARE(rig.tool.commandText(), RequestLine(ImportRig::WriteFrame(1, serials.first())));
    QCOMPARE(rig.tool.stateText(), QString());
    QCOMPARE(rig.tool.status()->lights()->front(), Light::Red);
    QVERIFY(rig.tool.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestImportWindow)
#include "test_importwindow.moc"
