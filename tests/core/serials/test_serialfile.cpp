/*
 * Checks the reading of a serial number list from text held in memory, from the smallest step up:
 * items are cut out of the text, the first becomes the count, an entry is split into groups and
 * judged, and the import joins these steps. The import tests pass an ImportedList and an
 * ObservationText to ImportSerialFile and compare both afterwards, since the call reports through
 * them as well as through its Status. SavedFile and Serial build input and Gutter builds expected
 * text, so a change of file or window format has to be made there too.
 */
#include "core/serials/importlisting.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialfilereader.h"

#include <QDir>
#include <QTest>

using namespace kx;

namespace {

// Calls next() until it gives no value. An item of empty text is still a value, so the loop goes
// on past it.
QStringList AllItems(const QString& content)
{
    SerialItemReader reader(content);
    QStringList items;
    while (const std::optional<QString> item = reader.next())
        items.append(*item);
    return items;
}

// A file as the save writes it: the count, then each serial number quoted,
// every line ending in CR LF.
QString SavedFile(const QStringList& serials, int count = -1)
{
    // A negative count means the true number of entries. Passing another one gives a file whose
    // first line disagrees with its entries, such as 5 stated over two entries.
    QString text = QString::number(count < 0 ? serials.size() : count) + QStringLiteral("\r\n");
    for (const QString& serial : serials)
        text += QLatin1Char('"') + serial + QStringLiteral("\"\r\n");
    return text;
}

// Serial number k of a made-up list, valid by the text rules.
QString Serial(int k)
{
    // The second group starts at 01, which keeps groups 1 and 2 from both being 00. For k = 703,
    // 703 / 256 + 1 = 3 and 703 % 256 = 191, giving 28 03 BF 4C 1A 00 00 9B. arg() writes hex
    // digits in lower case, hence toUpper().
    return QStringLiteral("28 %1 %2 4C 1A 00 00 9B")
        .arg(k / 256 + 1, 2, 16, QLatin1Char('0'))
        .arg(k % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString Gutter(int entries)
{
    // The first row is a blank beside the header line, so that number k stands beside entry k.
    // Numbers are padded to two digits but not cut, so 100 and above take three.
    QString text = QStringLiteral(" \r\n");
    for (int k = 1; k <= entries; ++k)
        text += QString::number(k).rightJustified(2, QLatin1Char('0')) + QStringLiteral("\r\n");
    return text;
}

const QString kValid = QStringLiteral("28 FF 12 34 56 00 00 AB");
const QString kPath = QStringLiteral("/x/list.txt");

} // namespace

class TestSerialFile : public QObject {
    Q_OBJECT
private slots:
    void itemRules_data();
    void itemRules();
    void count_data();
    void count();
    void validity_data();
    void validity();
    void listsASavedFile();
    void readsBackWhatTheSaveWrites();
    void stopsWithFormatFault_data();
    void stopsWithFormatFault();
    void countZeroListsOnlyTheHeader();
    void unreadableCountChangesNothing();
    void checkWindowGroups();
};

void TestSerialFile::itemRules_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("saved file") << QStringLiteral("2\r\n\"28 FF\"\r\n\"28 01\"\r\n")
                                << QStringList{"2", "28 FF", "28 01"};
    QTest::newRow("LF line ends") << QStringLiteral("2\n\"a b\"\n\"c\"\n") << QStringList{"2", "a b", "c"};
    QTest::newRow("CR line ends") << QStringLiteral("1\r\"a\"\r") << QStringList{"1", "a"};
    // Line ends and lines of blanks before an item are passed over and yield no empty items. Two
    // commas in a row do yield one, as a later row shows.
    QTest::newRow("blank lines skipped")
        << QStringLiteral("2\r\n\r\n\"a\"\r\n   \r\n\r\n\"b\"") << QStringList{"2", "a", "b"};
    QTest::newRow("commas separate") << QStringLiteral("3,a b,c\r\nd") << QStringList{"3", "a b", "c", "d"};
    QTest::newRow("comma inside quotes") << QStringLiteral("\"a,b\" ,c") << QStringList{"a,b", "c"};
    QTest::newRow("blanks before skipped, inside kept")
        << QStringLiteral("   28 FF  12  \r\n  \"  x \"") << QStringList{"28 FF  12", "  x "};
    QTest::newRow("after closing quote passed over") << QStringLiteral("\"a\"xyz,b") << QStringList{"a", "b"};
    QTest::newRow("quote inside unquoted item") << QStringLiteral("a\"b,c") << QStringList{"a\"b", "c"};
    QTest::newRow("empty item between commas") << QStringLiteral("a,,b") << QStringList{"a", "", "b"};
    QTest::newRow("empty quoted item") << QStringLiteral("1\r\n\"\"\r\n") << QStringList{"1", ""};
    QTest::newRow("unclosed quote runs to the end")
        << QStringLiteral("\"ab\r\ncd") << QStringList{"ab\r\ncd"};
    QTest::newRow("empty file") << QString() << QStringList{};
}

void TestSerialFile::itemRules()
{
    QFETCH(QString, content);
    QFETCH(QStringList, items);
    QCOMPARE(AllItems(content), items);
}

void TestSerialFile::count_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("count"); // -99999: refused
    // Lies outside the 16-bit range, so it cannot be mistaken for a count that should be accepted.
    const int refused = -99999;
    QTest::newRow("20") << QStringLiteral("20\r\n") << 20;
    QTest::newRow("blanks and sign") << QStringLiteral("  -5 \r\n") << -5;
    QTest::newRow("quoted") << QStringLiteral("\"7\"") << 7;
    QTest::newRow("16-bit top") << QStringLiteral("32767") << 32767;
    QTest::newRow("16-bit bottom") << QStringLiteral("-32768") << -32768;
    QTest::newRow("above 16 bits") << QStringLiteral("32768") << refused;
    QTest::newRow("below 16 bits") << QStringLiteral("-32769") << refused;
    QTest::newRow("huge") << QStringLiteral("99999999999999999999999") << refused;
    QTest::newRow("missing") << QStringLiteral("\r\n\r\n") << refused;
    // The empty text before the comma is the first item and is no number; the 20 behind it is not
    // tried instead.
    QTest::newRow("empty first item") << QStringLiteral(",20") << refused;
    QTest::newRow("no number") << QStringLiteral("\"28 FF 12 34 56 00 00 AB\"") << refused;
    QTest::newRow("fraction") << QStringLiteral("2.5") << refused;
}

void TestSerialFile::count()
{
    QFETCH(QString, content);
    QFETCH(int, count);
    SerialItemReader reader(content);
    const Result<int> read = ReadSerialCount(reader);
    if (count == -99999) {
        QVERIFY(!read);
        QVERIFY(!read.refusal().isEmpty());
    } else {
        QVERIFY(read);
        QCOMPARE(*read, count);
    }
}

void TestSerialFile::validity_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << kValid << true;
    // Groups are numbered from 0, so these are the two after the 28. One of them may be 00 but not
    // both, as the next row shows.
    QTest::newRow("groups 1 and 2 both 00") << QStringLiteral("28 00 00 12 34 00 00 AB") << false;
    QTest::newRow("group 2 not 00") << QStringLiteral("28 00 01 12 34 00 00 AB") << true;
    QTest::newRow("other family") << QStringLiteral("10 FF 12 34 56 00 00 AB") << false;
    QTest::newRow("lower case") << QStringLiteral("28 ff 12 34 56 00 00 ab") << true;
    QTest::newRow("group 5 not 00") << QStringLiteral("28 FF 12 34 56 01 00 AB") << false;
    // The split keeps the empty group between the blanks: 28, empty, FF, 12, 34, 56 and so on.
    // Group 5 is then 56 instead of 00, and the entry fails.
    QTest::newRow("two blanks shift the groups") << QStringLiteral("28  FF 12 34 56 00 00 AB") << false;
    // Valid although one group is missing. EntryGroups refuses the same text, so the two functions
    // differ on what a usable entry is.
    QTest::newRow("seven groups") << QStringLiteral("28 FF 12 34 56 00 00") << true;
}

void TestSerialFile::validity()
{
    QFETCH(QString, entry);
    QFETCH(bool, valid);
    QCOMPARE(IsValidSerialEntry(SerialGroups(entry)), valid);
}

void TestSerialFile::listsASavedFile()
{
    ImportedList list;
    // Boldness and old text are set first, so that the comparisons below show the import replacing
    // the text and resetting the base.
    ObservationText window;
    window.setBaseBold(true); // left bold by a search
    window.writeText(QStringLiteral("old"));
    const QStringList serials{kValid, QStringLiteral("28 00 00 12 34 00 00 AB"),
                              QStringLiteral("28 ff 12 34 56 00 00 ab")};
    const Status result = ImportSerialFile(kPath, SavedFile(serials), list, window);
    QVERIFY(result);
    // An entry marked invalid still counts and keeps its place: entry 2 is stored and listed, with
    // the mark after its closing quote.
    QCOMPARE(list.ImportedCount, 3);
    QCOMPARE(window.text(), QStringLiteral("本次共导入3个序列号\r\n"
                                           "\"28 FF 12 34 56 00 00 AB\"\r\n"
                                           "\"28 00 00 12 34 00 00 AB\" [无效]\r\n"
                                           "\"28 ff 12 34 56 00 00 ab\"\r\n"));
    QCOMPARE(window.gutterText(), Gutter(3));
    QVERIFY(!window.baseBold());
    const auto runs = window.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().color, kBlack);
    QVERIFY(!runs.first().bold);
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(list.entry(k), serials.at(k - 1));
}

void TestSerialFile::readsBackWhatTheSaveWrites()
{
    QStringList serials;
    for (int k = 0; k < 20; ++k)
        serials.append(Serial(k * 37));
    ImportedList list;
    ObservationText window;
    QVERIFY(ImportSerialFile(kPath, SavedFile(serials), list, window));
    QCOMPARE(list.ImportedCount, 20);
    for (int k = 1; k <= 20; ++k)
        QCOMPARE(list.entry(k), serials.at(k - 1));
    QCOMPARE(list.entry(21), QString());
    QVERIFY(!window.text().contains(QStringLiteral("[无效]")));
    QCOMPARE(window.gutterText(), Gutter(20));
}

void TestSerialFile::stopsWithFormatFault_data()
{
    QTest::addColumn<QString>("content");
    // importedCount is the count stored, entriesListed the lines below the header, gutterNumbers
    // the numbers beside them. The last two differ when an entry's number is already written and
    // its text then turns out faulty.
    QTest::addColumn<int>("importedCount");
    QTest::addColumn<int>("entriesListed");
    QTest::addColumn<int>("gutterNumbers");

    QStringList many;
    for (int k = 0; k < 130; ++k)
        many.append(Serial(k));
    QTest::newRow("130 entries") << SavedFile(many) << 130 << 128 << 128;
    QTest::newRow("fewer entries than stated") << SavedFile({kValid, kValid}, 5) << 5 << 2 << 2;
    // The second item exists, so number 2 is written; its empty text is found faulty after that
    // and gets no line. A missing item, as in the row above, gets no number either.
    QTest::newRow("empty quoted entry") << SavedFile({kValid, QString(), kValid}) << 3 << 1 << 2;
    QTest::newRow("six groups") << SavedFile({QStringLiteral("28 FF 12 34 56 00")}) << 1 << 0 << 1;
    // The comma ends the item after 28 FF 12 34, which leaves four groups, so entry 1 gets a
    // number and no line.
    QTest::newRow("comma cuts an unquoted entry")
        << QStringLiteral("2\r\n28 FF 12 34,56 00 00 AB\r\n") << 2 << 0 << 1;
}

void TestSerialFile::stopsWithFormatFault()
{
    QFETCH(QString, content);
    QFETCH(int, importedCount);
    QFETCH(int, entriesListed);
    QFETCH(int, gutterNumbers);
    ImportedList list;
    ObservationText window;
    const Status result = ImportSerialFile(kPath, content, list, window);
    QCOMPARE(result.refusal(), ImportFormatMessage());
    // The stated count stays after the fault even where fewer entries were read, so it is not the
    // number of entries stored.
    QCOMPARE(list.ImportedCount, importedCount);
    // The window keeps what was listed up to the fault.
    QCOMPARE(window.text().count(QStringLiteral("\r\n")), 1 + entriesListed);
    QCOMPARE(window.gutterText(), Gutter(gutterNumbers));
}

void TestSerialFile::countZeroListsOnlyTheHeader()
{
    ImportedList list;
    list.ImportedSerials[1] = kValid; // from an earlier import
    ObservationText window;
    QVERIFY(ImportSerialFile(kPath, QStringLiteral("0\r\n\"28 FF 12 34 56 00 00 AB\"\r\n"), list, window));
    QCOMPARE(list.ImportedCount, 0);
    QCOMPARE(window.text(), QStringLiteral("本次共导入0个序列号\r\n"));
    QCOMPARE(window.gutterText(), Gutter(0));
    // Nothing of the earlier list is left to be taken for this file's entry 1.
    QVERIFY(list.entry(1).isEmpty());
    QVERIFY(!CheckWindowGroups(list, 1));
}

void TestSerialFile::unreadableCountChangesNothing()
{
    ImportedList list;
    // Set once before the loop, so a refused file has to leave it untouched for the next pass as
    // well. The three contents fail in different ways: no item, no number, and a number above
    // 32767.
    list.ImportedCount = 2;
    list.ImportedSerials[1] = kValid;
    ObservationText window;
    window.writeText(QStringLiteral("listing\r\n"));
    window.writeGutter(QStringLiteral("01\r\n"));
    for (const QString& content : {QString(), QStringLiteral("abc\r\n\"x\""), QStringLiteral("40000\r\n")}) {
        const Status result = ImportSerialFile(kPath, content, list, window);
        QVERIFY(!result);
        QVERIFY(result.refusal().startsWith(SerialFileFaultMessage(kPath, QString())));
        // The message with an empty reason is the fixed beginning; differing from it shows that a
        // reason was added.
        QVERIFY(result.refusal() != SerialFileFaultMessage(kPath, QString()));
        QCOMPARE(list.ImportedCount, 2);
        QCOMPARE(list.entry(1), kValid);
        QCOMPARE(window.text(), QStringLiteral("listing\r\n"));
        QCOMPARE(window.gutterText(), QStringLiteral("01\r\n"));
    }
    // The path as the system writes it: \x\list.txt on Windows.
    QVERIFY(SerialFileFaultMessage(QStringLiteral("/x/list.txt"), QStringLiteral("reason"))
                .contains(QDir::toNativeSeparators(QStringLiteral("/x/list.txt"))));
}

void TestSerialFile::checkWindowGroups()
{
    const auto groups = EntryGroups(kValid);
    QVERIFY(groups);
    QCOMPARE(groups->at(0), QStringLiteral("28"));
    QCOMPARE(groups->at(7), QStringLiteral("AB"));
    // Two blanks: an empty group, and the later ones shift by one.
    const auto shifted = EntryGroups(QStringLiteral("28  FF 12 34 56 00 00 AB"));
    QVERIFY(shifted);
    QCOMPARE(shifted->at(1), QString());
    QCOMPARE(shifted->at(2), QStringLiteral("FF"));
    // The split now has nine groups; index 7 holds the second 00 and AB comes after it.
    QCOMPARE(shifted->at(7), QStringLiteral("00"));
    QVERIFY(!EntryGroups(QStringLiteral("28 FF 12 34 56 00 00")));
    QVERIFY(!EntryGroups(QString()));
}

QTEST_GUILESS_MAIN(TestSerialFile)
#include "test_serialfile.moc"
