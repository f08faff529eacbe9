#pragma once
#include "core/common/result.h"

#include <QString>

// The folder that holds the settings files, the serial-number files (txt/),
// the records (records/) and the dev/COMn links. A copy of the tool in a
// folder of its own keeps everything beside the program, as it always did;
// an installed tool, whose folder the user may not write, keeps it in the
// user's application data folder; --settings DIR chooses any folder.
namespace kx {

enum class SettingsPlace {
    Chosen,        // --settings DIR
    ProgramFolder, // beside the program
    UserData,      // the user's application data folder
};

// What decides the choice, as found on this machine.
struct FolderFacts {
    QString chosen;                          // --settings DIR; empty when not given
    QString programFolder;
    bool programFolderWritable = false;
    bool programFolderHoldsSettings = false; // comm.set or ModSet.set is there
    QString userDataFolder;                  // empty when the system names none
};

struct SettingsFolder {
    QString path;
    SettingsPlace place = SettingsPlace::ProgramFolder;
};

// The choice itself: the chosen folder; else the program's folder when it is
// writable or already holds settings; else the user's data folder (created
// on the first save); the program's folder when there is none.
SettingsFolder ChooseSettingsFolder(const FolderFacts& facts);

// Looks at the folders (writable? settings files present? the user's data
// folder for this application) and chooses. A relative `chosen` is taken
// from the current folder; one that names a file is refused.
Result<SettingsFolder> FindSettingsFolder(const QString& programFolder, const QString& chosen);

} // namespace kx
