#include "ui/data/exportfiles.h"

#include "core/common/atomicfile.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

ExportFiles::ExportFiles(Dialogs& dialogs, const QString& settingsFolder)
    : m_dialogs(dialogs)
    , m_folder(QDir(settingsFolder).filePath(QStringLiteral("reports")))
{
}

QString ExportFiles::ask(const QString& title, const QString& fileName, const QString& filter, const QString& suffix)
{
    // The dialog opens where the folder is; one that cannot be made leaves
    // the dialog to start where it can.
    QDir().mkpath(m_folder);
    Dialogs::FileRequest request;
    request.title = title;
    request.folder = m_folder;
    request.fileName = fileName;
    request.filter = filter;
    request.confirmOverwrite = true;
    const QString chosen = m_dialogs.saveFileName(request);
    if (chosen.isEmpty())
        return {};
    const QString ending = QLatin1Char('.') + suffix;
    const QString path = chosen.endsWith(ending, Qt::CaseInsensitive) ? chosen : chosen + ending;
    // The dialog asked before replacing the name it returned, not the one
    // completed here.
    if (path != chosen && QFileInfo::exists(path)
        && !m_dialogs.confirm(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                              AppTitle()))
        return {};
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

bool ExportFiles::write(const QString& path, const QByteArray& bytes)
{
    const Status written = WriteFileReplacing(path, bytes);
    if (!written)
        m_dialogs.tell(written.refusal());
    return bool(written);
}

} // namespace kx
