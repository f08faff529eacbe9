#include "core/settings/settingsfolder.h"

#include "core/settings/programfiles.h"
#include "core/settings/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kx {

namespace {

// Whether a file can be made in the folder: the one test that also sees
// access lists, read-only mounts and a changed effective user.
bool CanWriteIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kx7300e-write-test-XXXXXX")));
    return probe.open();
}

} // namespace

SettingsFolder ChooseSettingsFolder(const FolderFacts& facts)
{
    if (!facts.chosen.isEmpty())
        return {QDir::cleanPath(facts.chosen), SettingsPlace::Chosen};
    if (facts.programFolderWritable || facts.programFolderHoldsSettings || facts.userDataFolder.isEmpty())
        return {facts.programFolder, SettingsPlace::ProgramFolder};
    return {facts.userDataFolder, SettingsPlace::UserData};
}

Result<SettingsFolder> FindSettingsFolder(const QString& programFolder, const QString& chosen)
{
    FolderFacts facts;
    if (!chosen.isEmpty()) {
        facts.chosen = QDir::current().absoluteFilePath(chosen);
        const QFileInfo info(facts.chosen);
        if (info.exists() && !info.isDir())
            return Refuse(QStringLiteral("--settings %1: not a folder").arg(chosen));
    }
    const QDir program(programFolder);
    facts.programFolder = programFolder;
    // An installed program's folder is the system's, writable or not.
    facts.programFolderWritable = !IsInstalledProgramFolder(programFolder) && CanWriteIn(programFolder);
    facts.programFolderHoldsSettings = program.exists(QString::fromLatin1(CommSettingsFileName()))
        || program.exists(QString::fromLatin1(ModuleSettingsFileName()));
    facts.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return ChooseSettingsFolder(facts);
}

} // namespace kx
