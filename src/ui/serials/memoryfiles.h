#pragma once
#include <QString>

namespace kx {

class Dialogs;

// Where frmMemory reads and saves its files: a seam of its own, so a test
// chooses them without a file dialog.
class MemoryFileChooser {
public:
    virtual ~MemoryFileChooser() = default;
    // A backup file to read (`title` says which one); empty: cancelled.
    virtual QString openBackup(const QString& title, const QString& folder) = 0;
    // Where the listed differences go; empty: cancelled.
    virtual QString saveDifferences(const QString& folder, const QString& fileName) = 0;
};

// The chooser of the program: the tool's file dialogs.
class DialogFileChooser : public MemoryFileChooser {
public:
    explicit DialogFileChooser(Dialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }
    QString openBackup(const QString& title, const QString& folder) override;
    QString saveDifferences(const QString& folder, const QString& fileName) override;

private:
    Dialogs& m_dialogs;
};

} // namespace kx
