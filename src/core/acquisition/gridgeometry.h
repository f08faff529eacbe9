#pragma once
#include <QPointF>
#include <array>

// Geometry of the ten temperature groups, in twips, computed in single
// precision the way the grid has always been laid out.
namespace kx {

constexpr int kGroupCount = 10;
constexpr int kRowsPerColumn = 20;

struct GridGeometry {
    int channelCount = 1;
    int sensors = 1;
    std::array<float, kGroupCount> groupLeft{}; // groups beyond channelCount keep 0
    float groupWidth = 0;
    float groupTop = 0;
    float groupHeight = 0;
    float pitch = 0;      // row pitch P
    int columns = 1;      // columns per group K
    float columnWidth = 0; // Wc

    // Box of sensor index i (1 to sensors - 1), inside its group frame.
    QPointF box(int i) const;
    // Label of sensor index i (1 to sensors - 1): 300 twips left of its box.
    QPointF label(int i) const;
};

// Frame3 is 15375 wide; FrameShow(0) is designed at top 0 and 6315 high.
constexpr float kFrame3Width = 15375.0f;
constexpr float kFrame3Height = 6495.0f;
constexpr float kGroupDesignedTop = 0.0f;
constexpr float kGroupDesignedHeight = 6315.0f;

// Box 0 and label 0 keep their designed places.
constexpr float kBoxZeroLeft = 420.0f;
constexpr float kLabelZeroLeft = 120.0f;
constexpr float kLabelZeroTop = 300.0f;
float BoxZeroTop(int group); // group 1 to 10

constexpr float kBoxWidth = 735.0f;
constexpr float kBoxHeight = 270.0f;
constexpr float kLabelHeight = 255.0f;
float LabelWidth(int group); // group 10's labels are wider

GridGeometry ComputeGridGeometry(int channelCount, int sensors,
                                 float frame3Width = kFrame3Width,
                                 float groupTop = kGroupDesignedTop,
                                 float groupHeight = kGroupDesignedHeight);

} // namespace kx
