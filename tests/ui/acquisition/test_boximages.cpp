#include "ui/acquisition/boximages.h"

#include <QTest>

using namespace kx;

namespace {

BoxImages::Look LookOf(const QString& text, int width = 32)
{
    BoxImages::Look look;
    look.text = text;
    look.size = QSize(width, 16);
    look.format = int(QImage::Format_RGB32);
    look.ratio = 1000;
    look.seal();
    return look;
}

// An image of `kilobytes` (plus the row's rounding), filled so that the
// test can tell images apart.
QImage ImageOf(int kilobytes, uint fill)
{
    QImage image(256, kilobytes, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

} // namespace

// The kept box images: a look is kept on its second sighting, and what is
// kept stays within the budget however many different values a site shows
// over a day.
class TestBoxImages : public QObject {
    Q_OBJECT
private slots:
    void keptOnSecondSighting();
    void staysWithinItsBudget_data();
    void staysWithinItsBudget();
};

void TestBoxImages::keptOnSecondSighting()
{
    BoxImages images(64);
    const BoxImages::Look look = LookOf(QStringLiteral("23.69"));
    QVERIFY(!images.seenBefore(look));
    QVERIFY(images.seenBefore(look));
    QVERIFY(!images.find(look));

    const QImage* kept = images.keep(look, ImageOf(4, 0xff112233));
    QVERIFY(kept);
    QCOMPARE(images.find(look), kept);
    QCOMPARE(kept->pixel(0, 0), 0xff112233u);
    // Any part of the look that differs is another look: here the text and
    // the size.
    QVERIFY(!images.find(LookOf(QStringLiteral("23.70"))));
    QVERIFY(!images.find(LookOf(QStringLiteral("23.69"), 33)));
}

void TestBoxImages::staysWithinItsBudget_data()
{
    QTest::addColumn<int>("budget");    // kilobytes
    QTest::addColumn<int>("imageSize"); // kilobytes
    QTest::addColumn<int>("looks");     // different looks kept one after another
    QTest::addColumn<int>("atMost");    // images that may be kept at the end
    QTest::newRow("a day of values") << 64 << 4 << 5000 << 12;
    QTest::newRow("exactly the budget") << 40 << 4 << 10 << 10;
    QTest::newRow("image larger than the budget") << 8 << 16 << 3 << 0;
}

void TestBoxImages::staysWithinItsBudget()
{
    QFETCH(int, budget);
    QFETCH(int, imageSize);
    QFETCH(int, looks);
    QFETCH(int, atMost);
    // A row of 256 pixels is 1 KB; each image is charged one kilobyte more
    // than it holds, so "exactly" means images of one row less.
    BoxImages images(budget);
    const int rows = budget >= imageSize * looks ? imageSize - 1 : imageSize;
    QString last;
    for (int i = 0; i < looks; ++i) {
        last = QString::number(i);
        const QImage* kept = images.keep(LookOf(last), ImageOf(rows, uint(i)));
        // An image too large to keep is still handed back to be drawn.
        QVERIFY(kept);
        QCOMPARE(kept->pixel(0, 0), ImageOf(1, uint(i)).pixel(0, 0));
    }
    QVERIFY2(images.count() <= atMost, qPrintable(QString::number(images.count())));
    if (atMost > 0) {
        // The newest is kept; the oldest went first.
        QVERIFY(images.find(LookOf(last)));
        QCOMPARE(images.count() == looks, images.find(LookOf(QStringLiteral("0"))) != nullptr);
    } else {
        QCOMPARE(images.count(), 0);
        QVERIFY(!images.find(LookOf(last)));
    }
}

QTEST_MAIN(TestBoxImages)
#include "test_boximages.moc"
