/*
 * Pins down how ObservationText keeps its text, its formatting and its gutter apart. Text goes in
 * through writeText and append, and formatRange then lays bold or colour over a stretch of it. Any
 * later write drops those ranges, so a caller has to format after its last write. The base bold
 * flag fills in where a range says nothing about bold, and it outlasts writes, as the gutter does.
 */
#include "core/serials/observationtext.h"

#include <QTest>

using kx::ObservationText;

class TestObservationText : public QObject {
    Q_OBJECT
private slots:
    void appendDropsRangeFormats();
    void formatRangeClipsAtEnd();
    void baseBoldAppliesToUnflaggedText();
    void runsSplitAtFormatChanges();
    void gutterIsIndependentOfText();
};

void TestObservationText::appendDropsRangeFormats()
{
    ObservationText w;
    w.writeText(QStringLiteral("01#设备下：\r\n"));
    w.formatRange(0, 3, true, kx::kBlue);
    QCOMPARE(w.colorAt(0), kx::kBlue);
    w.append(QStringLiteral("通道1\r\n"));
    // Every append is a whole write: what was formatted before is plain again.
    QCOMPARE(w.colorAt(0), kx::kBlack);
    QCOMPARE(w.boldAt(0), false);
    QCOMPARE(w.text(), QStringLiteral("01#设备下：\r\n通道1\r\n"));
    // A line break counts as two characters.
    QCOMPARE(w.length(), 14);
}

void TestObservationText::formatRangeClipsAtEnd()
{
    ObservationText w;
    w.writeText(QStringLiteral("abc"));
    // The nullopt leaves bold as it was and sets the colour alone. The range would reach to 101
    // and is cut at 3, the length of the text.
    w.formatRange(1, 100, std::nullopt, kx::kRed);
    QCOMPARE(w.colorAt(0), kx::kBlack);
    QCOMPARE(w.colorAt(2), kx::kRed);
    w.formatRange(10, 5, true, kx::kBlue); // wholly past the end: nothing
    // A black "a" and a red "bc"; the range past the end must not add an empty run.
    QCOMPARE(w.runs().size(), 2);
}

void TestObservationText::baseBoldAppliesToUnflaggedText()
{
    ObservationText w;
    w.setBaseBold(true);
    w.writeText(QStringLiteral("header\r\nline"));
    // The line break takes positions 6 and 7, so "line" starts at 8. An explicit false wins over
    // the base flag.
    w.formatRange(8, 4, false, std::nullopt);
    QVERIFY(w.boldAt(0));
    QVERIFY(!w.boldAt(8));
    // The base flag lasts across writes until set again.
    w.clear();
    w.append(QStringLiteral("x"));
    QVERIFY(w.boldAt(0));
    // The flag acts on text already written, without another write.
    w.setBaseBold(false);
    QVERIFY(!w.boldAt(0));
}

void TestObservationText::runsSplitAtFormatChanges()
{
    ObservationText w;
    w.writeText(QStringLiteral("aabbcc"));
    // The runs are "aa" from 0, "bb" from 2 and "cc" from 4.
    w.formatRange(2, 2, true, kx::kBlue);
    const auto runs = w.runs();
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[1].text, QStringLiteral("bb"));
    QVERIFY(runs[1].bold);
    QCOMPARE(runs[1].color, kx::kBlue);
    QCOMPARE(runs[2].start, 4);
}

void TestObservationText::gutterIsIndependentOfText()
{
    ObservationText w;
    w.writeGutter(QStringLiteral("  \r\n\r\n"));
    w.appendGutter(QStringLiteral("01\r\n"));
    w.setGutterVisible(true);
    // Clearing the text leaves both the gutter's lines and its visibility alone.
    w.clear();
    QCOMPARE(w.gutterText(), QStringLiteral("  \r\n\r\n01\r\n"));
    QVERIFY(w.gutterVisible());
}

QTEST_GUILESS_MAIN(TestObservationText)
#include "test_observationtext.moc"
