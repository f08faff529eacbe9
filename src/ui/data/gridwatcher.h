#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kx {

class DisplayGrid;
class Readings;

// A place in the grid: group (1 to 10) and sensor index k (0 and up; -1 for
// the group's frame itself).
struct GridSpot {
    int group = 0;
    int k = -1;
};

// The spot a grid control stands for, from its name: "txtValue4(20)" and
// "lblValue4(20)" give group 4, k 20; "FrameShow(3)" gives group 4.
std::optional<GridSpot> GridSpotOf(const QString& objectName);

// Answers the grid's tool tips from the readings, and opens the data window
// on a double-click on a group. It watches Frame3 (tool tips and
// double-clicks of labels and group frames come up to it) and the boxes of
// the shown groups (a box keeps its double-click); it is installed once,
// after the grid is built, and adds nothing to the work of a decoded value.
class GridWatcher : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(int group, int k)>;

    GridWatcher(const DisplayGrid& grid, const Readings& readings, Opener open, QObject* parent = nullptr);

    // The tool tip of a box or label (k from 0).
    QString toolTip(int group, int k) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid control under `pos` of the watched object, and its spot.
    std::optional<GridSpot> spotAt(QObject* watched, const QPoint& pos, QWidget** control) const;

    const DisplayGrid& m_grid;
    const Readings& m_readings;
    Opener m_open;
    QWidget* m_frame3 = nullptr;
    QString m_decimalPoint;
};

} // namespace kx
