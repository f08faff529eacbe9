/*
 * Follows a serial number list from the count box to the file and back through the import.
 * PlanSerialSave turns the box text into a plan: the number for the count line, how many entries
 * to write, and whether the table's size cut the list short. SerialFileBytes writes that plan from
 * a table, and on import ReadSerialCount takes the first item before the entries are read one by
 * one. The count line and the number of entries are derived differently and may differ.
 */
#include "core/serials/serialfilereader.h"
#include "core/serials/serialfilewriter.h"

#include <QTest>

using namespace kx;

namespace {
// Entry k holds k + 1 as two upper-case hex digits, so index 9 is "28 0A 12 34 56 00 00 AB". The
// count must not exceed the table's size; entries beyond it stay empty.
ReadBackTable Filled(int count)
{
    ReadBackTable table;
    for (int k = 0; k < count; ++k)
        table[size_t(k)] = QStringLiteral("28 %1 12 34 56 00 00 AB").arg(k + 1, 2, 16, QLatin1Char('0')).toUpper();
    return table;
}

// The first n entries of Filled(), each quoted on a line of its own.
QByteArray QuotedEntries(int n)
{
    // Built without Filled and SerialFileBytes, so the expected bytes do not depend on the code
    // they check.
    QByteArray lines;
    for (int k = 1; k <= n; ++k)
        lines += "\"28 " + QByteArray::number(k, 16).rightJustified(2, '0').toUpper() + " 12 34 56 00 00 AB\"\r\n";
    return lines;
}
} // namespace

class TestSaveSnFile : public QObject {
    Q_OBJECT
private slots:
    void fileBytes_data();
    void fileBytes();
    void plan_data();
    void plan();
    void txtSuffix_data();
    void txtSuffix();
    void importReadsTheFileBack_data();
    void importReadsTheFileBack();
};

void TestSaveSnFile::fileBytes_data()
{
    QTest::addColumn<QString>("countBox");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("two") << "2" << 2
                         << QByteArray("2\r\n\"28 01 12 34 56 00 00 AB\"\r\n\"28 02 12 34 56 00 00 AB\"\r\n");
    QTest::newRow("zero") << "0" << 20 << QByteArray("0\r\n");
    QTest::newRow("ten after twenty") << "10" << 20 << "10\r\n" + QuotedEntries(10);
    // Entries never filled are written as empty quotes, which keeps the number of lines equal to
    // the count.
    QTest::newRow("25 after 20: empty entries")
        << "25" << 20 << "25\r\n" + QuotedEntries(20) + QByteArray("\"\"\r\n").repeated(5);
    // The count line says 65, not the 70 typed, so it agrees with the entries that follow.
    QTest::newRow("70: the 65 kept") << "70" << 65 << "65\r\n" + QuotedEntries(65);
    QTest::newRow("negative: the count line alone") << "-1" << 20 << QByteArray("-1\r\n");
    // The sign of a negative zero must not get into the file.
    QTest::newRow("minus zero") << "-0" << 20 << QByteArray("0\r\n");
}

void TestSaveSnFile::fileBytes()
{
    QFETCH(QString, countBox);
    QFETCH(int, filled);
    QFETCH(QByteArray, bytes);
    const Result<SerialSavePlan> plan = PlanSerialSave(countBox);
    QVERIFY(plan);
    QCOMPARE(SerialFileBytes(*plan, Filled(filled)), bytes);
}

void TestSaveSnFile::plan_data()
{
    QTest::addColumn<QString>("countBox");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("countLine");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("20") << "20" << true << 20.0 << 20 << false;
    QTest::newRow("blanks around") << " 3 " << true << 3.0 << 3 << false;
    QTest::newRow("65") << "65" << true << 65.0 << 65 << false;
    QTest::newRow("66: the 65 kept") << "66" << true << 65.0 << 65 << true;
    QTest::newRow("255") << "255" << true << 65.0 << 65 << true;
    // The count line is cut, the lines rounded: never fewer lines than stated.
    QTest::newRow("2.5") << "2.5" << true << 2.0 << 2 << false;
    // Cutting 2.6 gives 2 for the count line, rounding gives 3 entries. In the row before, 2.5
    // rounds to the even 2.
    QTest::newRow("2.6") << "2.6" << true << 2.0 << 3 << false;
    QTest::newRow("0.7") << "0.7" << true << 0.0 << 1 << false;
    // Rounding gives 66 and the table's size holds it to 65, yet this does not count as clipped,
    // since the count line is 65 without any limiting.
    QTest::newRow("65.5") << "65.5" << true << 65.0 << 65 << false;
    QTest::newRow("no number") << "abc" << false << 0.0 << 0 << false;
    QTest::newRow("empty") << "" << false << 0.0 << 0 << false;
    // A negative count is written as it stands, with no entries.
    QTest::newRow("negative") << "-1" << true << -1.0 << 0 << false;
    // Cut toward minus infinity, so -0.2 becomes -1 and not 0.
    QTest::newRow("just below zero") << "-0.2" << true << -1.0 << 0 << false;
    // Far outside the range of an int, so the count line has to stay a double.
    QTest::newRow("far below zero") << "-1e12" << true << -1e12 << 0 << false;
}

void TestSaveSnFile::plan()
{
    QFETCH(QString, countBox);
    QFETCH(bool, accepted);
    QFETCH(double, countLine);
    QFETCH(int, lines);
    QFETCH(bool, clipped);
    const Result<SerialSavePlan> plan = PlanSerialSave(countBox);
    QCOMPARE(plan.ok(), accepted);
    // A refused box leaves no plan to look into, so the fields are compared for accepted ones
    // alone.
    if (!plan)
        return;
    QCOMPARE(plan->countLine, countLine);
    QCOMPARE(plan->lines, lines);
    QCOMPARE(plan->clipped, clipped);
    // A reader that takes as many entries as the count line states must never run out of them.
    QVERIFY(plan->lines >= plan->countLine);
}

void TestSaveSnFile::txtSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("appended") << "/t/list" << "/t/list.txt";
    QTest::newRow("kept") << "/t/list.txt" << "/t/list.txt";
    // The comparison is exact, so an upper-case suffix gets a second one.
    QTest::newRow("case-sensitive") << "/t/LIST.TXT" << "/t/LIST.TXT.txt";
    QTest::newRow("other suffix") << "/t/list.dat" << "/t/list.dat.txt";
}

void TestSaveSnFile::txtSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(WithTxtSuffix(chosen), written);
}

void TestSaveSnFile::importReadsTheFileBack_data()
{
    QTest::addColumn<QString>("countBox");
    QTest::addColumn<int>("entries");
    QTest::newRow("20") << "20" << 20;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("70: the 65 kept") << "70" << 65;
    // The file holds three entries but states 2, so the import takes two and the third stays
    // unread.
    QTest::newRow("2.6") << "2.6" << 2;
    // The negative count comes back as it was written, and the loop over the entries does not run.
    QTest::newRow("-1") << "-1" << -1;
}

void TestSaveSnFile::importReadsTheFileBack()
{
    QFETCH(QString, countBox);
    QFETCH(int, entries);
    const ReadBackTable table = Filled(kReadBackEntries);
    const Result<SerialSavePlan> plan = PlanSerialSave(countBox);
    QVERIFY(plan);
    SerialItemReader reader(QString::fromLatin1(SerialFileBytes(*plan, table)));
    // The count is the first item in the file. It has to be taken before next() can deliver
    // entries.
    const Result<int> count = ReadSerialCount(reader);
    QVERIFY(count);
    QCOMPARE(*count, entries);
    for (int k = 0; k < entries; ++k)
        QCOMPARE(reader.next(), std::optional<QString>(table[size_t(k)]));
}

QTEST_GUILESS_MAIN(TestSaveSnFile)
#include "test_savesnfile.moc"
