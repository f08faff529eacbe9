// The alarm limits: which limit holds for a channel, and Limits.set.
#include "core/settings/alarmlimits.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kx;

class TestAlarmLimits : public QObject {
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void fileRoundTrip();
    void refusals_data();
    void refusals();
};

void TestAlarmLimits::classify_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<int>("state");
    const int within = int(LimitState::Within), above = int(LimitState::Above), below = int(LimitState::Below);
    // The installation: 35 / -5; channel 3: its own upper 30.
    QTest::newRow("ch1 within") << 1 << 20.0 << within;
    // A reading equal to the limit is still within; the state changes once it goes past, as at
    // 35.01.
    QTest::newRow("ch1 at the upper limit") << 1 << 35.0 << within;
    QTest::newRow("ch1 above") << 1 << 35.01 << above;
    QTest::newRow("ch1 below") << 1 << -5.5 << below;
    // 31 is above channel 3's own 30, although the installation's 35 would allow it.
    QTest::newRow("ch3 above its own") << 3 << 31.0 << above;
    QTest::newRow("ch3 keeps the installation's lower") << 3 << -6.0 << below;
    QTest::newRow("0 °C is a reading") << 1 << 0.0 << within;
}

void TestAlarmLimits::classify()
{
    QFETCH(int, channel);
    QFETCH(double, celsius);
    QFETCH(int, state);
    AlarmLimits limits;
    limits.all = {35.0, -5.0};
    // With no lower limit of its own the channel falls back to -5, so -6 is below.
    limits.channels.insert(3, {30.0, std::nullopt});
    QCOMPARE(int(limits.classify(channel, celsius)), state);
}

void TestAlarmLimits::fileRoundTrip()
{
    AlarmLimits limits;
    limits.all = {35.0, -5.0};
    limits.channels.insert(3, {30.0, std::nullopt});
    // Channel 0 stands for all channels. Values get two decimals, and a limit that is not set
    // leaves its field empty but keeps the comma, which the parser needs: a line of two fields is
    // refused below.
    QCOMPARE(AlarmLimitsBytes(limits), QByteArray("0,35.00,-5.00\r\n3,30.00,\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(AlarmLimitsFileName()));
    const Result<AlarmLimits> none = LoadAlarmLimits(path);
    // A file that does not exist loads as empty limits, not as a refusal, so this has to run
    // before the save.
    QVERIFY(none.ok());
    QVERIFY(none->isEmpty());
    QVERIFY(SaveAlarmLimits(path, limits).ok());
    const Result<AlarmLimits> back = LoadAlarmLimits(path);
    QVERIFY(back.ok());
    QVERIFY(*back == limits);
}

void TestAlarmLimits::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    QTest::newRow("channel 11") << QByteArray("11,30,\r\n") << QStringLiteral("第 1 行");
    QTest::newRow("not a number") << QByteArray("0,35,\r\n2,abc,\r\n") << QStringLiteral("第 2 行");
    QTest::newRow("beyond the sensors") << QByteArray("0,130,\r\n") << QStringLiteral("第 1 行");
    QTest::newRow("a field short") << QByteArray("0,35\r\n") << QStringLiteral("第 1 行");
    QTest::newRow("upper below lower") << QByteArray("0,10,20\r\n") << QStringLiteral("全部通道的上限低于下限");
    // Neither line is wrong by itself. Channel 4 has no lower limit and takes the installation's
    // 10, so its upper 5 lies below it; the check needs the limits of the whole file.
    QTest::newRow("a channel's upper below the installation's lower")
        << QByteArray("0,35,10\r\n4,5,\r\n") << QStringLiteral("通道4的上限低于下限");
}

void TestAlarmLimits::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const Result<AlarmLimits> limits = ParseAlarmLimits(bytes);
    QVERIFY(!limits.ok());
    QVERIFY2(limits.refusal().contains(says), qPrintable(limits.refusal()));
}

QTEST_APPLESS_MAIN(TestAlarmLimits)
#include "test_alarmlimits.moc"
