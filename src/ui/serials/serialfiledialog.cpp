#include "ui/serials/serialfiledialog.h"

#include "ui/shell/dialogs.h"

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

QString SerialFileDialog::askSave()
{
    Dialogs::FileRequest request;
    request.folder = folder();
    request.fileName = m_lastFileName;
    request.filter = QStringLiteral("txt (*.txt)");
    request.confirmOverwrite = true;
    const QString chosen = m_dialogs.saveFileName(request);
    if (!chosen.isEmpty())
        m_lastFileName = chosen;
    return chosen;
}

QString SerialFileDialog::askOpen()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("打开文件");
    request.folder = folder();
    request.fileName = m_lastFileName;
    request.filter = QStringLiteral("序列号文件 (*.txt);;所有文件（*） (*)");
    request.confirmOverwrite = false;
    const QString chosen = m_dialogs.openFileName(request);
    if (!chosen.isEmpty())
        m_lastFileName = chosen;
    return chosen;
}

} // namespace kx
