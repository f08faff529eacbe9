#include "ui/shell/panelcachestyle.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <iterator>

namespace kx {

namespace {

// Sizes, states and palettes are few (a grid box is red or black, focused
// or not); a full cache is simply emptied.
constexpr int kMaxPanels = 64;

// What a panel's pixels depend on besides its palette's colours: its size,
// state and kind and the colour group; false when the panel cannot be kept
// (an empty one, or a painter that rotates or shears).
constexpr size_t kFrameWords = 10;
bool FrameWords(const QStyleOptionFrame& frame, const QPainter& painter, quint64* words)
{
    if (frame.rect.isEmpty() || painter.worldTransform().type() > QTransform::TxTranslate
        || painter.deviceTransform().type() > QTransform::TxScale)
        return false;
    const quint64 all[kFrameWords] = {quint64(frame.rect.width()), quint64(frame.rect.height()),
                                      quint64(painter.device()->devicePixelRatio() * 1000), quint64(frame.state),
                                      quint64(frame.direction), quint64(frame.lineWidth),
                                      quint64(frame.midLineWidth), quint64(frame.features),
                                      quint64(frame.frameShape), quint64(frame.palette.currentColorGroup())};
    std::copy(std::begin(all), std::end(all), words);
    return true;
}

// Everything the panel's pixels depend on, or an empty key when the panel
// cannot be kept: a brush that is more than a colour, or as FrameWords.
QByteArray PanelKey(const QStyleOptionFrame& frame, const QPainter& painter)
{
    // Gathered as 64-bit words, copied into the key once.
    std::array<quint64, kFrameWords + 2 * QPalette::NColorRoles> words{};
    if (!FrameWords(frame, painter, words.data()))
        return {};
    size_t n = kFrameWords;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        if (role == QPalette::NoRole)
            continue;
        const QBrush& brush = frame.palette.brush(QPalette::ColorRole(role));
        if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
            return {};
        words[n++] = quint64(brush.style());
        words[n++] = brush.color().rgba64();
    }
    return QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(n * sizeof(quint64)));
}

// What PanelKey gathers, but with the palette known by its cache key, which
// changes whenever its colours do (boxes of one colour share one palette):
// found without reading every colour. Empty where FrameWords is false.
PanelCacheStyle::QuickKey QuickPanelKey(const QStyleOptionFrame& frame, const QPainter& painter)
{
    PanelCacheStyle::QuickKey key;
    static_assert(std::tuple_size<decltype(key.words)>::value == kFrameWords + 1);
    if (!FrameWords(frame, painter, key.words.data()))
        return {};
    key.words[kFrameWords] = quint64(frame.palette.cacheKey());
    return key;
}

} // namespace

size_t qHash(const PanelCacheStyle::QuickKey& key, size_t seed)
{
    return qHashBits(key.words.data(), key.words.size() * sizeof(quint64), seed);
}

void PanelCacheStyle::polish(QWidget* widget)
{
    FrameStyle::polish(widget);
    if (qobject_cast<QLineEdit*>(widget))
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelCacheStyle::setCaching(bool on)
{
    m_caching = on;
    m_panels.clear();
    m_quick.clear();
}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const bool keepable = element == PE_PanelLineEdit && frame && m_caching;
    const QuickKey quick = keepable ? QuickPanelKey(*frame, *painter) : QuickKey{};
    if (quick.isValid()) {
        const auto found = m_quick.constFind(quick);
        if (found != m_quick.cend())
            return painter->drawPixmap(frame->rect.topLeft(), *found);
    }
    const QByteArray key = keepable ? PanelKey(*frame, *painter) : QByteArray();
    if (key.isEmpty()) {
        if (element == PE_PanelLineEdit && frame)
            painter->fillRect(frame->rect, frame->palette.window());
        return FrameStyle::drawPrimitive(element, option, painter, widget);
    }

    auto panel = m_panels.constFind(key);
    if (panel == m_panels.cend()) {
        if (m_panels.size() >= kMaxPanels) {
            m_panels.clear();
            m_quick.clear();
        }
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
    if (quick.isValid()) {
        if (m_quick.size() >= kMaxPanels)
            m_quick.clear();
        m_quick.insert(quick, *panel);
    }
    painter->drawPixmap(frame->rect.topLeft(), *panel);
}

} // namespace kx
