// The readings against the alarm limits: counts above and below, the
// highest and lowest value with their positions, the sensors beyond the
// limits, and only temperatures ever held against a limit.
#include "core/acquisition/limitcheck.h"

#include <QTest>

using namespace kx;

namespace {

const QDateTime kTime(QDate(2026, 12, 15), QTime(12, 1, 33));

quint16 Degrees(double celsius)
{
    const int hundredths = int(std::lround(celsius * 100));
    return quint16(hundredths < 0 ? 65536 + hundredths : hundredths);
}

// Four sensors a channel: channel 1 at 20, 36, -6 and not wired; channel 2
// at 0 (an ordinary reading), no valid reading, 31.25 and not recognised;
// channel 3 at 29, 30.5 and 36 twice.
Readings& Filled(Readings& readings)
{
    readings.record({1, 1, {Degrees(20), Degrees(36), Degrees(-6), kRegisterNotWired}, kTime});
    readings.record({1, 2, {Degrees(0), kRegisterNoReading, Degrees(31.25), kRegisterNotRecognised}, kTime});
    readings.record({1, 3, {Degrees(29), Degrees(30.5), Degrees(36), Degrees(36)}, kTime});
    return readings;
}

AlarmLimits Limits(std::optional<double> upper, std::optional<double> lower, QMap<int, LimitPair> channels = {})
{
    AlarmLimits limits;
    limits.all = {upper, lower};
    limits.channels = channels;
    return limits;
}

} // namespace

class TestLimitCheck : public QObject {
    Q_OBJECT
private slots:
    void tally_data();
    void tally();
    void onlyTemperaturesMeetALimit();
    void sensorsBeyondTheLimits();
    void limitsText_data();
    void limitsText();
};

void TestLimitCheck::tally_data()
{
    QTest::addColumn<AlarmLimits>("limits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("text");
    // The first of two equal highest values (channel 1 2#, channel 3 3# and
    // 4#) is named; 0 °C is the lowest reading of channel 2, not a no-reading.
    QTest::newRow("no limits") << AlarmLimits{} << 3
                               << "超上限 0 个，超下限 0 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#";
    QTest::newRow("installation limits") << Limits(35, -5) << 3
                                         << "超上限 3 个，超下限 1 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#";
    QTest::newRow("at the limit is within") << Limits(36, -6) << 3
                                            << "超上限 0 个，超下限 0 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#";
    // Channel 3's own upper limit 30 takes its 30.50 in; its lower limit is
    // the installation's.
    QTest::newRow("a channel's own limit")
        << Limits(35, -5, {{3, LimitPair{30.0, std::nullopt}}}) << 3
        << "超上限 4 个，超下限 1 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#";
    QTest::newRow("only the channels shown") << Limits(30, 1) << 2
                                             << "超上限 2 个，超下限 2 个；最高 36.00 通道1 2#；最低 -6.00 通道1 3#";
    QTest::newRow("nothing read") << Limits(30, 1) << 0 << "超上限 0 个，超下限 0 个；最高 —；最低 —";
}

void TestLimitCheck::tally()
{
    QFETCH(AlarmLimits, limits);
    QFETCH(int, channels);
    QFETCH(QString, text);
    Readings readings(4);
    QCOMPARE(TallyText(TallyLimits(Filled(readings), channels, limits), QStringLiteral(".")), text);
}

// A sensor that is not wired, not recognised or without a valid reading is
// never beyond a limit, nor the highest or lowest: not even below a lower
// limit above 0, where a no-reading decoded as 0.00 would be.
void TestLimitCheck::onlyTemperaturesMeetALimit()
{
    Readings readings(3);
    readings.record({1, 5, {kRegisterNoReading, kRegisterNotWired, kRegisterNotRecognised}, kTime});
    const LimitTally none = TallyChannel(readings, 5, Limits(50, 10));
    QCOMPARE(none.above + none.below, 0);
    QVERIFY(!none.highest && !none.lowest);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(CellLimitState(Limits(50, 10), 5, readings.cell(5, k)), LimitState::Within);

    readings.record({1, 5, {kRegisterNoReading, Degrees(5)}, kTime});
    const LimitTally one = TallyChannel(readings, 5, Limits(50, 10));
    QCOMPARE(one.below, 1);
    QCOMPARE(one.lowest->sensor, 2);
}

void TestLimitCheck::sensorsBeyondTheLimits()
{
    Readings readings(4);
    QStringList found;
    for (const LimitFinding& f : SensorsBeyondLimits(Filled(readings), 3, Limits(35, -5, {{2, {30.0, 1.0}}})))
        found << QStringLiteral("%1/%2 %3 %4")
                     .arg(f.value.channel)
                     .arg(f.value.sensor)
                     .arg(HundredthsText(f.value.hundredths, QStringLiteral(".")), LimitStateText(f.state));
    QCOMPARE(found, QStringList({"1/2 36.00 超上限", "1/3 -6.00 超下限", "2/1 0.00 超下限", "2/3 31.25 超上限",
                                 "3/3 36.00 超上限", "3/4 36.00 超上限"}));
}

void TestLimitCheck::limitsText_data()
{
    QTest::addColumn<AlarmLimits>("limits");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << AlarmLimits{} << "未设置";
    QTest::newRow("installation") << Limits(35, -5) << "上限 35.00 ℃，下限 -5.00 ℃";
    QTest::newRow("upper only") << Limits(35, std::nullopt) << "上限 35.00 ℃";
    QTest::newRow("a channel of its own")
        << Limits(35, -5, {{3, {30.0, std::nullopt}}, {12, {1.0, 0.0}}}) << "上限 35.00 ℃，下限 -5.00 ℃；通道3 上限 30.00 ℃";
    QTest::newRow("channels only") << Limits(std::nullopt, std::nullopt, {{2, {std::nullopt, 2.5}}})
                                   << "全部通道未设；通道2 下限 2.50 ℃";
}

void TestLimitCheck::limitsText()
{
    QFETCH(AlarmLimits, limits);
    QFETCH(QString, text);
    QCOMPARE(LimitsText(limits, 10, QStringLiteral(".")), text);
}

QTEST_GUILESS_MAIN(TestLimitCheck)
#include "test_limitcheck.moc"
