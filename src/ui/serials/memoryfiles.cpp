/*
 * Turns two questions, which backup to open and where to save differences, into requests to the
 * shared dialogs and hands back the path they return unchanged, without opening or writing a file
 * itself.
 */
#include "ui/serials/memoryfiles.h"

#include "ui/shell/dialogs.h"

namespace kx {

QString DialogFileChooser::openBackup(const QString& title, const QString& folder)
{
    Dialogs::FileRequest request;
    request.title = title;
    request.folder = folder;
    request.filter = QStringLiteral("序列号备份 (*.csv)");
    return m_dialogs.openFileName(request);
}

QString DialogFileChooser::saveDifferences(const QString& folder, const QString& fileName)
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("保存差异");
    request.folder = folder;
    request.fileName = fileName;
    request.filter = QStringLiteral("文本文件 (*.txt)");
    return m_dialogs.saveFileName(request);
}

} // namespace kx
