#pragma once
#include <QByteArray>
#include <QString>

namespace kx {

class Dialogs;

// Where the trend picture and the report go: a file chosen through the
// tool's save dialog, starting in reports/ under the settings folder (later
// in the folder chosen last), with its suffix added when the name lacks it;
// written to a temporary name and renamed, so a file already there stays
// whole when the write fails.
class ExportFiles {
public:
    ExportFiles(Dialogs& dialogs, const QString& settingsFolder);

    Dialogs& dialogs() const { return m_dialogs; }

    // The file to write, or an empty text when the operator cancelled or
    // does not want a file that exists under the completed name replaced.
    // `suffix` without its dot: "pdf".
    QString ask(const QString& title, const QString& fileName, const QString& filter, const QString& suffix);
    // Writes the file; false, after telling the operator why, when it cannot.
    bool write(const QString& path, const QByteArray& bytes);

private:
    Dialogs& m_dialogs;
    QString m_folder;
};

} // namespace kx
