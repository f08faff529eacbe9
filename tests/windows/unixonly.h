#pragma once
#include <QLibrary>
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

// Whether this Windows program runs under Wine (its ntdll says its version).
inline bool RunningUnderWine()
{
#ifdef Q_OS_WIN
    return QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// KX_NOT_UNDER_WINE(reason): the case needs what Wine's emulation of
// Windows lacks; it still runs on Windows itself.
#define KX_NOT_UNDER_WINE(reason) \
    do {                          \
        if (RunningUnderWine())   \
            QSKIP(reason);        \
    } while (false)
