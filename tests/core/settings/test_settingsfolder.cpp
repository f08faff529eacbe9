/*
 * Checks how the tool picks the folder for its settings and how it reads its command line. The
 * choice is tested twice: as a plain rule on a filled-in FolderFacts, then through
 * FindSettingsFolder on temporary folders with real files and permissions. Two more tables cover
 * paths below a list of roots and the arguments ParseToolCommandLine accepts or refuses. Qt Test
 * runs each test slot once per row of the _data slot of the same name, so column names and types
 * must match the QFETCH lines.
 */
#include "core/settings/programfiles.h"
#include "core/settings/settingsfolder.h"
#include "core/settings/toolcommandline.h"
#include "readonlyfolder.h"
#include "testfiles.h"
#include "unixonly.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kx;

// Lets a table column carry these enums. The macro has to stand outside any namespace, hence the
// qualified names.
Q_DECLARE_METATYPE(kx::SettingsPlace)
Q_DECLARE_METATYPE(kx::ToolCommandLine::Action)

class TestSettingsFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void onThisMachine_data();
    void onThisMachine();
    void installedFolder_data();
    void installedFolder();
    void commandLine_data();
    void commandLine();
};

// Qt Test runs this once before the first test, so the user folder that onThisMachine asks
// QStandardPaths for is already the test one.
void TestSettingsFolder::initTestCase()
{
    // The user's data folder of a test program, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingsFolder::choice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("holdsSettings");
    QTest::addColumn<QString>("userData");
    QTest::addColumn<QString>("path");
    QTest::addColumn<SettingsPlace>("place");
    const QString program = QStringLiteral("/opt/kx/bin");
    const QString user = QStringLiteral("/home/t/.local/share/kx7300e-tool");
    QTest::newRow("writable program folder") << "" << true << false << user << program << SettingsPlace::ProgramFolder;
    QTest::newRow("writable and holding settings") << "" << true << true << user << program
                                                   << SettingsPlace::ProgramFolder;
    QTest::newRow("not writable") << "" << false << false << user << user << SettingsPlace::UserData;
    // Settings already in the program folder outweigh the missing write permission: the user
    // folder is taken only when the program folder is neither writable nor holds settings.
    QTest::newRow("not writable, settings there") << "" << false << true << user << program
                                                  << SettingsPlace::ProgramFolder;
    // With no user folder to fall back on, the program folder is the answer even though it cannot
    // be written.
    QTest::newRow("not writable, no user folder") << "" << false << false << "" << program
                                                  << SettingsPlace::ProgramFolder;
    QTest::newRow("--settings over a writable folder") << "/srv/kx" << true << true << user << "/srv/kx"
                                                       << SettingsPlace::Chosen;
    // The chosen path comes back cleaned: the single dot drops out, "a/.." cancels and the
    // trailing slash goes, which leaves /srv/kx.
    QTest::newRow("--settings over the user folder") << "/srv/kx/./a/../" << false << false << user << "/srv/kx"
                                                     << SettingsPlace::Chosen;
}

void TestSettingsFolder::choice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, writable);
    QFETCH(bool, holdsSettings);
    QFETCH(QString, userData);
    QFETCH(QString, path);
    QFETCH(SettingsPlace, place);
    FolderFacts facts;
    facts.chosen = chosen;
    facts.programFolder = QStringLiteral("/opt/kx/bin");
    facts.programFolderWritable = writable;
    facts.programFolderHoldsSettings = holdsSettings;
    facts.userDataFolder = userData;
    const SettingsFolder folder = ChooseSettingsFolder(facts);
    QCOMPARE(folder.path, path);
    QCOMPARE(folder.place, place);
}

// The same rules on real folders: what the program folder holds and whether
// this user may write it.
void TestSettingsFolder::onThisMachine_data()
{
    QTest::addColumn<QString>("file");     // put into the program folder first
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("chosen");   // "<file>": the file put there
    QTest::addColumn<QString>("expected"); // "program", "user", "chosen", "refused"
    QTest::newRow("writable, empty") << "" << false << "" << "program";
    QTest::newRow("read-only, empty") << "" << true << "" << "user";
    // The file's name decides, not its content: the test writes the same bytes under each name,
    // yet notes.txt below leads to the user folder.
    QTest::newRow("read-only, comm.set") << "comm.set" << true << "" << "program";
    QTest::newRow("read-only, ModSet.set") << "ModSet.set" << true << "" << "program";
    QTest::newRow("read-only, another file") << "notes.txt" << true << "" << "user";
    QTest::newRow("--settings, relative") << "" << true << "some/where" << "chosen";
    QTest::newRow("--settings naming a file") << "comm.set" << false << "<file>" << "refused";
}

void TestSettingsFolder::onThisMachine()
{
    QFETCH(QString, file);
    QFETCH(bool, readOnly);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    if (!file.isEmpty())
        QVERIFY(WriteFileBytes(program.filePath(file), "4,9600\r\n"));
    // The temporary folder gets its path at run time, so the table can hold just a marker for it.
    if (chosen == QLatin1String("<file>"))
        chosen = program.filePath(file);
    if (readOnly)
        KX_UNIX_ONLY("a folder made unwritable by its permission bits");

    // Made after the file is written, since a read-only folder would refuse it. The optional lets
    // writable rows go without a guard and lets it end straight after the search, before a failed
    // check can leave the function and before QTemporaryDir has to delete the folder.
    std::optional<ReadOnlyFolder> guard;
    if (readOnly)
        guard.emplace(program.path());
    const Result<SettingsFolder> found = FindSettingsFolder(program.path(), chosen);
    guard.reset();

    if (expected == QLatin1String("refused")) {
        QVERIFY(!found);
        QVERIFY(found.refusal().contains(QStringLiteral("not a folder")));
        return;
    }
    QVERIFY(found);
    if (expected == QLatin1String("program")) {
        QCOMPARE(found->path, program.path());
        QCOMPARE(found->place, SettingsPlace::ProgramFolder);
    } else if (expected == QLatin1String("user")) {
        QCOMPARE(found->path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QCOMPARE(found->place, SettingsPlace::UserData);
        // Two empty paths would pass the comparison above, so a missing location is ruled out
        // separately.
        QVERIFY(!found->path.isEmpty());
    } else {
        // A relative choice is resolved against the working directory, not the program folder.
        // Nothing here creates some/where, so a chosen folder need not exist yet.
        QCOMPARE(found->path, QDir::current().absoluteFilePath(chosen));
        QCOMPARE(found->place, SettingsPlace::Chosen);
    }
}

// Where an installer puts programs (on Windows the Program Files folders):
// the folder itself and all below it, however the path is spelt; a folder
// that only starts with the same letters is not below it.
void TestSettingsFolder::installedFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << R"(C:\Program Files\KX7300E Tool)" << true;
    QTest::newRow("forward slashes, other case") << "c:/program files/KX7300E Tool" << true;
    QTest::newRow("the 32-bit folder") << R"(C:\Program Files (x86)\KX7300E Tool)" << true;
    QTest::newRow("the root itself, trailing slash") << "C:/Program Files/" << true;
    // Guards against a plain prefix test: this path starts with the letters of the first root, but
    // its folder name goes on after them.
    QTest::newRow("a name that only begins alike") << "C:/Program Files Old/kx" << false;
    QTest::newRow("portable on a stick") << "E:/tools/kx7300e" << false;
    QTest::newRow("the user's own folder") << R"(C:\Users\t\Desktop\kx)" << false;
}

void TestSettingsFolder::installedFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    // The roots are passed in rather than asked of the system, so Windows paths can be checked on
    // other platforms too.
    const QStringList roots{R"(C:\Program Files)", "", R"(C:\Program Files (x86))"};
    QCOMPARE(IsWithinFolders(folder, roots), installed);
}

void TestSettingsFolder::commandLine_data()
{
    using Action = ToolCommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("nothing") << QStringList{} << Action::Run << "" << "";
    QTest::newRow("--settings DIR") << QStringList{"--settings", "/srv/kx"} << Action::Run << "/srv/kx" << "";
    QTest::newRow("--settings=DIR") << QStringList{"--settings=rel dir"} << Action::Run << "rel dir" << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << "" << "";
    // Asking for help drops the folder that was read before it.
    QTest::newRow("-h after --settings") << QStringList{"--settings", "x", "-h"} << Action::Help << "" << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << "" << "";
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << "" << "";
    QTest::newRow("--settings without folder") << QStringList{"--settings"} << Action::Run << ""
                                               << "--settings needs a folder";
    QTest::newRow("--settings= empty") << QStringList{"--settings="} << Action::Run << ""
                                       << "--settings needs a folder";
    // Both spellings count as the same option, and a second one is refused rather than replacing
    // the first.
    QTest::newRow("--settings twice") << QStringList{"--settings", "a", "--settings=b"} << Action::Run << ""
                                      << "--settings given twice";
    QTest::newRow("unknown option") << QStringList{"--setings", "a"} << Action::Run << ""
                                    << "unknown option --setings";
    // "-platform" must take "offscreen" along with it, or that word would be refused as a stray
    // argument like COM4 below. "--style=Fusion" carries its own value and "-reverse" has none, so
    // parsing goes on to "--settings d".
    QTest::newRow("Qt's own options passed over")
        << QStringList{"-platform", "offscreen", "--style=Fusion", "-reverse", "--settings", "d"} << Action::Run << "d"
        << "";
    QTest::newRow("Qt's option without its value") << QStringList{"-platform"} << Action::Run << ""
                                                   << "-platform needs a value";
    QTest::newRow("stray argument") << QStringList{"COM4"} << Action::Run << "" << "unexpected argument COM4";
}

void TestSettingsFolder::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(ToolCommandLine::Action, action);
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    // The program's name goes first, as in argv; the parser does not treat it as an argument, or
    // the row without arguments would be refused.
    const Result<ToolCommandLine> line = ParseToolCommandLine(QStringList{"kx7300e-tool"} + arguments);
    // Refused rows end here, so their action and folder columns are fillers that nothing compares.
    if (!refusal.isEmpty()) {
        QVERIFY(!line);
        QCOMPARE(line.refusal(), refusal);
        return;
    }
    QVERIFY(line);
    QCOMPARE(line->action, action);
    QCOMPARE(line->settingsFolder, folder);
}

// Runs without a GUI application, so no display is needed. The moc output is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "test_settingsfolder.moc"
