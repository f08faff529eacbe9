#pragma once
#include <QTest>

// KX_UNIX_ONLY(reason): the case rests on Unix permissions, seteuid or
// RLIMIT_FSIZE (an unwritable folder, a full disk) and skips on Windows,
// saying why.
#ifdef Q_OS_WIN
#define KX_UNIX_ONLY(reason) QSKIP(reason)
#else
#define KX_UNIX_ONLY(reason) \
    do {                     \
    } while (false)
#endif
