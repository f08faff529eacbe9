#pragma once
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace kx {

// The format of the image the painter paints on (the window's backing
// store, or a grab's), or Format_Invalid for another kind of device.
inline QImage::Format SurfaceFormat(const QPainter& painter)
{
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device)->format()
                                                           : QImage::Format_Invalid;
}

} // namespace kx
