#include "ui/shell/panelcachestyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleOption>

namespace kx {

namespace {

// Sizes, states and palettes are few (a grid box is red or black, focused
// or not); a full cache is simply emptied.
constexpr int kMaxPanels = 64;

// Everything the panel's pixels depend on, or an empty key when the panel
// cannot be kept: a brush that is more than a colour, or a painter that
// rotates or shears.
QByteArray PanelKey(const QStyleOptionFrame& frame, const QPainter& painter)
{
    if (frame.rect.isEmpty() || painter.worldTransform().type() > QTransform::TxTranslate
        || painter.deviceTransform().type() > QTransform::TxScale)
        return {};
    QByteArray key;
    key.reserve(256);
    const auto add = [&key](auto value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(frame.rect.width());
    add(frame.rect.height());
    add(painter.device()->devicePixelRatio());
    add(uint(frame.state));
    add(int(frame.direction));
    add(frame.lineWidth);
    add(frame.midLineWidth);
    add(uint(frame.features));
    add(int(frame.frameShape));
    const QPalette& palette = frame.palette;
    add(int(palette.currentColorGroup()));
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (role == QPalette::NoRole)
            continue;
        const QBrush& brush = palette.brush(QPalette::ColorRole(role));
        if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
            return {};
        add(int(brush.style()));
        add(brush.color().rgba64());
    }
    return key;
}

} // namespace

void PanelCacheStyle::setCaching(bool on)
{
    m_caching = on;
    m_panels.clear();
}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const QByteArray key = (element == PE_PanelLineEdit && frame && m_caching) ? PanelKey(*frame, *painter)
                                                                              : QByteArray();
    if (key.isEmpty()) {
        if (element == PE_PanelLineEdit && frame)
            painter->fillRect(frame->rect, frame->palette.window());
        return FrameStyle::drawPrimitive(element, option, painter, widget);
    }

    auto panel = m_panels.constFind(key);
    if (panel == m_panels.cend()) {
        if (m_panels.size() >= kMaxPanels)
            m_panels.clear();
        const qreal ratio = painter->device()->devicePixelRatio();
        QImage image(frame->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(frame->palette.color(QPalette::Window));
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter imagePainter(&image);
        FrameStyle::drawPrimitive(element, &atOrigin, &imagePainter, widget);
        imagePainter.end();
        panel = m_panels.insert(key, QPixmap::fromImage(std::move(image)));
    }
    painter->drawPixmap(frame->rect.topLeft(), *panel);
}

} // namespace kx
