#include "ui/shell/labelimages.h"

#include "ui/shell/surfaceformat.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace kx {

bool LabelImages::Look::operator==(const Look& other) const
{
    return size == other.size && ratio == other.ratio && margins == other.margins
        && alignment == other.alignment && indent == other.indent
        && margin == other.margin && style == other.style && enabled == other.enabled && font == other.font
        && text == other.text && background == other.background;
}

LabelImages::LabelImages(QLabel* label, int keep)
    : QObject(label)
    , m_label(label)
    , m_keep(keep)
{
    label->installEventFilter(this);
}

// Its own background fills it with one colour, with no frame or style
// sheet to paint anything else around the text: how it looks is its text,
// drawn in its text colour on its background colour.
bool LabelImages::opaque() const
{
    if (!m_label->autoFillBackground() || m_label->frameShape() != QFrame::NoFrame
        || m_label->testAttribute(Qt::WA_StyleSheet))
        return false;
    const QBrush& background = m_label->palette().brush(m_label->backgroundRole());
    return background.style() == Qt::SolidPattern && background.color().alpha() == 255;
}

LabelImages::Look LabelImages::lookNow() const
{
    Look look;
    const QPalette& palette = m_label->palette();
    look.text = palette.brush(m_label->foregroundRole());
    look.background = palette.brush(m_label->backgroundRole());
    look.font = m_label->font();
    look.size = m_label->size();
    look.ratio = m_label->devicePixelRatioF();
    look.margins = m_label->contentsMargins();
    look.alignment = int(m_label->alignment());
    look.indent = m_label->indent();
    look.margin = m_label->margin();
    look.style = m_label->style();
    look.enabled = m_label->isEnabled();
    return look;
}

// The label as it paints itself, its background and all.
QImage LabelImages::drawn(QImage::Format format)
{
    QImage image(m_look.size * m_look.ratio, format);
    image.setDevicePixelRatio(m_look.ratio);
    m_drawing = true;
    m_label->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    m_drawing = false;
    return image;
}

bool LabelImages::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_label && !m_drawing)
        return paintKept();
    return QObject::eventFilter(watched, event);
}

// True: painted from a kept image. A text without one is painted by the
// label, and its image made right after the paint: a widget cannot be
// rendered while it paints.
bool LabelImages::paintKept()
{
    if (!opaque())
        return false;
    const Look now = lookNow();
    if (!(now == m_look)) {
        m_images.clear();
        m_look = now;
    }
    QPainter painter(m_label);
    m_surface = SurfaceFormat(painter);
    const auto kept = m_images.constFind(m_label->text());
    if (kept == m_images.cend() || kept->format() != m_surface) {
        if (m_surface != QImage::Format_Invalid && !m_keepPosted) {
            m_keepPosted = true;
            QMetaObject::invokeMethod(this, &LabelImages::keepShown, Qt::QueuedConnection);
        }
        return false;
    }
    painter.drawImage(QPoint(), *kept);
    return true;
}

// Keeps an image of the text the label shows, unless its look has changed
// since it was painted.
void LabelImages::keepShown()
{
    m_keepPosted = false;
    if (m_surface == QImage::Format_Invalid || !opaque() || !(lookNow() == m_look))
        return;
    if (m_images.size() >= m_keep)
        m_images.clear();
    m_images.insert(m_label->text(), drawn(m_surface));
}

} // namespace kx
