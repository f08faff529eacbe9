#pragma once
#include <QProxyStyle>

namespace kx {

// The style of the window's frames: the application's style, except that a
// frame's caption stands on its border line, 7 pixels from its left end, as
// the designed frames have it: a 1-pixel border of the palette's mid colour
// with slightly rounded corners, 7 pixels below the frame's top, broken
// where the caption stands. Drawn by the style itself, so that the window
// needs no style sheet, which would put every control of the window through
// the style-sheet machinery when it is made and whenever it is painted.
class FrameStyle : public QProxyStyle {
public:
    static constexpr int kBorderTop = 7;     // from the frame's top
    static constexpr int kCaptionLeft = 7;   // the caption's place on the border line
    static constexpr int kCaptionPadding = 2; // free space each side of its text

    // The one instance the frames share (kept by the application).
    static FrameStyle* shared();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
};

} // namespace kx
