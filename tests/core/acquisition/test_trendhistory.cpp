// The history behind the trend: gaps for what is no temperature, the figures
// of a channel, thinning and bounds.
#include "core/acquisition/trendhistory.h"

#include <QTest>

using namespace kx;

namespace {

const QDateTime kStart(QDate(2026, 12, 15), QTime(12, 0, 0));

QDateTime At(double seconds)
{
    return kStart.addMSecs(qint64(seconds * 1000));
}

ChannelReading Reading(int channel, const QVector<quint16>& registers, double seconds)
{
    return ChannelReading{1, channel, registers, At(seconds)};
}

// "12.5s 20.00" or "12.5s -" for a gap, seconds from the start.
QStringList Texts(const QVector<TrendPoint>& points)
{
    QStringList texts;
    for (const TrendPoint& p : points) {
        const QString time = QString::number((p.timeMs - kStart.toMSecsSinceEpoch()) / 1000.0) + QLatin1Char('s');
        texts << time + QLatin1Char(' ') + (p.gap ? QStringLiteral("-") : QString::number(p.hundredths / 100.0, 'f', 2));
    }
    return texts;
}

QStringList All(const TrendHistory& history, int channel, int k)
{
    return Texts(history.allSensorPoints(channel, k));
}

constexpr quint16 kGapInput = 0xFFFF; // in the rows below: a sample whose sensor is a gap

} // namespace

class TestTrendHistory : public QObject {
    Q_OBJECT
private slots:
    void gaps_data();
    void gaps();
    void figures();
    void thinning_data();
    void thinning();
    void figuresThinned();
    void boundedWhateverComes();
    void designedLimitsHoldADay();
    void pointsOfARange();
};

// Each event one second after the one before: "v" + a register for sensor 1
// of channel 1 (sensor 2 reads 5.00), "short" a reply without sensor 1's
// register, "b" channel 1 blanked, "b2"/"v2" the same for channel 2, "p" the
// end of a pass.
void TestTrendHistory::gaps_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("points"); // of sensor 1 of channel 1
    QTest::newRow("未接线, 未识别 and no reading are gaps, a temperature is not")
        << QStringList{"v2000", "v47826", "v46226", "v65535", "v65534", "v40000", "v40001"}
        << QStringList{"1s 20.00", "2s -", "3s -", "4s -", "5s -0.02", "6s 400.00", "7s -255.35"};
    QTest::newRow("a read that brought nothing: a gap when the channel is blanked again")
        << QStringList{"b", "v2000", "b", "b", "v2100"} << QStringList{"2s 20.00", "2s -", "5s 21.00"};
    QTest::newRow("a pass that ends without the channel's reply: a gap after the newest read")
        << QStringList{"v2000", "b", "b2", "v2", "p", "b", "v2200", "p"}
        << QStringList{"1s 20.00", "4s -", "7s 22.00"};
    QTest::newRow("no gap before the first value") << QStringList{"b", "b", "p", "b", "v2000", "b", "p"}
                                                  << QStringList{"5s 20.00", "5s -"};
    QTest::newRow("a reply cut short before the sensor") << QStringList{"v2000", "short", "v2000"}
                                                        << QStringList{"1s 20.00", "2s -", "3s 20.00"};
    QTest::newRow("a pass end without a blank adds nothing") << QStringList{"p", "v2000", "p"}
                                                            << QStringList{"2s 20.00"};
}

void TestTrendHistory::gaps()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, points);
    TrendHistory history(2);
    double t = 0;
    for (const QString& event : events) {
        t += 1;
        if (event == "b")
            history.blank(1);
        else if (event == "b2")
            history.blank(2);
        else if (event == "v2")
            history.record(Reading(2, {100, 100}, t));
        else if (event == "p")
            history.passFinished();
        else if (event == "short")
            history.record(Reading(1, {}, t));
        else
            history.record(Reading(1, {quint16(event.mid(1).toUInt()), 500}, t));
    }
    QCOMPARE(All(history, 1, 0), points);
}

void TestTrendHistory::figures()
{
    TrendHistory history(4);
    history.record(Reading(3, {2000, kRegisterNotWired, 65336, 2150}, 1)); // 20.00, -, -2.00, 21.50
    history.record(Reading(3, {kRegisterNotWired, kRegisterNotRecognised}, 2));
    history.record(Reading(3, {1001, 1002}, 3)); // a mean of 10.015 rounds away from zero
    const auto figure = [&](ChannelFigure f) { return Texts(history.figurePoints(3, f, 0, At(10).toMSecsSinceEpoch())); };
    QCOMPARE(figure(ChannelFigure::Lowest), QStringList({"1s -2.00", "2s -", "3s 10.01"}));
    QCOMPARE(figure(ChannelFigure::Mean), QStringList({"1s 13.17", "2s -", "3s 10.02"}));
    QCOMPARE(figure(ChannelFigure::Highest), QStringList({"1s 21.50", "2s -", "3s 10.02"}));
}

// Two tiers of two samples hold six reads: the last two as read, before them
// pairs made one.
void TestTrendHistory::thinning_data()
{
    QTest::addColumn<QVector<quint16>>("values"); // sensor 1, one a second
    QTest::addColumn<QStringList>("points");
    QTest::newRow("six reads fill both tiers") << QVector<quint16>{100, 200, 300, 400, 500, 600}
                                               << QStringList{"1.5s 1.50", "3.5s 3.50", "5s 5.00", "6s 6.00"};
    QTest::newRow("the last tier lets its oldest go") << QVector<quint16>{100, 200, 300, 400, 500, 600, 700}
                                                      << QStringList{"3.5s 3.50", "5.5s 5.50", "7s 7.00"};
    QTest::newRow("a gap thinned with a value keeps the value, two gaps stay a gap")
        << QVector<quint16>{kGapInput, 200, kGapInput, kGapInput, 500, 600}
        << QStringList{"1.5s 2.00", "3.5s -", "5s 5.00", "6s 6.00"};
    QTest::newRow("means of negative temperatures") << QVector<quint16>{65336, 65236, 65534, 0, 0, 0}
                                                    << QStringList{"1.5s -2.50", "3.5s 0.00", "5s 0.00", "6s 0.00"};
}

void TestTrendHistory::thinning()
{
    QFETCH(QVector<quint16>, values);
    QFETCH(QStringList, points);
    TrendHistory history(1, TrendHistory::Limits{2, 2});
    for (int i = 0; i < values.size(); ++i)
        history.record(Reading(1, {values.at(i)}, i + 1));
    QCOMPARE(All(history, 1, 0), points);
}

void TestTrendHistory::figuresThinned()
{
    TrendHistory history(2, TrendHistory::Limits{2, 2});
    history.record(Reading(1, {100, 65436}, 1)); // 1.00 and -1.00
    history.record(Reading(1, {200, 65336}, 2)); // 2.00 and -2.00
    history.record(Reading(1, {300, 300}, 3));
    const auto first = [&](ChannelFigure f) { return Texts(history.figurePoints(1, f, 0, At(10).toMSecsSinceEpoch())).first(); };
    QCOMPARE(first(ChannelFigure::Lowest), QStringLiteral("1.5s -2.00"));
    QCOMPARE(first(ChannelFigure::Mean), QStringLiteral("1.5s 0.00"));
    QCOMPARE(first(ChannelFigure::Highest), QStringLiteral("1.5s 2.00"));
}

// However many reads come, the samples and the memory stay where the tiers
// put them, and the newest tier keeps the reads as they came.
void TestTrendHistory::boundedWhateverComes()
{
    TrendHistory history(160, TrendHistory::Limits{50, 3});
    const QVector<quint16> registers(160, 2000);
    qint64 filledBytes = 0;
    for (int i = 0; i < 2000; ++i) {
        for (int channel = 1; channel <= 10; ++channel)
            history.record(Reading(channel, registers, i * 3.0));
        if (i == 50 * 7)
            filledBytes = history.memoryBytes();
    }
    for (int channel = 1; channel <= 10; ++channel)
        QVERIFY(history.sampleCount(channel) <= 150);
    QCOMPARE(history.memoryBytes(), filledBytes);
    QCOMPARE(filledBytes, qint64(10 * 3 * 50 * (8 + 163 * 2)));
    const QVector<TrendPoint> newest = history.allSensorPoints(4, 159);
    QCOMPARE(newest.last().timeMs, At(1999 * 3.0).toMSecsSinceEpoch());
    QCOMPARE(newest.at(newest.size() - 50).timeMs, At(1950 * 3.0).toMSecsSinceEpoch());
}

// At a 3 s pass a channel reaches back to its first reads after a day (the
// oldest sample, made of 32 reads, stands at their middle); later the oldest
// go and the samples stay as many.
void TestTrendHistory::designedLimitsHoldADay()
{
    TrendHistory history(1);
    const int day = 24 * 3600 / 3;
    int read = 0;
    for (; read <= day; ++read)
        history.record(Reading(1, {2000}, read * 3.0));
    QVERIFY(history.firstTimeMs() <= At(16 * 3.0).toMSecsSinceEpoch());
    for (; read <= 4 * day; ++read)
        history.record(Reading(1, {2000}, read * 3.0));
    QVERIFY(history.firstTimeMs() > At(day * 3.0).toMSecsSinceEpoch());
    QVERIFY(history.sampleCount(1) <= 1200 * 6);
    QCOMPARE(history.lastTimeMs(), At(4 * day * 3.0).toMSecsSinceEpoch());
}

// The points of a range carry the one before and the one after it, so a line
// reaches the edges.
void TestTrendHistory::pointsOfARange()
{
    TrendHistory history(1);
    for (int i = 1; i <= 10; ++i)
        history.record(Reading(1, {quint16(100 * i)}, i));
    QCOMPARE(Texts(history.sensorPoints(1, 0, At(4.5).toMSecsSinceEpoch(), At(6).toMSecsSinceEpoch())),
             QStringList({"4s 4.00", "5s 5.00", "6s 6.00", "7s 7.00"}));
    QCOMPARE(Texts(history.sensorPoints(1, 0, At(20).toMSecsSinceEpoch(), At(30).toMSecsSinceEpoch())),
             QStringList({"10s 10.00"}));
    QVERIFY(history.sensorPoints(1, 1, 0, At(30).toMSecsSinceEpoch()).isEmpty()); // no such sensor
    QVERIFY(history.sensorPoints(11, 0, 0, At(30).toMSecsSinceEpoch()).isEmpty());
}

QTEST_GUILESS_MAIN(TestTrendHistory)
#include "test_trendhistory.moc"
