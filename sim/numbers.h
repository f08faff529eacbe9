#pragma once

#include <QString>

namespace kxsim {

// A whole number from the command line, decimal or hexadecimal after "0x",
// within [min, max]; false leaves `value` alone.
inline bool parseNumber(const QString& text, qint64 min, qint64 max, qint64* value)
{
    bool ok = false;
    const bool isHex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const qint64 v = isHex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return false;
    *value = v;
    return true;
}

inline bool parseNumber(const QString& text, int min, int max, int* value)
{
    qint64 v = 0;
    if (!parseNumber(text, qint64(min), qint64(max), &v))
        return false;
    *value = int(v);
    return true;
}

} // namespace kxsim
