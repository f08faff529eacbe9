// The ToUnicode maps of a PDF: Kangxi radicals that stand for a glyph of
// their ideograph are read as the ideograph, nothing else changes.
#include "core/records/pdftext.h"

#include <QTest>

using namespace kx;

namespace {
// Wraps the given range lines in the stream of one ToUnicode map. The closing endbfrange follows
// the ranges directly, so each value passed in has to end with a line feed.
QByteArray Map(const QByteArray& ranges)
{
    return "9 0 obj\n<< /Length 99 >>\nstream\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n2 beginbfrange\n"
           + ranges + "endbfrange\nendcmap\nend\nendstream\nendobj\n";
}
} // namespace

class TestPdfText : public QObject {
    Q_OBJECT
private slots:
    void maps_data();
    void maps();
    void outsideTheMapsNothingChanges();
};

void TestPdfText::maps_data()
{
    QTest::addColumn<QByteArray>("ranges");
    QTest::addColumn<QByteArray>("fixed");
    // Two of the four targets are Kangxi radicals: 2F63 becomes 751F and 2F1D becomes 53E3, while
    // 6210 and 0034 stay, as does the blank before the bracket.
    QTest::newRow("an array of targets") << QByteArray("<0001> <0004> [<2F63> <6210> <2F1D> <0034> ]\n")
                                         << QByteArray("<0001> <0004> [<751F> <6210> <53E3> <0034> ]\n");
    QTest::newRow("a single glyph") << QByteArray("<005B> <005B> <2FBC>\n") << QByteArray("<005B> <005B> <9AD8>\n");
    // One target for several glyphs counts upwards: 0010 to 001A stand for 2F00 to 2F0A. The
    // ideographs of neighbouring radicals are not neighbours, so changing the start would give the
    // later glyphs wrong characters.
    QTest::newRow("a run of glyphs stays") << QByteArray("<0010> <001A> <2F00>\n") << QByteArray("<0010> <001A> <2F00>\n");
    // The first two numbers of a range are glyph codes; only the third is text.
    QTest::newRow("glyph numbers that look like radicals stay")
        << QByteArray("<2F63> <2F63> <0041>\n") << QByteArray("<2F63> <2F63> <0041>\n");
    QTest::newRow("radicals supplement and ideographs stay") << QByteArray("<0001> <0002> [<2E8C> <4E00> ]\n")
                                                            << QByteArray("<0001> <0002> [<2E8C> <4E00> ]\n");
}

void TestPdfText::maps()
{
    QFETCH(QByteArray, ranges);
    QFETCH(QByteArray, fixed);
    // Two maps in one document, so a search that ends after the first one fails here.
    QCOMPARE(WithUnifiedIdeographs("%PDF-1.4\n" + Map(ranges) + Map(ranges)), "%PDF-1.4\n" + Map(fixed) + Map(fixed));
}

void TestPdfText::outsideTheMapsNothingChanges()
{
    const QByteArray content = "5 0 obj\n<< /Length 20 >>\nstream\n<2F63> Tj [<2F63>] TJ\nendstream\nendobj\n";
    const QByteArray pdf = "%PDF-1.4\n" + content + Map("<0001> <0001> <2F63>\n") + content;
    const QByteArray fixed = WithUnifiedIdeographs(pdf);
    // Four hex digits replace four. A PDF finds its objects by byte offset, so a changed length
    // would break the file.
    QCOMPARE(fixed.size(), pdf.size());
    QVERIFY(fixed.startsWith("%PDF-1.4\n" + content));
    QVERIFY(fixed.endsWith(content));
    QVERIFY(fixed.contains("<0001> <0001> <751F>"));
}

QTEST_GUILESS_MAIN(TestPdfText)
#include "test_pdftext.moc"
