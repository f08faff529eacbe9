/*
 * Checks where the channel groups, and the sensor labels and boxes in them, are placed for a given
 * number of channels and sensors. One test follows a full example, a table walks the sensor counts
 * at which the layout changes, and the last takes a single channel. Sensor indexes count from 0,
 * so index 19 is the twentieth sensor.
 */
#include "core/acquisition/gridgeometry.h"

#include <QTest>

using namespace kx;

namespace {
// Twips from the worked figures, which are given to two decimals.
bool Near(double actual, double expected)
{
    return qAbs(actual - expected) < 0.01;
}
} // namespace

class TestGridGeometry : public QObject {
    Q_OBJECT
private slots:
    void workedExample();
    void layouts_data();
    void layouts();
    void oneChannelGroupIsAlmostTheFrame();
};

void TestGridGeometry::workedExample()
{
    // Ten channels of 40 sensors in a 15375-wide Frame3, groups 6315 high.
    const GridGeometry g = ComputeGridGeometry(10, 40);
    // Widths of 1437.5 and 718.75 have an exact binary form and can be compared directly; the
    // rounded figures go through Near.
    QCOMPARE(g.groupWidth, 1437.5f);
    QVERIFY(Near(g.groupLeft[0], 90.91));
    // The 1000 twips left over by ten groups make eleven equal gaps of 90.91, so the second group
    // starts at 90.91 + 1437.5 + 90.91.
    QVERIFY(Near(g.groupLeft[1], 1619.32));
    QVERIFY(Near(g.groupLeft[2], 3147.73));
    QVERIFY(Near(g.groupLeft[9], 13846.59));
    QVERIFY(Near(g.pitch, 300.714));
    QCOMPARE(g.columns, 2);
    QCOMPARE(g.columnWidth, 718.75f);
    QVERIFY(Near(g.box(1).x(), 420) && Near(g.box(1).y(), 601.43));
    QVERIFY(Near(g.label(1).x(), 120) && Near(g.label(1).y(), 601.43));
    QVERIFY(Near(g.box(19).x(), 420) && Near(g.box(19).y(), 6014.29));
    // Index 20 opens the second column: 718.75 + 420 across, and back up to one pitch, 6315 / 21.
    QVERIFY(Near(g.box(20).x(), 1138.75) && Near(g.box(20).y(), 300.71));
    QVERIFY(Near(g.label(20).x(), 838.75));
    QVERIFY(Near(g.box(39).x(), 1138.75) && Near(g.box(39).y(), 6014.29));
}

void TestGridGeometry::layouts_data()
{
    QTest::addColumn<int>("sensors");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("index");   // a sensor index to place
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    const double h = 6315.0;
    const double width = 1437.5; // ten channels
    // Index 0 tells the test to skip the position, so the two zeros are not expected values.
    QTest::newRow("n = 1: nothing to place") << 1 << h / 2 << 1 << 0 << 0.0 << 0.0;
    QTest::newRow("n = 19: pitch h/20, sensor 19 at 19 P") << 19 << h / 20 << 1 << 18 << 420.0 << 19 * h / 20;
    QTest::newRow("n = 20: pitch h/21, sensor 20 at 20 P") << 20 << h / 21 << 1 << 19 << 420.0 << 20 * h / 21;
    QTest::newRow("n = 21: second column starts at P") << 21 << h / 21 << 2 << 20 << width / 2 + 420 << h / 21;
    // 159 is 7 full columns of 20 and 19 more, so column eight, row twenty.
    QTest::newRow("n = 160: eighth column") << 160 << h / 21 << 8 << 159 << 7 * width / 8 + 420 << 20 * h / 21;
}

void TestGridGeometry::layouts()
{
    QFETCH(int, sensors);
    QFETCH(double, pitch);
    QFETCH(int, columns);
    QFETCH(int, index);
    QFETCH(double, left);
    QFETCH(double, top);
    const GridGeometry g = ComputeGridGeometry(10, sensors);
    QVERIFY(Near(g.pitch, pitch));
    QCOMPARE(g.columns, columns);
    if (index > 0) {
        QVERIFY2(Near(g.box(index).x(), left), qPrintable(QString::number(g.box(index).x())));
        QVERIFY2(Near(g.box(index).y(), top), qPrintable(QString::number(g.box(index).y())));
    }
}

void TestGridGeometry::oneChannelGroupIsAlmostTheFrame()
{
    const GridGeometry g = ComputeGridGeometry(1, 40);
    QCOMPARE(g.groupWidth, 14375.0f);
    // The leftover 1000 is split into two gaps here, one on each side.
    QCOMPARE(g.groupLeft[0], 500.0f);
    QCOMPARE(g.groupLeft[1], 0.0f); // hidden groups are not laid out
    QCOMPARE(BoxZeroTop(4), 360.0f);
    QCOMPARE(BoxZeroTop(7), 240.0f);
    QCOMPARE(BoxZeroTop(1), 300.0f);
}

QTEST_GUILESS_MAIN(TestGridGeometry)
#include "test_gridgeometry.moc"
