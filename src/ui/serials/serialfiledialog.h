#pragma once
#include <QString>

namespace kx {

class Dialogs;

// The file dialog the serial-number save and the import share
// (CommonDialog1): it opens in the folder txt under the settings folder and
// starts with the file chosen last by either.
class SerialFileDialog {
public:
    SerialFileDialog(Dialogs& dialogs, const QString& settingsFolder);

    // The chosen file, or an empty text when the operator cancelled.
    QString askSave();
    QString askOpen();

    QString lastFileName() const { return m_lastFileName; }
    QString folder() const;

private:
    Dialogs& m_dialogs;
    QString m_settingsFolder;
    QString m_lastFileName; // CommonDialogFileName
};

} // namespace kx
