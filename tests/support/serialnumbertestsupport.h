#pragma once
#include "core/protocol/crc16.h"
#include "core/serials/observationtext.h"
#include "testfiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers for the serial-number listing tests: bytes from hex text, and the
// formatting of a listing line by line, so a test states which lines are
// bold, blue or red and catches a format range that starts or ends inside
// a line.
namespace snt {

using ::Hex;

// A reply: the hex bytes followed by their CRC.
inline QByteArray Reply(const char* text)
{
    return kx::WithCrc(Hex(text));
}

// One code per line of the window's text (lines end in CR LF): "B" bold or
// "n" not bold, then "k" black, "b" blue or "r" red; "mixed" when the
// visible characters of the line do not share one format; "" for an empty
// line. The line breaks themselves are not drawn and are not looked at.
inline QStringList LineStyles(const kx::ObservationText& window)
{
    QStringList styles;
    const QString text = window.text();
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf(QLatin1String("\r\n"), start);
        if (end < 0)
            end = text.size();
        QString style;
        for (int i = start; i < end; ++i) {
            const kx::Rgb color = window.colorAt(i);
            const QString here = QLatin1String(window.boldAt(i) ? "B" : "n")
                                 + QLatin1String(color == kx::kBlack  ? "k"
                                                 : color == kx::kBlue ? "b"
                                                 : color == kx::kRed  ? "r"
                                                                      : "?");
            if (style.isEmpty())
                style = here;
            else if (style != here)
                style = QStringLiteral("mixed");
        }
        styles.append(style);
        start = end + 2;
    }
    return styles;
}

} // namespace snt
