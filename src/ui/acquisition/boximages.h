#pragma once
#include <QCache>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector>

class QLineEdit;
class QStyle;
class QStyleOptionFrame;

namespace kx {

// Grid boxes as drawn, kept as images, so that a box that looks again as a
// box once did is copied instead of drawn: a value seen before (silo
// temperatures vary little, and a pass shows each of a few hundred values
// on many boxes), in a colour and a state seen before. Its text's glyphs
// are most of the work of drawing a box. Only a box that covers every
// pixel of itself is kept; it looks the same wherever it stands.
class BoxImages {
public:
    // What a box's pixels depend on.
    struct Look {
        QString text;
        qint64 palette = 0;
        int colourGroup = 0;
        quint32 state = 0;
        QSize size;
        int alignment = 0;
        int font = 0; // index into the fonts seen
        quintptr style = 0;
        int format = 0;
        int ratio = 0; // device pixel ratio, in thousandths
        size_t hash = 0; // of all the above, set by seal(): a look is hashed at every lookup
        void seal();     // once every part above is set
        bool operator==(const Look& other) const;
    };

    // At most `kilobytes` of images; the least recently used go first.
    explicit BoxImages(int kilobytes = 8192);

    // The look of `box` drawn in `style` with `panel`.
    Look lookOf(const QLineEdit* box, const QStyle* style, const QStyleOptionFrame& panel, QImage::Format format,
                qreal ratio);
    const QImage* find(const Look& look) { return m_images.object(look); }
    // True for a look not kept that was seen before: a look seen once (a
    // value that changes at every pass) is drawn where it goes, not drawn
    // into an image to keep.
    bool seenBefore(const Look& look);
    // Keeps the image (or does not, when it is larger than the whole
    // budget) and returns it.
    const QImage* keep(const Look& look, QImage image);
    int count() const { return int(m_images.count()); }

private:
    QCache<Look, QImage> m_images;
    QVector<QFont> m_fonts; // the boxes' few fonts
    QSet<size_t> m_seen;    // hashes of looks seen once
    QImage m_last;          // one not kept, for keep's return
};

size_t qHash(const BoxImages::Look& look, size_t seed = 0);

} // namespace kx
