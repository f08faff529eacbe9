#include "core/common/boxnumber.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kx {

std::optional<double> BoxNumber(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double ToWhole(double value, Rounding rounding)
{
    if (rounding == Rounding::Floor)
        return std::floor(value);
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; do it by hand so nothing can.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
}

std::optional<int> BoxWhole(const QString& text, Rounding rounding, int low, int high)
{
    const std::optional<double> number = BoxNumber(text);
    if (!number)
        return std::nullopt;
    const double whole = ToWhole(*number, rounding);
    if (whole < low || whole > high)
        return std::nullopt;
    return static_cast<int>(whole);
}

std::optional<quint8> BoxByte(const QString& text, Rounding rounding)
{
    const std::optional<int> value = BoxWhole(text, rounding, 0, 255);
    if (!value)
        return std::nullopt;
    return static_cast<quint8>(*value);
}

std::optional<int> BoxInterval(const QString& text)
{
    const std::optional<double> number = BoxNumber(text);
    if (!number || *number != std::floor(*number) || *number < 0 || *number > 65535)
        return std::nullopt;
    return static_cast<int>(*number);
}

QString TwoDigits(long long value)
{
    if (value < 0)
        return QLatin1Char('-') + TwoDigits(-value);
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString BoxRangeMessage(const QString& boxName, int low, int high, bool wholeOnly)
{
    return QStringLiteral("“%1”中的内容无效，请输入%2到%3之间的%4。")
        .arg(boxName)
        .arg(low)
        .arg(high)
        .arg(wholeOnly ? QStringLiteral("整数") : QStringLiteral("数"));
}

QString BoxNotNumberMessage(const QString& boxName)
{
    return QStringLiteral("“%1”中的内容不是有效的数字，请输入一个数。").arg(boxName);
}

} // namespace kx
