#pragma once
// Windows stand-in for tests/support/readonlyfolder.h. A folder there is not
// made unwritable by its permission bits, and a process cannot take another
// identity: the cases that need it skip (KX_UNIX_ONLY in unixonly.h) before
// they would use these.
#include "unixonly.h"

#include <QString>

inline void OpenTheWayThrough(const QString&) {}

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString&) {}
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
};
