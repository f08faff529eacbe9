#include "core/common/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kx {

namespace {
Refusal WriteFailed(const QString& path, const QString& reason)
{
    return Refuse(QStringLiteral("无法保存文件“%1”：%2\n原有文件未被改动。").arg(QDir::toNativeSeparators(path), reason));
}
} // namespace

Status WriteFileReplacing(const QString& path, const QByteArray& bytes)
{
    // A folder that is not there yet (the user's data folder before the
    // first save) is made; one that cannot be made shows in the open's error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteFailed(path, file.errorString());
    // A full disk may show only at the flush; commit() alone would then
    // rename a cut-off file over the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return WriteFailed(path, reason);
    }
    if (!file.commit())
        return WriteFailed(path, file.errorString());
    return {};
}

} // namespace kx
