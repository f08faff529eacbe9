#pragma once
#include "core/common/result.h"
#include "core/serials/serialnumberlistings.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The serial-number file as the save writes it: the count on the first line,
// then one serial number per line between double quotes, each line ending in
// CR LF, ASCII.
namespace kx {

// What the save writes for a count box. The count line is the box's number
// cut toward minus infinity, the number of serial-number lines that number
// rounded (halves to even): for a whole number the two agree, and for any
// other the lines are never fewer than the count states. A negative count
// gives its count line and no serial-number lines (the import reads such a
// file as an empty list). Neither goes past the 65 entries kept; `clipped`
// tells that the box asked for more.
struct SerialSavePlan {
    double countLine = 0; // a whole number
    int lines = 0;
    bool clipped = false;
};

// Refused when the box holds no number.
Result<SerialSavePlan> PlanSerialSave(const QString& countBoxText);

// The file's bytes for the plan and the serial numbers kept.
QByteArray SerialFileBytes(const SerialSavePlan& plan, const ReadBackTable& serials);

// A chosen file name that does not end in exactly ".txt" gets it appended.
QString WithTxtSuffix(const QString& fileName);

// The message after a save that wrote only the 65 entries kept.
QString SaveClippedMessage(const QString& countBoxText);

} // namespace kx
