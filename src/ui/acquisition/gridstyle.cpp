/*
 * Polishes widgets as the base style does, then marks line edits opaque.
 */
#include "ui/acquisition/gridstyle.h"

#include <QLineEdit>

namespace kx {

void GridStyle::polish(QWidget* widget)
{
    PanelCacheStyle::polish(widget);
    // Other widgets keep their attribute, so Qt still paints what lies beneath them.
    if (qobject_cast<QLineEdit*>(widget))
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
}

} // namespace kx
