/*
 * Lays out and paints group boxes itself and leaves every other control to the proxied style.
 * drawComplexControl takes its rectangles from subControlRect, so the painted border and caption
 * agree with the geometry reported to Qt.
 */
#include "ui/shell/framestyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>

namespace kx {

FrameStyle* FrameStyle::shared()
{
    // The application owns the style and deletes it; the QPointer then turns null, so a later call
    // makes a new one instead of returning a dangling pointer.
    static QPointer<FrameStyle> style;
    if (!style) {
        style = new FrameStyle;
        style->setParent(qApp);
    }
    return style;
}

QRect FrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // For a box 100 by 50 at the origin, the frame starts at y 7 and is 43 high, and the contents
    // are 98 by 41 at (1, 8).
    const QRect frame = box->rect.adjusted(0, kBorderTop, 0, 0);
    switch (sub) {
    case SC_GroupBoxFrame:
        return frame;
    case SC_GroupBoxContents:
        return frame.adjusted(1, 1, -1, -1);
    case SC_GroupBoxLabel: {
        const QFontMetrics& metrics = box->fontMetrics;
        const int width = metrics.horizontalAdvance(box->text) + 2 * kCaptionPadding;
        return QRect(box->rect.left() + kCaptionLeft, box->rect.top(), width, metrics.height());
    }
    default:
        return QRect();
    }
}

void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);

    const QRect caption = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    painter->save();
    if (box->subControls & SC_GroupBoxFrame) {
        // The border, broken where the caption stands.
        QRegion clip(box->rect);
        // Without this test an empty caption would still cut a gap, since its rectangle keeps the
        // padding of both sides, 4 pixels.
        if (!box->text.isEmpty())
            clip -= caption;
        painter->setClipRegion(clip);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(box->palette.color(QPalette::Mid), 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the
        // antialiased straight edges sharp.
        const QRectF frame = QRectF(subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->drawRoundedRect(frame, 2, 2);
        // The clip leaves out the caption's rectangle, so it must be off before the text is drawn
        // there.
        painter->setClipping(false);
    }
    if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
        const QRect text = caption.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0);
        const QColor color = box->textColor.isValid() ? box->textColor : box->palette.color(QPalette::WindowText);
        QPalette palette = box->palette;
        palette.setColor(QPalette::WindowText, color);
        proxy()->drawItemText(painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette,
                              box->state & State_Enabled, box->text, QPalette::WindowText);
    }
    painter->restore();
}

} // namespace kx
