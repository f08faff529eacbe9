#include "core/records/pdftext.h"

#include <QChar>
#include <QString>

#include <cstring>

namespace kx {

namespace {

const QByteArray kMapStart = "/CIDInit /ProcSet findresource begin";
const QByteArray kMapEnd = "endcmap";

constexpr uint kRadicalsFirst = 0x2F00;
constexpr uint kRadicalsLast = 0x2FDF;

// The ideograph a Kangxi radical stands for, or 0.
uint Ideograph(uint radical)
{
    if (radical < kRadicalsFirst || radical > kRadicalsLast || QChar::decompositionTag(radical) != QChar::Compat)
        return 0;
    const QString decomposed = QChar::decomposition(radical);
    return decomposed.size() == 1 ? decomposed.at(0).unicode() : 0;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Rewrites every four-digit target "<2F63>" of one map in place. A line
// "<first> <last> <target>" that maps a run of glyphs to a run of characters
// is left alone: its target is the first of several.
void FixMap(char* map, qsizetype length)
{
    qsizetype lineStart = 0;
    int tokensOnLine = 0;
    bool bracketed = false;
    for (qsizetype i = 0; i + 5 < length; ++i) {
        const char c = map[i];
        if (c == '\n') {
            lineStart = i + 1;
            tokensOnLine = 0;
            bracketed = false;
            continue;
        }
        if (c == '[')
            bracketed = true;
        if (c != '<' || map[i + 5] != '>' || !IsHex(map[i + 1]) || !IsHex(map[i + 2]) || !IsHex(map[i + 3])
            || !IsHex(map[i + 4]))
            continue;
        ++tokensOnLine;
        const bool target = bracketed || tokensOnLine == 3;
        const bool single = bracketed || QByteArray(map + lineStart, 6) == QByteArray(map + lineStart + 7, 6);
        const uint code = QByteArray(map + i + 1, 4).toUInt(nullptr, 16);
        if (target && single && Ideograph(code) != 0)
            std::memcpy(map + i + 1, QByteArray::number(Ideograph(code), 16).toUpper().rightJustified(4, '0').constData(), 4);
        i += 5;
    }
}

} // namespace

QByteArray WithUnifiedIdeographs(const QByteArray& pdf)
{
    QByteArray fixed = pdf;
    qsizetype from = 0;
    while ((from = fixed.indexOf(kMapStart, from)) >= 0) {
        const qsizetype end = fixed.indexOf(kMapEnd, from);
        if (end < 0)
            break;
        FixMap(fixed.data() + from, end - from);
        from = end;
    }
    return fixed;
}

} // namespace kx
