/*
 * Works out where the channel groups and their sensor boxes and labels stand. ComputeGridGeometry
 * fills a GridGeometry, and box() and label() derive each place from its pitch and column width.
 */
#include "core/acquisition/gridgeometry.h"

namespace kx {

float BoxZeroTop(int group)
{
    switch (group) {
    case 4:
    case 9:
        return 360.0f;
    case 7:
        return 240.0f;
    default:
        return 300.0f;
    }
}

float LabelWidth(int group)
{
    return group == 10 ? 375.0f : 255.0f;
}

QPointF GridGeometry::box(int i) const
{
    // Indexes run down a column first: 19 is the last row of column 0, and 20 starts column 1, one
    // pitch from the top.
    const float top = static_cast<float>((i % kRowsPerColumn) + 1) * pitch;
    const float left = static_cast<float>(i / kRowsPerColumn) * columnWidth + kBoxZeroLeft;
    return QPointF(left, top);
}

QPointF GridGeometry::label(int i) const
{
    const QPointF b = box(i);
    return QPointF(static_cast<float>(b.x()) - 300.0f, b.y());
}

GridGeometry ComputeGridGeometry(int channelCount, int sensors, float frame3Width,
                                 float groupTop, float groupHeight)
{
    GridGeometry g;
    g.channelCount = channelCount;
    g.sensors = sensors;
    g.groupTop = groupTop;
    g.groupHeight = groupHeight;

    const float c = static_cast<float>(channelCount);
    g.groupWidth = (frame3Width - 1000.0f) / c;
    // 1000 twips are shared among one gap more than there are groups: 4 channels give gaps of 200
    // and, at 15375, groups 3593.75 wide.
    const float gap = 1000.0f / (c + 1.0f);
    for (int k = 0; k < channelCount && k < kGroupCount; ++k)
        g.groupLeft[k] = (k == 0) ? gap : g.groupLeft[k - 1] + g.groupWidth + gap;

    g.pitch = sensors >= kRowsPerColumn ? groupHeight / 21.0f
                                        : groupHeight / static_cast<float>(sensors + 1);
    // Rounds up: 20 sensors need 1 column, 21 need 2.
    g.columns = (sensors - 1) / kRowsPerColumn + 1;
    if (g.columns == 0)
        g.columns = 1;
    g.columnWidth = g.groupWidth / static_cast<float>(g.columns);
    return g;
}

} // namespace kx
