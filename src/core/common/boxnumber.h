#pragma once
#include "core/common/result.h"

#include <QString>
#include <optional>

// Numbers typed into text boxes. A box's whole text is taken as a decimal
// number (blanks around it, an optional sign, a decimal point and an
// exponent allowed); anything else is no number at all.
namespace kx {

// The number a box holds, or nothing when its text is no number.
std::optional<double> BoxNumber(const QString& text);

enum class Rounding {
    Floor,    // cut toward minus infinity: 2.7 -> 2, -0.5 -> -1
    HalfEven, // nearest whole number, a half to the even neighbour: 2.5 -> 2, 3.5 -> 4
};

double ToWhole(double value, Rounding rounding);

// The box's number made whole and checked against [low, high]; refused with
// a message naming the box and the range.
Result<int> BoxWhole(const QString& text, Rounding rounding, int low, int high, const QString& boxName);

// The box's number made whole and checked to fit one byte (0 to 255).
Result<quint8> BoxByte(const QString& text, Rounding rounding, const QString& boxName);

// An interval box: a whole number 0 to 65535, written without fraction.
Result<int> BoxInterval(const QString& text, const QString& boxName);

// A number written with at least two digits (1 -> "01", 160 -> "160", -3 -> "-03").
QString TwoDigits(long long value);

// The message that refuses a box: it names the box and the accepted range.
QString BoxRangeMessage(const QString& boxName, int low, int high, bool wholeOnly = false);

// The message that refuses a box holding no number at all, for boxes that
// accept any number.
QString BoxNotNumberMessage(const QString& boxName);

} // namespace kx
