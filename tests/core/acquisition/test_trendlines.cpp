// The lines of the trend chart: where they break, how many points a long
// history leaves, and which sensors a selection of cells gives.
#include "core/acquisition/trendlines.h"

#include <QTest>

using namespace kx;

namespace {

// "0:20.5 3:- 6:21" -> points at 0, 3 and 6 s, the second a gap.
QVector<TrendPoint> Points(const QString& text)
{
    QVector<TrendPoint> points;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        TrendPoint p;
        p.timeMs = qint64(parts.at(0).toDouble() * 1000);
        p.gap = parts.at(1) == QLatin1String("-");
        // Rounded, not cut, because a decimal such as 23.69 has no exact double and its product
        // with 100 may fall just below the whole number. A gap carries 0, which must not turn up
        // as a value.
        p.hundredths = p.gap ? 0 : int(std::lround(parts.at(1).toDouble() * 100));
        points.append(p);
    }
    return points;
}

// The pieces as "0:20.5 6:21 | 9:22".
QString Text(const QList<QVector<QPointF>>& pieces)
{
    // The pieces hold x in milliseconds and y in degrees, so only x is scaled back to seconds. No
    // pieces at all give an empty text, which is what the row with nothing but gaps expects.
    QStringList texts;
    for (const QVector<QPointF>& piece : pieces) {
        QStringList points;
        for (const QPointF& p : piece)
            points << QString::number(p.x() / 1000) + QLatin1Char(':') + QString::number(p.y());
        texts << points.join(QLatin1Char(' '));
    }
    return texts.join(QStringLiteral(" | "));
}

} // namespace

class TestTrendLines : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void manyPointsKeepTheirExtremes();
    void chooseSensors();
    void linesOfASelection();
};

// Besides gaps, a long silence breaks a line, and it is long only in relation to its surroundings:
// 3600 s among distances of 3 s is a break, while 96 s followed by 48, 24 and 12 is not. With just
// two points there is no other distance to judge by, so they stay joined.
void TestTrendLines::pieces_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("pieces");
    QTest::newRow("no gap: one piece") << "0:20 3:20.5 6:21" << "0:20 3:20.5 6:21";
    QTest::newRow("a gap breaks the line") << "0:20 3:- 6:21 9:22" << "0:20 | 6:21 9:22";
    QTest::newRow("gaps at the ends and in a row") << "0:- 3:20 6:- 9:- 12:21 15:-" << "3:20 | 12:21";
    QTest::newRow("nothing but gaps") << "0:- 3:-" << "";
    QTest::newRow("reads stopped for an hour") << "0:20 3:20 6:20 3606:21 3609:21 3612:21"
                                               << "0:20 3:20 6:20 | 3606:21 3609:21 3612:21";
    QTest::newRow("thinned samples further apart are no stop") << "0:20 96:20 144:20 168:20 180:20 186:20 189:20"
                                                               << "0:20 96:20 144:20 168:20 180:20 186:20 189:20";
    QTest::newRow("two points, whatever their distance") << "0:20 5000:21" << "0:20 5000:21";
}

void TestTrendLines::pieces()
{
    QFETCH(QString, points);
    QFETCH(QString, pieces);
    // The range is 1,000,000 s, so one of its 100 buckets spans 10,000 s and every row fits into a
    // single bucket. The expected texts still name each value, so a handful of points must come
    // through without being thinned.
    QCOMPARE(Text(TrendPieces(Points(points), 0, 1000 * 1000 * 1000, 100)), pieces);
}

// A day of reads every 3 s drawn into 100 buckets: some 200 points, the
// spike and the dip among them; a gap of one read does not show at that
// scale, an hour without a value does.
void TestTrendLines::manyPointsKeepTheirExtremes()
{
    QVector<TrendPoint> points;
    // Steps of 3 s make 28800 points, 288 to a bucket of 864 s. The special times below must be
    // multiples of 3, or the loop would pass them by without setting anything.
    for (qint64 t = 0; t < 24 * 3600; t += 3) {
        TrendPoint p{t * 1000, 2000, false};
        if (t == 30000)
            p.hundredths = 4500;
        if (t == 50001)
            p.hundredths = -500;
        // The lone gap shares its bucket with 287 values and so leaves no break. The hour covers
        // more than four bucket widths, leaving whole buckets without a value, and splits the line
        // in two.
        if (t == 40002 || (t >= 60000 && t < 63600))
            p.gap = true;
        points.append(p);
    }
    const QList<QVector<QPointF>> pieces = TrendPieces(points, 0, 24 * 3600 * 1000, 100);
    QCOMPARE(pieces.size(), 2);
    int count = 0;
    // Starting from 0 is enough, since the spike at 45 and the dip at -5 lie on either side of it;
    // if thinning lost one of them, 20 or 0 would be left and the comparison would fail.
    double highest = 0;
    double lowest = 0;
    for (const QVector<QPointF>& piece : pieces) {
        count += int(piece.size());
        for (const QPointF& p : piece) {
            highest = std::max(highest, p.y());
            lowest = std::min(lowest, p.y());
        }
    }
    // Two points a bucket leave room for its lowest and its highest value.
    QVERIFY2(count <= 2 * 100, qPrintable(QString::number(count)));
    QCOMPARE(highest, 45.0);
    QCOMPARE(lowest, -5.0);
    QVERIFY(pieces.at(0).last().x() < 60000 * 1000.0);
    QVERIFY(pieces.at(1).first().x() >= 63600 * 1000.0);
}

void TestTrendLines::chooseSensors()
{
    QList<SensorRef> cells;
    for (int k = 19; k >= 0; --k)
        cells << SensorRef{3, k};
    // That makes 22 cells in falling order, one of them a repeat. The choice drops the repeat,
    // sorts by channel and then sensor, and cuts last: 21 distinct sensors less the 16 kept leave
    // 5 dropped, and the repeat is not counted among them.
    cells << SensorRef{1, 5} << SensorRef{3, 0};
    const ChosenSensors chosen = ChooseSensors(cells);
    QCOMPARE(chosen.sensors.size(), kMaxTrendSensors);
    QCOMPARE(chosen.dropped, 5);
    QCOMPARE(chosen.sensors.first(), (SensorRef{1, 5}));
    QCOMPARE(chosen.sensors.at(1), (SensorRef{3, 0}));
    QCOMPARE(chosen.sensors.last(), (SensorRef{3, 14}));
    QCOMPARE(ChooseSensors({SensorRef{2, 3}, SensorRef{2, 3}}).sensors.size(), 1);
}

void TestTrendLines::linesOfASelection()
{
    TrendHistory history(30);
    const QDateTime start(QDate(2026, 12, 15), QTime(12, 0));
    QVector<quint16> registers(30, 2000);
    // Sensors are indexed from 0 but named from 1, so index 20 appears as 21# in the names below.
    registers[20] = 2369;
    history.record(ChannelReading{1, 4, registers, start});
    history.record(ChannelReading{1, 4, registers, start.addSecs(3)});
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = from + 3000;

    TrendSelection sensors;
    sensors.mode = TrendSelection::Mode::Sensors;
    sensors.sensors = {SensorRef{4, 20}, SensorRef{4, 0}};
    // Lines come in the order of the selection, not sorted: 21# was put first and stays first.
    const QList<TrendLine> lines = TrendLines(history, sensors, from, to, 100);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).name, QStringLiteral("通道4 21#"));
    QCOMPARE(lines.at(1).name, QStringLiteral("通道4 1#"));
    QCOMPARE(lines.at(0).pieces.size(), 1);
    QCOMPARE(lines.at(0).pieces.at(0).size(), 2);
    QCOMPARE(TrendValueRange(lines, from, to), std::make_optional(std::make_pair(20.0, 23.69)));

    // The mode is left at its default, which draws the channel's three figures instead of single
    // sensors.
    TrendSelection channel;
    channel.channel = 4;
    QStringList names;
    for (const TrendLine& line : TrendLines(history, channel, from, to, 100))
        names << line.name;
    QCOMPARE(names, QStringList({"通道4 最低", "通道4 平均", "通道4 最高"}));
    QCOMPARE(TrendValueRange(TrendLines(history, channel, from, to, 100), from, to),
             std::make_optional(std::make_pair(20.0, 23.69)));
    // This range begins a second after the last reading, so no value lies within it and the result
    // is empty rather than a range made from earlier values.
    QVERIFY(!TrendValueRange(TrendLines(history, channel, to + 1000, to + 2000, 100), to + 1000, to + 2000));
}

QTEST_GUILESS_MAIN(TestTrendLines)
#include "test_trendlines.moc"
