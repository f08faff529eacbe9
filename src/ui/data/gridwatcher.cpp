/*
 * Turns mouse events on the grid into sensor tips and calls of the opener. An event filter on the
 * groups' common parent and on the boxes passes each tip request or double-click to a lookup,
 * which climbs from the control under the mouse until an object name parses as a group and sensor.
 * The filters are installed in the constructor, so the grid's controls must exist by then.
 */
#include "ui/data/gridwatcher.h"

#include "core/acquisition/readings.h"
#include "ui/acquisition/displaygrid.h"

#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QToolTip>

namespace kx {

std::optional<GridSpot> GridSpotOf(const QString& objectName)
{
    const int open = objectName.indexOf(QLatin1Char('('));
    // A name without brackets is no grid control, and the climb in spotAt goes on past it.
    if (open < 0 || !objectName.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString array = objectName.left(open);
    bool indexOk = false;
    // For "txtValue4(20)" the bracket is at 9 and the size 13, so two characters from 10 on give
    // 20.
    const int index = objectName.mid(open + 1, objectName.size() - open - 2).toInt(&indexOk);
    if (!indexOk || index < 0)
        return std::nullopt;
    // Frames count from 0 and groups from 1, hence the added 1.
    if (array == QLatin1String("FrameShow"))
        return GridSpot{index + 1, -1};
    for (const QLatin1String prefix : {QLatin1String("txtValue"), QLatin1String("lblValue")}) {
        if (!array.startsWith(prefix))
            continue;
        bool groupOk = false;
        const int group = array.mid(prefix.size()).toInt(&groupOk);
        if (groupOk)
            return GridSpot{group, index};
    }
    return std::nullopt;
}

GridWatcher::GridWatcher(const DisplayGrid& grid, const Readings& readings, Opener open, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_readings(readings)
    , m_open(std::move(open))
    , m_decimalPoint(QLocale::system().decimalPoint())
{
    if (QGroupBox* first = grid.groupFrame(1))
        m_frame3 = first->parentWidget();
    if (m_frame3)
        m_frame3->installEventFilter(this);
    for (int g = 1; g <= grid.channelCount(); ++g) {
        for (int k = 0; k < grid.sensors(); ++k) {
            if (QLineEdit* box = grid.box(g, k))
                box->installEventFilter(this);
        }
    }
}

QString GridWatcher::toolTip(int group, int k) const
{
    return SensorDescription(group, k, m_readings.cell(group, k), m_decimalPoint);
}

std::optional<GridSpot> GridWatcher::spotAt(QObject* watched, const QPoint& pos, QWidget** control) const
{
    QWidget* target = qobject_cast<QWidget*>(watched);
    // Here the position is in the parent's coordinates; for a box the box itself is the start and
    // the position is not needed.
    if (watched == m_frame3)
        target = m_frame3->childAt(pos);
    // A child of a grid control (a box's inner parts) stands for the control.
    for (; target && target != m_frame3; target = target->parentWidget()) {
        if (const auto spot = GridSpotOf(target->objectName())) {
            *control = target;
            return spot;
        }
    }
    return std::nullopt;
}

bool GridWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QWidget* control = nullptr;
        const auto spot = spotAt(watched, help->pos(), &control);
        // A frame has k -1 and so no tip, while a double-click on it still opens its group.
        if (!spot || spot->k < 0)
            return false;
        // The tip goes when the mouse leaves the box or label.
        QToolTip::showText(help->globalPos(), toolTip(spot->group, spot->k), control);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* control = nullptr;
        const auto spot = spotAt(watched, mouse->position().toPoint(), &control);
        // False lets the event go on to the control, as for other buttons.
        if (!spot || mouse->button() != Qt::LeftButton)
            return false;
        m_open(spot->group, spot->k);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kx
