// The all-channel pass and the module round on a memory line: the order of
// the requests, the fields taken afresh for every channel, an operator's
// request in the middle of a pass, and a module that does not answer.
#include "memoryline.h"
#include "ops/operationlink.h"
#include "ops/temperaturepass.h"
#include "testfiles.h"

#include <QSet>
#include <QTest>

using namespace kx;

namespace {

// The pass on a line whose modules answer every read, except those listed
// as silent; what the pass reports, as text: "w2:1" written (address 2,
// channel 1; "W" displayed), "r2:1" read ("R" displayed, "!" when the
// verdict failed), "s2:3" skipped ("S" displayed), "m2" a module's end ("-"
// incomplete, "?" nothing answered).
struct PassRig {
    MemoryLine line;
    TemperaturePass pass{line.link};
    QSet<int> silent;
    QStringList events;
    std::optional<bool> complete;
    QString refusal;

    PassRig()
    {
        line.port.answer = [this](const QByteArray& request) {
            const int address = quint8(request.at(0));
            if (silent.contains(address))
                return;
            if (quint8(request.at(1)) == code::kWriteRegister) // a search of three channels
                line.replyLater(WithCrc(Hex("01 06 0C 05 06 07")));
            else
                line.replyLater(ReplyTo(request));
        };
        const auto where = [](const char* lower, const char* upper, bool displayed, int address, int channel) {
            return QStringLiteral("%1%2:%3").arg(QLatin1String(displayed ? upper : lower)).arg(address).arg(channel);
        };
        QObject::connect(&pass, &TemperaturePass::channelWritten, &pass,
                         [=](int a, int ch, bool shown, const LinkExchange&) { events << where("w", "W", shown, a, ch); });
        QObject::connect(&pass, &TemperaturePass::channelRead, &pass,
                         [=](int a, int ch, bool shown, const LinkExchange& e) {
                             events << where("r", "R", shown, a, ch) + (e.ok() ? "" : "!");
                         });
        QObject::connect(&pass, &TemperaturePass::channelSkipped, &pass,
                         [=](int a, int ch, bool shown) { events << where("s", "S", shown, a, ch); });
        QObject::connect(&pass, &TemperaturePass::moduleFinished, &pass, [this](int a, bool all, bool answered) {
            events << QStringLiteral("m%1%2%3").arg(a).arg(all ? "" : "-").arg(answered ? "" : "?");
        });
        QObject::connect(&pass, &TemperaturePass::finished, &pass, [this](bool all, const QString& why) {
            complete = all;
            refusal = why;
            emit line.events.happened();
        });
    }
    [[nodiscard]] bool waitFinished() { return line.waitUntil([this] { return complete.has_value(); }, 20000); }
    QString eventsText() const { return events.join(QLatin1Char(' ')); }
    // The frames written, as address:channel/count ("1:2/3"), or "search".
    QString wire() const
    {
        QStringList frames;
        for (const QByteArray& f : line.port.written)
            frames << (quint8(f.at(1)) == code::kWriteRegister
                           ? QStringLiteral("search")
                           : QStringLiteral("%1:%2/%3").arg(quint8(f.at(0))).arg(quint8(f.at(2))).arg(quint8(f.at(5))));
        return frames.join(QLatin1Char(' '));
    }
};

TemperatureRequest Fields(int address, int count = 3)
{
    return {quint8(address), 3, 1, 1, quint8(count)};
}

} // namespace

class TestTemperaturePass : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreTakenForEveryChannel_data();
    void fieldsAreTakenForEveryChannel();
    void operatorRequestGoesOutAtTheNextChannel();
    void silentModuleIsPassedOverInARound();
    void displayedModuleNotInTheRoundIsSkipped();
};

void TestTemperaturePass::fieldsAreTakenForEveryChannel_data()
{
    QTest::addColumn<int>("editAt");   // the field source's call from which on 5 registers are asked (0: never)
    QTest::addColumn<int>("refuseAt"); // the call that is refused (0: none)
    QTest::addColumn<QString>("wire");
    QTest::addColumn<bool>("complete");
    QTest::newRow("as they are") << 0 << 0 << "1:1/3 1:2/3 1:3/3 1:4/3" << true;
    QTest::newRow("edited during the pass") << 3 << 0 << "1:1/3 1:2/3 1:3/5 1:4/5" << true;
    QTest::newRow("refused at channel 3") << 0 << 3 << "1:1/3 1:2/3" << false;
}

// Channel 1 to the last in use, one after the other, each with the fields
// as the source gives them for that channel; a refusal ends the pass with
// its text, and nothing more is written.
void TestTemperaturePass::fieldsAreTakenForEveryChannel()
{
    QFETCH(int, editAt);
    QFETCH(int, refuseAt);
    QFETCH(QString, wire);
    QFETCH(bool, complete);
    PassRig rig;
    int calls = 0;
    const auto fields = [&]() -> Result<TemperatureRequest> {
        ++calls;
        if (calls == refuseAt)
            return Refuse(QStringLiteral("数据长度 超出范围"));
        return Fields(1, editAt > 0 && calls >= editAt ? 5 : 3);
    };
    QVERIFY(rig.pass.start({4, {}}, fields));
    QVERIFY(rig.pass.running());
    QVERIFY(!rig.pass.start({4, {}}, fields)); // one pass at a time
    QVERIFY(rig.waitFinished());
    QVERIFY(rig.line.waitIdle());
    QCOMPARE(rig.wire(), wire);
    QCOMPARE(*rig.complete, complete);
    QCOMPARE(rig.refusal, refuseAt ? QStringLiteral("数据长度 超出范围") : QString());
    QCOMPARE(calls, refuseAt ? refuseAt : 4);
    QVERIFY(!rig.pass.running());
    const int asked = refuseAt ? refuseAt - 1 : 4;
    for (int ch = 1; ch <= asked; ++ch)
        QVERIFY2(rig.events.contains(QStringLiteral("R1:%1").arg(ch)), qPrintable(rig.eventsText()));
}

// While the pass runs, an operator's search goes into the queue: it goes out
// when the channel on the line has its verdict, its reply is its own, and
// the pass then finishes its channels.
void TestTemperaturePass::operatorRequestGoesOutAtTheNextChannel()
{
    PassRig rig;
    OperationLink search(rig.line.link);
    std::optional<LinkExchange> searched;
    QObject::connect(&search, &OperationLink::finished, &search, [&](const LinkExchange& e) { searched = e; });
    QObject::connect(&rig.pass, &TemperaturePass::channelWritten, &search,
                     [&](int, int channel, bool, const LinkExchange&) {
                         if (channel == 2)
                             QVERIFY(search.send(SearchRequest(1, 1, 3)));
                     });
    QVERIFY(rig.pass.start({5, {}}, [] { return Result<TemperatureRequest>(Fields(1)); }));
    QVERIFY(rig.waitFinished());
    QVERIFY(rig.line.waitIdle());
    QCOMPARE(rig.wire(), QStringLiteral("1:1/3 1:2/3 search 1:3/3 1:4/3 1:5/3"));
    QVERIFY(*rig.complete);
    QVERIFY(searched && searched->ok());
    QCOMPARE(searched->reply.bytes, WithCrc(Hex("01 06 0C 05 06 07")));
    QVERIFY(!search.busy());
    QCOMPARE(rig.eventsText(), QStringLiteral("W1:1 R1:1 W1:2 R1:2 W1:3 R1:3 W1:4 R1:4 W1:5 R1:5"));
}

// In a round a module that answers nothing is passed over after its first
// channel: its other channels are reported skipped, the round goes on with
// the next module and ends as a whole round.
void TestTemperaturePass::silentModuleIsPassedOverInARound()
{
    PassRig rig;
    rig.silent = {2};
    QVERIFY(rig.pass.start({3, {1, 2, 3}}, [] { return Result<TemperatureRequest>(Fields(2)); }));
    QVERIFY(rig.waitFinished());
    QCOMPARE(rig.wire(), QStringLiteral("1:1/3 1:2/3 1:3/3 2:1/3 3:1/3 3:2/3 3:3/3"));
    QCOMPARE(rig.eventsText(),
             QStringLiteral("w1:1 r1:1 w1:2 r1:2 w1:3 r1:3 m1 "
                            "W2:1 R2:1! S2:2 S2:3 m2-? "
                            "w3:1 r3:1 w3:2 r3:2 w3:3 r3:3 m3"));
    QVERIFY(*rig.complete);
}

// The module the grid shows is not in the round: all its channels are
// reported skipped at once, and nothing read is for it.
void TestTemperaturePass::displayedModuleNotInTheRoundIsSkipped()
{
    PassRig rig;
    QVERIFY(rig.pass.start({2, {1, 2}}, [] { return Result<TemperatureRequest>(Fields(5)); }));
    QVERIFY(rig.waitFinished());
    QCOMPARE(rig.eventsText(), QStringLiteral("S5:1 S5:2 w1:1 r1:1 w1:2 r1:2 m1 w2:1 r2:1 w2:2 r2:2 m2"));
}

QTEST_GUILESS_MAIN(TestTemperaturePass)
#include "test_temperaturepass.moc"
