/*
 * Works out where a serial-number file dialog starts and which name it proposes, then hands back
 * the operator's choice. askSave and askOpen both fill a request starting at startFolder, pass it
 * to Dialogs and remember a non-empty answer in m_lastFileName, which steers the next call of
 * either. Cancelling leaves that memory as it was.
 */
#include "ui/serials/serialfiledialog.h"

#include "core/serials/serialfilewriter.h"
#include "ui/shell/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

SerialFileDialog::SerialFileDialog(Dialogs& dialogs, const QString& settingsFolder)
    : m_dialogs(dialogs)
    , m_settingsFolder(settingsFolder)
{
}

QString SerialFileDialog::folder() const
{
    return m_settingsFolder + QStringLiteral("/txt/");
}

QString SerialFileDialog::startFolder() const
{
    if (!m_lastFileName.isEmpty()) {
        const QFileInfo last(m_lastFileName);
        if (last.dir().exists())
            return last.absolutePath() + QLatin1Char('/');
    }
    // A folder that cannot be made leaves the dialog to start where it can.
    QDir().mkpath(folder());
    return folder();
}

QString SerialFileDialog::askSave(int address, int channel)
{
    Dialogs::FileRequest request;
    request.folder = startFolder();
    request.fileName = QDir(request.folder).filePath(
        SerialFileName(address, channel, m_clock ? m_clock() : QDateTime::currentDateTime()));
    request.filter = QStringLiteral("txt (*.txt)");
    request.confirmOverwrite = true;
    const QString chosen = m_dialogs.saveFileName(request);
    // The remembered name gets the suffix but the returned one does not, so saveSerials can still
    // see whether adding ".txt" led to a different path from the one the dialog asked about.
    if (!chosen.isEmpty())
        m_lastFileName = WithTxtSuffix(chosen);
    return chosen;
}

QString SerialFileDialog::askOpen()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("打开文件");
    request.folder = startFolder();
    if (QFileInfo(m_lastFileName).isFile())
        request.fileName = m_lastFileName;
    request.filter = QStringLiteral("序列号文件 (*.txt);;所有文件（*） (*)");
    request.confirmOverwrite = false;
    const QString chosen = m_dialogs.openFileName(request);
    if (!chosen.isEmpty())
        m_lastFileName = chosen;
    return chosen;
}

QString SerialFileName(int address, int channel, const QDateTime& made)
{
    const QString time = made.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // One missing number drops both from the name: address 3 with channel 0 gives the short form
    // with just the time.
    if (address <= 0 || channel <= 0)
        return QStringLiteral("序列号_%1.txt").arg(time);
    return QStringLiteral("序列号_地址%1_通道%2_%3.txt").arg(address).arg(channel).arg(time);
}

} // namespace kx
