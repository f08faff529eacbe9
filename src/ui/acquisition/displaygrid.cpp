#include "ui/acquisition/displaygrid.h"

#include "core/common/heapreserve.h"

#include "ui/acquisition/boximages.h"
#include "ui/acquisition/groupcanvas.h"
#include "ui/shell/controls.h"
#include "ui/shell/panelcachestyle.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kx {

namespace {
QString BoxArray(int group) { return QStringLiteral("txtValue%1").arg(group); }
QString LabelArray(int group) { return QStringLiteral("lblValue%1").arg(group); }

// What a box and its label take of the heap with their Qt objects: the heap
// grows by 11.8 MB as 10 x 159 of them are made, and by a few kilobytes
// more as they are shown and first painted.
constexpr std::size_t kHeapPerSensor = 7680;

// The groups show digits, the decimal point, a minus sign, "#" and a few
// Chinese characters: text that looks the same whether or not it goes
// through the shaper, which was most of the work of setting a value. Text
// of a script that needs shaping is still shaped.
QFont UnshapedFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// While its group's canvas draws a box, the box's own repaints are left
// out as its text and colour change: Qt would work each one out against
// every box of the group above it, only to find the canvas covering it.
// (Its attribute only: QWidget::setUpdatesEnabled would repaint the box.)
class QuietWhileDrawn {
public:
    QuietWhileDrawn(QLineEdit* box, const GroupCanvas* canvas)
        : m_box(canvas && canvas->isDrawing() && box->updatesEnabled() ? box : nullptr)
    {
        if (m_box)
            m_box->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    ~QuietWhileDrawn()
    {
        if (m_box)
            m_box->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    QuietWhileDrawn(const QuietWhileDrawn&) = delete;
    QuietWhileDrawn& operator=(const QuietWhileDrawn&) = delete;

private:
    QLineEdit* m_box;
};

// The same colours, set on the same roles: one palette for setPalette.
bool SamePalette(const QPalette& a, const QPalette& b)
{
    return a.resolveMask() == b.resolveMask() && a == b;
}

// A child made after its parent was shown has to be shown itself; one made
// before is shown with its parent, without the work of showing it twice.
void ShowIfParentShown(QWidget* child)
{
    if (child->parentWidget()->isVisible())
        child->show();
}
} // namespace

DisplayGrid::DisplayGrid(QWidget* frame3)
    : m_boxes(kGroupCount)
    , m_labels(kGroupCount)
    , m_images(std::make_shared<BoxImages>())
    , m_style(new PanelCacheStyle)
{
    for (int k = 0; k < kGroupCount; ++k) {
        const int group = k + 1;
        // Designed frames stand side by side; BuildDisplayGrid places the
        // visible ones anew.
        QGroupBox* frame = MakeFrame(frame3, ArrayName(QStringLiteral("FrameShow"), k),
                                     QStringLiteral("温度组%1").arg(group),
                                     k * 1537.5, kGroupDesignedTop, 1437.5, kGroupDesignedHeight);
        frame->setStyle(m_style); // not inherited: the boxes get it apart
        frame->setFont(UnshapedFont());
        m_frames.append(frame);
        QLineEdit* box = MakeTextBox(frame, ArrayName(BoxArray(group), 0), QStringLiteral("0"),
                                     kBoxZeroLeft, BoxZeroTop(group), kBoxWidth, kBoxHeight,
                                     Align::Left);
        SetTextColor(box, Qt::black);
        box->setStyle(m_style);
        m_boxes[k].append(box);
        m_labels[k].append(MakeLabel(frame, ArrayName(LabelArray(group), 0), QStringLiteral("1#"),
                                     kLabelZeroLeft, kLabelZeroTop, LabelWidth(group), kLabelHeight));
    }
    // Kept by Frame3 and made its last child, so it outlives the groups.
    m_style->setParent(frame3);
}

void DisplayGrid::BuildDisplayGrid(int channelCount, int sensorsPerChannel)
{
    m_channels = channelCount;
    m_sensors = sensorsPerChannel;
    for (QGroupBox* frame : m_frames)
        frame->hide();

    m_geometry = ComputeGridGeometry(channelCount, sensorsPerChannel,
                                     static_cast<float>(kFrame3Width), kGroupDesignedTop,
                                     kGroupDesignedHeight);
    for (int k = 0; k < channelCount && k < kGroupCount; ++k) {
        PlaceTwips(m_frames[k], m_geometry.groupLeft[k], m_geometry.groupTop,
                   m_geometry.groupWidth, m_geometry.groupHeight);
        m_frames[k]->show();
    }

    for (int g = 1; g <= kGroupCount; ++g) {
        m_boxes[g - 1][0]->move(TwipsRect(kBoxZeroLeft, BoxZeroTop(g), 0, 0).topLeft());
        m_labels[g - 1][0]->move(TwipsRect(kLabelZeroLeft, kLabelZeroTop, 0, 0).topLeft());
    }

    // Their memory in one step, not faulted in page by page as they are made.
    if (sensorsPerChannel > 1)
        ReserveHeap(std::size_t(kGroupCount) * std::size_t(sensorsPerChannel - 1) * kHeapPerSensor);

    const QString zero = QStringLiteral("0");
    QStringList boxArrays;
    QStringList labelArrays;
    for (int g = 1; g <= kGroupCount; ++g) {
        boxArrays.append(BoxArray(g));
        labelArrays.append(LabelArray(g));
    }
    // The labels first, each above the ones before it; then box 0 of each
    // group over them and the other boxes after it: every label beneath
    // every box, without moving each label down past the boxes.
    for (int i = 1; i < sensorsPerChannel; ++i) {
        const QPointF labelAt = m_geometry.label(i);
        const QString text = QString::number(i + 1) + QLatin1Char('#');
        for (int g = 1; g <= kGroupCount; ++g) {
            QLabel* label = MakeLabelAsMade(m_frames[g - 1], ArrayName(labelArrays[g - 1], i), text, labelAt.x(),
                                            labelAt.y(), LabelWidth(g), kLabelHeight);
            ShowIfParentShown(label);
            m_labels[g - 1].append(label);
        }
    }
    for (const QVector<QLineEdit*>& group : std::as_const(m_boxes))
        group.first()->raise();
    for (int i = 1; i < sensorsPerChannel; ++i) {
        const QPointF at = m_geometry.box(i);
        for (int g = 1; g <= kGroupCount; ++g) {
            QLineEdit* box = MakeTextBox(m_frames[g - 1], ArrayName(boxArrays[g - 1], i), zero,
                                         at.x(), at.y(), kBoxWidth, kBoxHeight, Align::Left);
            // A copy of box 0: its palette, and its font where it has one
            // of its own (otherwise both have their frame's). Its style the
            // group's canvas gives it if it ever paints itself.
            const QLineEdit* first = m_boxes[g - 1][0];
            if (first->testAttribute(Qt::WA_SetFont))
                box->setFont(first->font());
            box->setPalette(first->palette());
            ShowIfParentShown(box);
            m_boxes[g - 1].append(box);
        }
    }
    qDeleteAll(m_canvases);
    m_canvases.clear();
    for (int g = 1; g <= kGroupCount; ++g)
        m_canvases.append(new GroupCanvas(m_frames[g - 1], m_boxes[g - 1], m_images, m_style));
}

DisplayGrid::~DisplayGrid() = default;

GroupCanvas* DisplayGrid::canvas(int group) const
{
    return (group >= 1 && group <= m_canvases.size()) ? m_canvases[group - 1] : nullptr;
}

void DisplayGrid::redraw(int group)
{
    if (GroupCanvas* c = canvas(group))
        c->boxesChanged();
}

QLineEdit* DisplayGrid::box(int group, int k) const
{
    if (group < 1 || group > kGroupCount || k < 0 || k >= m_boxes[group - 1].size())
        return nullptr;
    return m_boxes[group - 1][k];
}

QLabel* DisplayGrid::label(int group, int k) const
{
    if (group < 1 || group > kGroupCount || k < 0 || k >= m_labels[group - 1].size())
        return nullptr;
    return m_labels[group - 1][k];
}

QGroupBox* DisplayGrid::groupFrame(int group) const
{
    return (group >= 1 && group <= kGroupCount) ? m_frames[group - 1] : nullptr;
}

void DisplayGrid::blank(int group)
{
    bool recoloured = false;
    for (int k = 0; k < m_sensors; ++k) {
        if (QLineEdit* b = box(group, k)) {
            const QuietWhileDrawn quiet(b, canvas(group));
            recoloured |= recolour(b, Qt::red);
            // setText, not clear(): clear() is an edit (it selects the text
            // and removes it, for undo), work the box does not need.
            if (!b->text().isEmpty())
                b->setText(QString());
        }
    }
    if (recoloured)
        redraw(group);
}

void DisplayGrid::setColor(int group, int count, const QColor& color)
{
    bool recoloured = false;
    for (int k = 0; k < count; ++k) {
        if (QLineEdit* b = box(group, k)) {
            const QuietWhileDrawn quiet(b, canvas(group));
            recoloured |= recolour(b, color);
        }
    }
    if (recoloured)
        redraw(group);
}

void DisplayGrid::setValue(int group, int k, const QString& text)
{
    if (QLineEdit* b = box(group, k)) {
        const QuietWhileDrawn quiet(b, canvas(group));
        // The same text again (a box read twice without a blank between)
        // keeps its box untouched but for the colour.
        if (b->text() != text)
            b->setText(text);
        if (recolour(b, Qt::black))
            redraw(group);
    }
}

bool DisplayGrid::recolour(QLineEdit* box, const QColor& colour)
{
    const QPalette& current = box->palette();
    if (current.color(QPalette::Text) == colour)
        return false;
    // QWidget::setPalette resolves the new palette against the box's
    // ancestors and, although a text colour leaves the box as opaque as it
    // was, has the opaque area of the group, of Frame3 and of the page
    // worked out again at the next paint: with 160 overlapping boxes a
    // group, that was an eighth of the work of a pass. A box whose palette
    // is already its own, resolved one (every box of the grid, from its
    // first colour on) is given the same palette setPalette would resolve
    // (its own with the new text colour; its ancestors' part unchanged) in
    // place, shared by every box of that colour, and repainted.
    if (!box->testAttribute(Qt::WA_SetPalette)) {
        SetTextColor(box, colour);
        return true;
    }
    const QRgb rgb = colour.rgba();
    const Recolouring* found = nullptr;
    // A box holds a copy of the palette it was last given, found by identity
    // first; comparing palettes brush by brush is the slow way.
    for (const Recolouring& r : std::as_const(m_recolourings)) {
        if (r.colour == rgb && r.from.isCopyOf(current)) {
            found = &r;
            break;
        }
    }
    for (int i = 0; !found && i < m_recolourings.size(); ++i) {
        if (m_recolourings[i].colour == rgb && SamePalette(m_recolourings[i].from, current))
            found = &m_recolourings[i];
    }
    if (!found) {
        if (m_recolourings.size() >= 16) // a few colours and palettes, not many
            m_recolourings.clear();
        QPalette to = current;
        to.setColor(QPalette::Text, colour);
        // The way back from an earlier recolouring goes to that one's own
        // palette, so that a box blanked and filled pass after pass swaps
        // between two shared palettes.
        for (const Recolouring& r : std::as_const(m_recolourings)) {
            if (r.to.isCopyOf(current) && SamePalette(r.from, to)) {
                to = r.from;
                break;
            }
        }
        m_recolourings.append({current, rgb, to});
        found = &m_recolourings.last();
    }
    const_cast<QPalette&>(current) = found->to;
    box->update(); // (a box that paints itself, while one of its group has the focus)
    return true;
}

} // namespace kx
