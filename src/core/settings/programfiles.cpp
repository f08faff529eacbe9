/*
 * Compares folder paths as text, after unifying slashes and cleaning them, to tell whether a
 * folder lies in or under given roots.
 */
#include "core/settings/programfiles.h"

#include <QDir>

namespace kx {

bool IsWithinFolders(const QString& folder, const QStringList& roots)
{
    const QString path = QDir::cleanPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    for (const QString& root : roots) {
        if (root.trimmed().isEmpty())
            continue;
        const QString top = QDir::cleanPath(QString(root).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (path.compare(top, Qt::CaseInsensitive) == 0)
            return true;
        // The closing slash keeps "C:/Program Files (x86)" from counting as below "C:/Program
        // Files"; a root such as "C:/" already has it.
        const QString below = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        if (path.startsWith(below, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool IsInstalledProgramFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    // A variable that is not set gives an empty root, which is skipped.
    return IsWithinFolders(folder, {qEnvironmentVariable("ProgramFiles"), qEnvironmentVariable("ProgramW6432"),
                                    qEnvironmentVariable("ProgramFiles(x86)")});
#else
    Q_UNUSED(folder);
    return false;
#endif
}

} // namespace kx
