#pragma once
#include "ui/shell/panelcachestyle.h"

namespace kx {

// The style of the temperature groups and their boxes: panels kept as
// pixmaps, and every box opaque. A pass repaints every box of a group twice,
// and with many sensors the boxes overlap, so that a repaint of one box
// would draw its neighbours, the labels and the frame beneath it too.
class GridStyle : public PanelCacheStyle {
public:
    // A box of the grid is marked opaque once polished: its panel covers
    // every pixel of its rectangle (the corners show the frame's
    // background), so a change of its text or colour repaints the box
    // alone, not the labels and the frame beneath it.
    void polish(QWidget* widget) override;
    using PanelCacheStyle::polish;
};

} // namespace kx
