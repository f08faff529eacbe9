#pragma once
#include "core/common/result.h"

#include <QString>
#include <optional>

// Items of a serial-number file. The file is the count on its first line,
// then one serial number per line between double quotes, but it is read by
// the looser item rules, so hand-made lists read as well:
//  - items are separated by a comma or a line end (CR LF, LF or CR alone);
//  - blanks before an item are skipped; a line holding nothing (or only
//    blanks) is skipped as a whole;
//  - an item that begins with a double quote runs to the next double quote
//    (or the end of the file) and its value is the text between them, commas,
//    blanks and line ends included; what follows the closing quote up to the
//    next comma or line end is passed over;
//  - an unquoted item runs to the next comma or line end; blanks and double
//    quotes inside it belong to it.
namespace kx {

class SerialItemReader {
public:
    // The file's characters (its bytes taken one for one: the texts are ASCII).
    explicit SerialItemReader(QString content);

    // The next item, or nothing when the file has no more.
    std::optional<QString> next();

private:
    bool atLineEnd() const;
    void skipLineEnd();
    void skipToNextItem(); // past the next comma or line end

    QString m_text;
    int m_pos = 0;
    bool m_lineStart = true; // no item begun on the current line yet
};

// The entry count of a file: its first item, a whole decimal number in the
// 16-bit signed range; refused with a description of the fault.
Result<int> ReadSerialCount(SerialItemReader& reader);

} // namespace kx
