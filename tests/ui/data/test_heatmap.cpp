/*
 * Checks the heat map from the colour scale up to the mouse. A fixture records raw registers in
 * Readings, opens a HeatMapWindow on them with alarm limits, and reads colours back from a picture
 * of the view. Each cell is tested in two stages: HeatCellOf() must classify the reading, then the
 * pixel drawn must have the colour of that class. The view repaints on a tick and not per reply,
 * so tests either call refreshNow() or wait for the tick before they look. Channels count from 1
 * and the sensor index k from 0 throughout.
 */
#include "core/acquisition/heatscale.h"
#include "core/acquisition/readings.h"
#include "paintcounter.h"
#include "ui/data/heatmapwindow.h"
#include "ui/data/readingmodels.h"

#include <QHelpEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace kx;

namespace {

constexpr int kSensors = 40;
constexpr int kChannels = 4;

// Hundredths of a degree as a signed 16-bit value carried in an unsigned register: -5.0 becomes
// -500 and is stored as 65036. Rounding keeps a product just below a whole number from losing a
// hundredth.
quint16 Raw(double celsius) { return quint16(qint16(qRound(celsius * 100.0))); }

// Channel 1 holds one sensor of every kind; channel 2 is never read;
// channel 3 has an upper limit of its own.
struct HeatFixture {
    HeatFixture()
        : readings(kSensors)
    {
        // The upper limit comes first in a LimitPair, then the lower one: here 30.00 and 0.00 for
        // all channels.
        limits.all = LimitPair{30.0, 0.0};
        limits.channels.insert(3, LimitPair{25.0, std::nullopt});
        // Sensors not overridden below stay at 20.00, within the limits, so one reply covers each
        // kind of cell that a read channel can show.
        QVector<quint16> one(kSensors, Raw(20.0));
        one[1] = Raw(35.5);
        one[2] = Raw(-5.0);
        one[3] = kRegisterNoReading;
        one[4] = kRegisterNotWired;
        one[5] = kRegisterNotRecognised;
        one[6] = Raw(30.0); // on the limit: within
        readings.record(ChannelReading{1, 1, one, QDateTime::currentDateTime()});
        QVector<quint16> three(kSensors, Raw(26.0));
        readings.record(ChannelReading{1, 3, three, QDateTime::currentDateTime()});
        readings.record(ChannelReading{1, 4, QVector<quint16>(kSensors, Raw(12.5)), QDateTime::currentDateTime()});
        window = std::make_unique<HeatMapWindow>(readings, 7, limits, kChannels, nullptr);
        window->resize(900, 420);
        window->show();
        // A QVERIFY here would only return from the constructor and let the test run on with a
        // window not shown; qFatal() ends the program instead.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the heat map did not show");
        // Brings the recorded readings into the view now, so that a test need not wait for the
        // first tick.
        window->refreshNow();
    }

    QRgb pixel(int channel, int k) const
    {
        HeatMapView* view = window->view();
        // The mask drops the alpha byte, which the 24-bit colour constants do not have.
        return view->grab().toImage().pixel(view->cellRect(channel, k).center()) & 0xFFFFFF;
    }

    Readings readings;
    AlarmLimits limits;
    // Declared last and so destroyed first, before the readings and limits it was built with.
    std::unique_ptr<HeatMapWindow> window;
};

} // namespace

class TestHeatMap : public QObject {
    Q_OBJECT
private slots:
    void scaleSpansTheLimits();
    void cellColours_data();
    void cellColours();
    void beingReadKeepsItsColourAndLaterReadsRepaintOncePerTick();
    void toolTipIsTheDataTables();
    void clickChoosesTheSensor();
};

void TestHeatMap::scaleSpansTheLimits()
{
    // Both limits: the scale runs beyond each, so both stand on the legend.
    const HeatScale both = MakeHeatScale(LimitPair{30.0, 0.0}, -20.0, 80.0);
    QVERIFY(both.low < 0.0 && both.high > 30.0);
    QVERIFY(both.fraction(0.0) > 0.0 && both.fraction(30.0) < 1.0);
    // Without limits it follows the values shown, at least 5 degrees wide.
    const HeatScale none = MakeHeatScale(LimitPair{}, 21.2, 21.9);
    // The values span only 0.7 degrees, so the scale has to be widened here.
    QVERIFY(none.high - none.low >= kHeatMinimumSpan);
    QVERIFY(none.low <= 21.2 && none.high >= 21.9);
    // One limit: the values and that limit.
    const HeatScale upper = MakeHeatScale(LimitPair{40.0, std::nullopt}, 10.0, 20.0);
    // The limit of 40 must lie strictly inside the scale although the values end at 20; the lowest
    // value may sit on the edge.
    QVERIFY(upper.low <= 10.0 && upper.high > 40.0);
    // The gradient runs from cool to warm and never meets the colours of
    // beyond the limits.
    for (double t = both.low; t <= both.high; t += 0.5) {
        const quint32 rgb = HeatValueRgb(both, t);
        QVERIFY(rgb != kHeatAbove && rgb != kHeatBelow);
    }
    QVERIFY(HeatValueRgb(both, 0.0) != HeatValueRgb(both, 30.0));
}

void TestHeatMap::cellColours_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("kind"); // HeatKind; Value with a limit state below
    QTest::addColumn<int>("limit");
    const int value = int(HeatKind::Value);
    QTest::newRow("within") << 1 << 0 << value << int(LimitState::Within);
    QTest::newRow("on the upper limit") << 1 << 6 << value << int(LimitState::Within);
    QTest::newRow("above") << 1 << 1 << value << int(LimitState::Above);
    QTest::newRow("below") << 1 << 2 << value << int(LimitState::Below);
    // The limit column is 0 as a filler from here on wherever the kind is not Value; cellColours()
    // does not compare it then.
    QTest::newRow("no reading") << 1 << 3 << int(HeatKind::NoReading) << 0;
    QTest::newRow("not wired") << 1 << 4 << int(HeatKind::NotWired) << 0;
    QTest::newRow("not recognised") << 1 << 5 << int(HeatKind::NotRecognised) << 0;
    QTest::newRow("not yet read") << 2 << 0 << int(HeatKind::Unread) << 0;
    QTest::newRow("last sensor not read") << 2 << kSensors - 1 << int(HeatKind::Unread) << 0;
    // 26.00 is below the general 30 and above channel 3's own 25, so Above shows that the
    // channel's limit takes precedence.
    QTest::newRow("channel's own upper limit") << 3 << 0 << value << int(LimitState::Above);
    QTest::newRow("26.00 elsewhere within") << 4 << 39 << value << int(LimitState::Within);
}

void TestHeatMap::cellColours()
{
    QFETCH(int, channel);
    QFETCH(int, k);
    QFETCH(int, kind);
    QFETCH(int, limit);
    HeatFixture f;
    const HeatCell cell = HeatCellOf(channel, f.readings.cell(channel, k), f.limits);
    QCOMPARE(int(cell.kind), kind);
    if (cell.kind == HeatKind::Value)
        QCOMPARE(int(cell.limit), limit);

    quint32 expected = 0;
    switch (HeatKind(kind)) {
    case HeatKind::Unread: expected = kHeatUnread; break;
    case HeatKind::NoReading: expected = kHeatNoReading; break;
    case HeatKind::NotWired: expected = kHeatNotWired; break;
    case HeatKind::NotRecognised: expected = kHeatNotRecognised; break;
    case HeatKind::Value:
        // Beyond a limit the colour is fixed, however far the value lies. Within the limits it
        // depends on the scale, which is taken from the view itself so that both sides use the
        // same range.
        expected = limit == int(LimitState::Above) ? kHeatAbove
            : limit == int(LimitState::Below)      ? kHeatBelow
                                                   : HeatValueRgb(f.window->view()->scale(), cell.celsius);
        break;
    }
    // Compared as hexadecimal text, so that a failure prints readable colours.
    QCOMPARE(QString::number(f.pixel(channel, k), 16), QString::number(expected, 16));
}

void TestHeatMap::beingReadKeepsItsColourAndLaterReadsRepaintOncePerTick()
{
    HeatFixture f;
    const QRgb before = f.pixel(1, 1);

    // A blanked channel keeps its colours while it is read again.
    f.readings.blank(1);
    f.window->refreshNow();
    QCOMPARE(f.pixel(1, 1), before);

    // A whole pass of replies: the view paints once, at the tick.
    QCoreApplication::sendPostedEvents(); // what was asked for before
    PaintCounter paints;
    paints.watch(f.window->view());
    f.readings.passStarted();
    for (int channel = 1; channel <= kChannels; ++channel)
        f.readings.record(
            ChannelReading{1, channel, QVector<quint16>(kSensors, Raw(31.0)), QDateTime::currentDateTime()});
    f.readings.passFinished(true);
    QCoreApplication::sendPostedEvents();
    // The posted events have just been delivered, so a repaint requested directly by a reply would
    // already have been counted.
    QCOMPARE(paints.paints, 0); // nothing before the tick
    // The wait ends at the first paint, so the count is checked again after another round of
    // events to catch a second one.
    QTRY_COMPARE_WITH_TIMEOUT(paints.paints, 1, 5 * kHeatMapTickMs);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(paints.paints, 1);
    // Channel 2, unread until now, holds 31.00 against a limit of 30.00. The pixel is read only
    // after the counts because grab() makes the view paint as well.
    QCOMPARE(f.pixel(2, 0) & 0xFFFFFF, kHeatAbove);

    // Hidden, it waits; shown again, it shows what came meanwhile.
    f.window->hide();
    f.readings.record(
        ChannelReading{1, 2, QVector<quint16>(kSensors, kRegisterNotWired), QDateTime::currentDateTime()});
    // No refreshNow() follows: showing the window must be enough to bring in the reading recorded
    // while it was hidden.
    f.window->show();
    QCOMPARE(f.pixel(2, 0) & 0xFFFFFF, kHeatNotWired);
}

void TestHeatMap::toolTipIsTheDataTables()
{
    HeatFixture f;
    HeatMapView* view = f.window->view();
    // A table model on the same readings supplies the expected texts, so the two views cannot
    // drift apart in wording. Its rows are k and its columns channel - 1.
    SensorTableModel table(f.readings, kChannels);
    for (const auto& [channel, k] : {std::pair{1, 0}, std::pair{1, 4}, std::pair{2, 3}, std::pair{4, 39}}) {
        const QPoint at = view->cellRect(channel, k).center();
        const QString expected = table.data(table.index(k, channel - 1), Qt::ToolTipRole).toString();
        // Without this, two empty texts would compare equal and the row would prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(view->toolTipAt(at), expected);
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view, &help);
        QTRY_COMPARE(QToolTip::text(), expected);
    }
    QCOMPARE(view->toolTipAt(QPoint(1, 1)), QString()); // the labels' margin
}

void TestHeatMap::clickChoosesTheSensor()
{
    HeatFixture f;
    HeatMapView* view = f.window->view();
    QSignalSpy chosen(f.window.get(), &HeatMapWindow::sensorChosen);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(3, 17).center());
    // The top left pixel still belongs to its cell.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(1, 0).topLeft());
    QTest::mouseClick(view, Qt::RightButton, {}, view->cellRect(2, 2).center());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, 1)); // outside the cells
    // Four clicks give two signals: the right button and the click in the margin choose nothing.
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(0).at(0).value<SensorRef>(), (SensorRef{3, 17}));
    QCOMPARE(chosen.at(1).at(0).value<SensorRef>(), (SensorRef{1, 0}));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("温度热图（设备7）"));
}

QTEST_MAIN(TestHeatMap)
#include "test_heatmap.moc"
