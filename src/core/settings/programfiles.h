#pragma once
#include <QString>
#include <QStringList>

namespace kx {

// Whether `folder` is one of `roots` or below one (letter case and the kind
// of slash aside, as Windows compares paths). Empty roots count for nothing.
bool IsWithinFolders(const QString& folder, const QStringList& roots);

// Whether the program runs from where an installer puts programs: on
// Windows the Program Files folders. Such a folder belongs to the system,
// even where (an administrator's session, Wine) the user could write in it.
// Elsewhere always false.
bool IsInstalledProgramFolder(const QString& folder);

} // namespace kx
