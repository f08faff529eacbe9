#pragma once
#include "ui/shell/framestyle.h"

#include <QHash>
#include <QPixmap>

#include <array>

namespace kx {

// The frames' style, except that the panel of a one-line box (its
// background and frame) is drawn once per size, state and palette into a
// pixmap and copied from there, the way Qt's own styles keep their costlier
// elements: the panel, an antialiased rounded frame, is most of the work of
// repainting a box whose text changes. The panel is opaque: its rounded
// corners show the box's background colour (the window's, as beneath it).
// So a box drawn with this style is marked opaque once polished: a change of
// its text or colour repaints the box alone, not the frames, labels and page
// beneath it.
class PanelCacheStyle : public FrameStyle {
public:
    void polish(QWidget* widget) override;
    using FrameStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // Off: every panel is drawn afresh, as the application's style draws it.
    void setCaching(bool on);
    int cachedPanels() const { return int(m_panels.size()); }

    // A kept panel found again by its palette's key instead of its colours.
    struct QuickKey {
        std::array<quint64, 11> words{};
        bool isValid() const { return words[0] != 0; }
        bool operator==(const QuickKey& other) const { return words == other.words; }
    };

private:
    bool m_caching = true;
    mutable QHash<QByteArray, QPixmap> m_panels;
    mutable QHash<QuickKey, QPixmap> m_quick;
};

size_t qHash(const PanelCacheStyle::QuickKey& key, size_t seed = 0);

} // namespace kx
