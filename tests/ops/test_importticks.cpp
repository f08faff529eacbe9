// The automatic import's ticks on a memory line: one write per tick, none
// while the write before is still waiting or on the line, positions in
// order, and the end at the end of the list.
#include "memoryline.h"
#include "ops/autoimport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kx;

namespace {

SerialBytes SerialOf(int entry)
{
    return {kTemperatureFamily, quint8(entry), 0, 0, 0, 0, 0, 0x5A};
}

// The module's reply to a write: the status byte and the eight bytes written.
QByteArray WriteReply(const QByteArray& request)
{
    return WithCrc(request.left(2) + QByteArray(1, '\x00') + request.mid(5, 8) + QByteArray(1, '\x00'));
}

} // namespace

class TestImportTicks : public QObject {
    Q_OBJECT
private slots:
    void oneWriteAtATimeToTheEndOfTheList_data();
    void oneWriteAtATimeToTheEndOfTheList();
};

void TestImportTicks::oneWriteAtATimeToTheEndOfTheList_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("answerMs"); // how long after a write its reply comes
    // The module answers within the interval, or only after several ticks.
    QTest::newRow("answered between ticks") << 60 << 0;
    QTest::newRow("answered after several ticks") << 10 << 70;
}

// Entries 1 to 4 go to positions 1 to 4, each write once and in order; a
// tick while a write is outstanding writes nothing and steps nothing; after
// the last entry the import ends (the timer stopped) with the position
// past the list.
void TestImportTicks::oneWriteAtATimeToTheEndOfTheList()
{
    QFETCH(int, intervalMs);
    QFETCH(int, answerMs);
    MemoryLine line;
    AutoImport import(line.link);
    bool overlapped = false;
    line.port.answer = [&](const QByteArray& request) {
        overlapped = overlapped || line.ended.size() != line.port.written.size() - 1;
        line.replyLater(WriteReply(request), 3 + answerMs);
    };
    QString position = QStringLiteral("0");
    QObject::connect(&import, &AutoImport::positionChanged, &import, [&](const QString& p) { position = p; });
    QSignalSpy ended(&import, &AutoImport::ended);
    QList<int> prepared;
    import.start(intervalMs, 40, 4, [&] { return position; }, [&](int entry) -> Result<Request> {
        prepared << entry;
        return WriteSerialRequest(1, 1, quint8(entry), SerialOf(entry));
    });
    QVERIFY(import.running());
    QVERIFY(ended.wait(10000));
    QVERIFY(!import.running());
    QVERIFY(line.waitIdle());
    QVERIFY(!overlapped);
    QCOMPARE(prepared, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(line.port.written.size(), 4);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(line.port.written[k], WriteSerialRequest(1, 1, quint8(k + 1), SerialOf(k + 1)).frame);
        QVERIFY(line.ended[k].ok());
    }
    QCOMPARE(position, QStringLiteral("5"));
    QCOMPARE(ended.count(), 1);
}

QTEST_GUILESS_MAIN(TestImportTicks)
#include "test_importticks.moc"
