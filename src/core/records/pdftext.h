#pragma once
#include <QByteArray>

namespace kx {

// A PDF's text as a reader extracts it goes through each font's ToUnicode
// map, which Qt's PDF writer derives from the font's own character map,
// taking the lowest character of each glyph. A CJK font that draws a Kangxi
// radical (U+2F00 to U+2FDF) with the glyph of its ideograph then makes
// "生成" read as "⽣成", and a search for it fails. This gives each such
// glyph the ideograph the radical stands for (its compatibility
// decomposition) in every ToUnicode map, character for character, so no
// offset in the file moves. Everything else stays as it is.
QByteArray WithUnifiedIdeographs(const QByteArray& pdf);

} // namespace kx
