#pragma once

#include <QRegularExpression>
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

// A number with at most `decimals` digits after the point ("3", "2.5"), in
// units of 10^-decimals ("2.5" with 3 decimals: 2500), within [min, max] of
// those units; false leaves `value` alone.
inline bool parseDecimal(const QString& text, int decimals, qint64 min, qint64 max, qint64* value)
{
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,9})(?:\\.([0-9]+))?$"));
    const QRegularExpressionMatch match = shape.match(text);
    const QString fraction = match.captured(2);
    if (!match.hasMatch() || fraction.size() > decimals)
        return false;
    qint64 v = match.captured(1).toLongLong();
    for (int i = 0; i < decimals; ++i)
        v = v * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    if (v < min || v > max)
        return false;
    *value = v;
    return true;
}

} // namespace kxsim
