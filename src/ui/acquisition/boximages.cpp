/*
 * Keeps drawn line edits as images, keyed by a Look of what their pixels depend on. lookOf builds
 * the key for find; after a miss, seenBefore tells whether the look is worth drawing into an image
 * for keep. Keys name fonts by index, so the font list and the images are cleared together.
 */
#include "ui/acquisition/boximages.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kx {

namespace {
// Fonts beyond these are not told apart by index: the list starts again.
constexpr int kMaxFonts = 16;
// Looks seen once, remembered; beyond these the list starts again.
constexpr int kMaxSeen = 16384;
} // namespace

// A part changed after this leaves the hash stale, and equal looks no longer match.
void BoxImages::Look::seal()
{
    hash = qHashMulti(0, text, palette, state, size.width(), size.height(), font, style, format, ratio, colourGroup,
                      alignment);
}

bool BoxImages::Look::operator==(const Look& other) const
{
    // The hash rejects most unequal looks at once; the full comparison keeps a collision from
    // returning another look's image.
    return hash == other.hash && palette == other.palette && colourGroup == other.colourGroup && state == other.state
           && size == other.size && alignment == other.alignment && font == other.font && style == other.style
           && format == other.format && ratio == other.ratio && text == other.text;
}

size_t qHash(const BoxImages::Look& look, size_t seed)
{
    return qHashMulti(seed, look.hash);
}

BoxImages::BoxImages(int kilobytes)
    : m_images(kilobytes)
{
}

BoxImages::Look BoxImages::lookOf(const QLineEdit* box, const QStyle* style, const QStyleOptionFrame& panel,
                                  QImage::Format format, qreal ratio)
{
    const QFont& font = box->font();
    int index = int(m_fonts.indexOf(font));
    if (index < 0) {
        // With 16 fonts listed, a 17th empties the list and gets index 0.
        if (m_fonts.size() >= kMaxFonts) {
            m_fonts.clear();
            m_images.clear(); // their indices now stand for other fonts
        }
        m_fonts.append(font);
        index = int(m_fonts.size()) - 1;
    }
    Look look;
    look.text = box->text();
    // Copies of one palette share this key; equal palettes built separately may differ in it and
    // are then kept twice.
    look.palette = panel.palette.cacheKey();
    look.colourGroup = int(panel.palette.currentColorGroup());
    look.state = quint32(panel.state);
    look.size = box->size();
    look.alignment = int(box->alignment());
    look.font = index;
    look.style = quintptr(style);
    look.format = int(format);
    look.ratio = int(ratio * 1000);
    look.seal();
    return look;
}

bool BoxImages::seenBefore(const Look& look)
{
    // By hash: two looks that share one are kept a sighting early.
    const size_t hash = qHash(look);
    // The second sighting also forgets the hash, so a look that is then not kept starts again as
    // unseen.
    if (m_seen.remove(hash))
        return true;
    if (m_seen.size() >= kMaxSeen)
        m_seen.clear();
    m_seen.insert(hash);
    return false;
}

const QImage* BoxImages::keep(const Look& look, QImage image)
{
    const int kilobytes = int(image.sizeInBytes() / 1024) + 1;
    // QCache deletes an object costlier than its whole budget on insert, so such an image goes to
    // m_last, valid until the next one replaces it.
    if (kilobytes > m_images.maxCost()) {
        m_last = std::move(image);
        return &m_last;
    }
    // The cache owns the image: the pointer returned lasts until a later insert evicts it or the
    // cache is cleared.
    auto* kept = new QImage(std::move(image));
    m_images.insert(look, kept, kilobytes);
    return kept;
}

} // namespace kx
