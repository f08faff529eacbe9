#pragma once
#include "core/acquisition/gridgeometry.h"

#include <QColor>
#include <QPalette>
#include <QVector>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace kx {

class BoxImages;
class GroupCanvas;
class PanelCacheStyle;

// The ten temperature groups inside Frame3: group g (1 to 10) shows channel g,
// box k of group g (txtValue<g>(k)) shows sensor k + 1 and has the label
// lblValue<g>(k) "k+1#" to its left. Every group, shown or hidden, holds the
// same number of boxes, so a value for any channel 1 to 10 has a box to go to.
class DisplayGrid {
public:
    // Creates the designed elements: FrameShow(0..9), box 0 and label 0 of each group.
    explicit DisplayGrid(QWidget* frame3);
    ~DisplayGrid();

    // Lays out the groups for the channel and sensor counts and creates the
    // other boxes and labels; called once, at start-up.
    void BuildDisplayGrid(int channelCount, int sensorsPerChannel);

    int sensors() const { return m_sensors; }
    int channelCount() const { return m_channels; }
    const GridGeometry& geometry() const { return m_geometry; }
    // What draws the boxes of a group (nullptr before the grid is built).
    GroupCanvas* canvas(int group) const;
    // The style of the groups and their boxes: panels kept as pixmaps, every
    // box opaque. A pass repaints every box of a group twice, and with many
    // sensors the boxes overlap, so that a repaint of one box would otherwise
    // draw its neighbours, the labels and the frame beneath. The canvases
    // draw every box in it; box 0 of each group has it from the start, the
    // others are given it by their canvas when they are to paint themselves.
    PanelCacheStyle* style() const { return m_style; }

    // Box k of group g, or nullptr outside the grid.
    QLineEdit* box(int group, int k) const;
    QLabel* label(int group, int k) const;
    QGroupBox* groupFrame(int group) const;

    // Boxes 0 to sensors - 1 of the group: red text, empty (a read is under way).
    void blank(int group);
    // The first `count` boxes of the group get this text colour.
    void setColor(int group, int count, const QColor& color);
    // A decoded value: the text, in black.
    void setValue(int group, int k, const QString& text);

private:
    // A few palettes a box goes between: the palette it had, with a new
    // text colour.
    struct Recolouring {
        QPalette from;
        QRgb colour;
        QPalette to;
    };
    // True when the box's colour changed.
    bool recolour(QLineEdit* box, const QColor& colour);
    // The group's boxes are drawn anew.
    void redraw(int group);

    QVector<Recolouring> m_recolourings;
    QVector<QGroupBox*> m_frames;
    QVector<QVector<QLineEdit*>> m_boxes;  // [group - 1][k]
    QVector<QVector<QLabel*>> m_labels;
    QVector<GroupCanvas*> m_canvases; // one per group, over its boxes, once built
    std::shared_ptr<BoxImages> m_images; // boxes as the canvases drew them, shared by them
    PanelCacheStyle* m_style; // owned by Frame3
    GridGeometry m_geometry;
    int m_channels = 1;
    int m_sensors = 1;
};

} // namespace kx
