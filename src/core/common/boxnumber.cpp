/*
 * Reads the text of input boxes as numbers and words the refusals. BoxNumber parses, ToWhole
 * rounds, and BoxWhole joins the two with a range check that BoxByte builds on; BoxInterval parses
 * too but does not round. Bad input comes back as a refusal for the operator.
 */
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
    // Well-formed text can still be too large for a double, such as 1e999.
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
    // An exact half goes to the even neighbour, below zero too: -2.5 has the lower neighbour -3,
    // which is odd, so it becomes -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
}

Result<int> BoxWhole(const QString& text, Rounding rounding, int low, int high, const QString& boxName)
{
    const std::optional<double> number = BoxNumber(text);
    if (!number)
        return Refuse(BoxRangeMessage(boxName, low, high));
    const double whole = ToWhole(*number, rounding);
    // Checked after rounding, so with 0 to 255 and HalfEven 255.4 passes as 255 and 255.5 is
    // refused as 256. It must come before the cast, which is undefined for a double outside int.
    if (whole < low || whole > high)
        return Refuse(BoxRangeMessage(boxName, low, high));
    return static_cast<int>(whole);
}

Result<quint8> BoxByte(const QString& text, Rounding rounding, const QString& boxName)
{
    const Result<int> value = BoxWhole(text, rounding, 0, 255, boxName);
    if (!value)
        return Refuse(value.refusal());
    return static_cast<quint8>(*value);
}

Result<int> BoxInterval(const QString& text, const QString& boxName)
{
    constexpr int kLongest = 65535;
    const std::optional<double> number = BoxNumber(text);
    // A fraction is refused, not rounded: 2.5 fails, while 1e3 passes as 1000.
    if (!number || *number != std::floor(*number) || *number < 0 || *number > kLongest)
        return Refuse(BoxRangeMessage(boxName, 0, kLongest, true));
    return static_cast<int>(*number);
}

QString TwoDigits(long long value)
{
    // The sign is set apart so that the zero goes between it and the digit.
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
