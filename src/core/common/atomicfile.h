#pragma once
#include "core/common/result.h"

#include <QByteArray>
#include <QString>

namespace kx {

// Writes the bytes to a temporary file beside `path` and renames it over the
// old file, so a failed write (no right to the folder, a full disk) leaves
// the old file whole. A missing folder of the file is made first. Refused
// with the message for the operator: the file, the system's reason, and that
// the old file is untouched.
Status WriteFileReplacing(const QString& path, const QByteArray& bytes);

} // namespace kx
