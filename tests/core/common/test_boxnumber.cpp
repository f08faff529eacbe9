/*
 * Checks how text typed into an input box becomes a number, a byte or an interval in milliseconds,
 * and how a number is padded to two digits. BoxNumber answers with an optional; BoxByte and
 * BoxInterval return either a value or a refusal whose message names the box and its range. In the
 * tables -1 stands for a refusal, which works because neither a byte nor an interval can be
 * negative.
 */
#include "core/common/boxnumber.h"

#include <QTest>

using namespace kx;

class TestBoxNumber : public QObject {
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void byteConversion_data();
    void byteConversion();
    void interval_data();
    void interval();
    void twoDigits();
};

// Blanks around a number are dropped, but whatever remains must be a finite decimal number as a
// whole: 12a is not read as 12, and 1e999, inf and nan are refused. The value column has no
// meaning in rows where ok is false.
void TestBoxNumber::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "40" << true << 40.0;
    QTest::newRow("leading zero") << "01" << true << 1.0;
    QTest::newRow("blanks around") << "  7 " << true << 7.0;
    QTest::newRow("sign and fraction") << "-0.5" << true << -0.5;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1.6e2" << true << 160.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("trailing letters") << "12a" << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("comma separator") << "2,5" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
}

void TestBoxNumber::number()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> n = BoxNumber(text);
    QCOMPARE(n.has_value(), ok);
    // A refused text leaves the optional empty, and reading it then would be undefined.
    if (ok)
        QCOMPARE(*n, value);
}

// Rounding comes before the range check, so the same text can pass one way and fail the other:
// 255.5 is floored to 255 but goes to the even 256, out of a byte, and -0.5 is floored to -1 but
// goes to the even 0.
void TestBoxNumber::byteConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("floorByte");   // -1: refused
    QTest::addColumn<int>("evenByte");
    QTest::newRow("2.7") << "2.7" << 2 << 3;
    QTest::newRow("2.5 to the even neighbour") << "2.5" << 2 << 2;
    QTest::newRow("3.5 to the even neighbour") << "3.5" << 3 << 4;
    QTest::newRow("255.4") << "255.4" << 255 << 255;
    QTest::newRow("255.5 rounds out of a byte") << "255.5" << 255 << -1;
    QTest::newRow("256") << "256" << -1 << -1;
    QTest::newRow("-0.5 cuts to -1") << "-0.5" << -1 << 0;
    QTest::newRow("-0.4") << "-0.4" << -1 << 0;
    QTest::newRow("no number") << "x" << -1 << -1;
}

void TestBoxNumber::byteConversion()
{
    QFETCH(QString, text);
    QFETCH(int, floorByte);
    QFETCH(int, evenByte);
    const auto f = BoxByte(text, Rounding::Floor, QStringLiteral("通道号"));
    const auto e = BoxByte(text, Rounding::HalfEven, QStringLiteral("通道号"));
    QCOMPARE(f ? int(*f) : -1, floorByte);
    QCOMPARE(e ? int(*e) : -1, evenByte);
    // A refusal names the box and the range it accepts.
    for (const auto& r : {f, e}) {
        if (!r)
            QCOMPARE(r.refusal(), BoxRangeMessage(QStringLiteral("通道号"), 0, 255));
    }
}

// Unlike a byte, an interval is never rounded: 100.5 is refused although it lies within 0 to
// 65535. Both ends of the range are accepted.
void TestBoxNumber::interval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: refused
    QTest::newRow("designed") << "1000" << 1000;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("largest") << "65535" << 65535;
    QTest::newRow("too large") << "65536" << -1;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("fraction") << "100.5" << -1;
    QTest::newRow("no number") << "1s" << -1;
}

void TestBoxNumber::interval()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    const auto value = BoxInterval(text, QStringLiteral("定时时长"));
    QCOMPARE(value ? *value : -1, ms);
    if (!value)
        QCOMPARE(value.refusal(), BoxRangeMessage(QStringLiteral("定时时长"), 0, 65535, true));
}

// Two digits are a minimum, so 160 stays whole, and the sign is not counted as a digit: -3 becomes
// -03.
void TestBoxNumber::twoDigits()
{
    QCOMPARE(TwoDigits(1), QStringLiteral("01"));
    QCOMPARE(TwoDigits(0), QStringLiteral("00"));
    QCOMPARE(TwoDigits(20), QStringLiteral("20"));
    QCOMPARE(TwoDigits(160), QStringLiteral("160"));
    QCOMPARE(TwoDigits(-3), QStringLiteral("-03"));
}

QTEST_GUILESS_MAIN(TestBoxNumber)
#include "test_boxnumber.moc"
