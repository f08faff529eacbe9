#pragma once
#include "ui/shell/framestyle.h"

#include <QHash>
#include <QPixmap>

namespace kx {

// The style of the temperature groups and their boxes: the frames' style,
// except that the panel of a one-line box (its background and frame) is
// drawn once per size, state and palette into a pixmap and copied from
// there, the way Qt's
// own styles keep their costlier elements. A pass repaints every box of a
// group twice, and with many sensors the boxes overlap so that each repaint
// draws its neighbours too; the panel, an antialiased rounded frame, was
// most of that work. The panel is opaque: its rounded corners show the
// frame's background colour.
class GridStyle : public FrameStyle {
public:
    // A box of the grid is marked opaque once polished: its panel covers
    // every pixel of its rectangle (the corners show the frame's
    // background), so a change of its text or colour repaints the box
    // alone, not the labels and the frame beneath it.
    void polish(QWidget* widget) override;
    using FrameStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // Off: every panel is drawn afresh, as the application's style draws it.
    void setCaching(bool on);
    int cachedPanels() const { return int(m_panels.size()); }

private:
    bool m_caching = true;
    mutable QHash<QByteArray, QPixmap> m_panels;
};

} // namespace kx
