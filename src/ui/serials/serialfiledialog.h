#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

namespace kx {

class Dialogs;

// The file dialog the serial-number save and the import share
// (CommonDialog1). Serial-number files live in the folder txt under the
// settings folder, made when missing, so the dialog opens there (and not
// where another of the tool's dialogs was last), or in the folder of the
// file chosen last by either when that is still there.
class SerialFileDialog {
public:
    SerialFileDialog(Dialogs& dialogs, const QString& settingsFolder);

    // The chosen file, or an empty text when the operator cancelled. The
    // save proposes a name that says what the file holds, the serial numbers
    // of a channel of a module read back (SerialFileName); the open proposes
    // the file chosen last when it is there to be opened, and no name
    // otherwise.
    QString askSave(int address, int channel);
    QString askOpen();

    // The file chosen last, as it is written: with the ".txt" the save adds.
    QString lastFileName() const { return m_lastFileName; }
    QString folder() const;

    // For tests: the time the proposed names carry.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    // Where the dialog starts: the folder of the last file while it is there,
    // otherwise txt/, made when missing.
    QString startFolder() const;

    Dialogs& m_dialogs;
    QString m_settingsFolder;
    QString m_lastFileName; // CommonDialogFileName
    std::function<QDateTime()> m_clock;
};

// The name the save proposes: "序列号_地址1_通道4_20261215_120133.txt"; without
// a read-back yet (address or channel 0) "序列号_20261215_120133.txt".
QString SerialFileName(int address, int channel, const QDateTime& made);

} // namespace kx
