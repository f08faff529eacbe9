#pragma once
#include <QHash>
#include <QPixmap>
#include <QProxyStyle>

namespace kx {

// The style of the temperature groups: the application's style, except that
// the panel of a one-line box (its background and frame) is drawn once per
// size, state and palette into a pixmap and copied from there, the way Qt's
// own styles keep their costlier elements. A pass repaints every box of a
// group twice, and with many sensors the boxes overlap so that each repaint
// draws its neighbours too; the panel, an antialiased rounded frame, was
// most of that work.
class GridStyle : public QProxyStyle {
public:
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
