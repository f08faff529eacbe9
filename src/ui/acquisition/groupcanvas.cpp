#include "ui/acquisition/groupcanvas.h"

#include "ui/acquisition/boximages.h"
#include "ui/shell/panelcachestyle.h"
#include "ui/shell/surfaceformat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVarLengthArray>

namespace kx {

namespace {

// Where a line edit places its text inside its contents: one pixel from
// the top and bottom, two from the sides.
constexpr int kVerticalMargin = 1;
constexpr int kHorizontalMargin = 2;

// The panel option a box paints itself with.
struct PanelOption : QLineEdit {
    static void of(const QLineEdit* box, QStyleOptionFrame* option)
    {
        (box->*&PanelOption::initStyleOption)(option);
    }
};

// True when the box shows its text and nothing else the canvas does not
// draw: no selection, placeholder, mask, echo, margins or side buttons (the
// clear button is one of its actions).
bool ShowsTextOnly(const QLineEdit* box)
{
    return box->echoMode() == QLineEdit::Normal && !box->hasSelectedText() && box->placeholderText().isEmpty()
           && box->inputMask().isEmpty() && box->textMargins().isNull() && box->actions().isEmpty()
           && box->layoutDirection() == Qt::LeftToRight;
}

// Text a line edit shows as it is: no control characters or separators,
// which it would show as spaces, and nothing written right to left.
bool IsPlainText(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            return false;
    }
    return !text.isRightToLeft();
}

// Every pixel glyphs lying in `box` can touch: out to whole pixels, and one
// more on each side for the smoothing of the edges.
QRect InkPixels(const QRectF& box)
{
    return box.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// Characters drawn without marks placed above or below them: Latin and
// the Chinese characters.
bool HasNoMarks(QChar c)
{
    return (c.unicode() >= 0x20 && c.unicode() < 0x0300) || (c.unicode() >= 0x3000 && c.unicode() < 0xA000);
}

} // namespace

void TextMeasures::useFont(const QFont& font)
{
    if (font != m_font || m_fontHeight == 0) {
        m_font = font;
        m_fontHeight = QFontMetrics(font).height();
        m_face = QRawFont::fromFont(font);
        m_glyphs.clear();
    }
}

const TextMeasures::Glyph& TextMeasures::glyph(QChar c)
{
    auto found = m_glyphs.constFind(c.unicode());
    if (found == m_glyphs.cend()) {
        const QFontMetricsF metrics(m_font);
        const QString one(c);
        Glyph g{metrics.boundingRect(one), metrics.horizontalAdvance(one), 0};
        if (m_face.isValid() && m_face.supportsCharacter(c)) {
            const QList<quint32> indexes = m_face.glyphIndexesForString(one);
            if (indexes.size() == 1)
                g.index = indexes[0];
        }
        found = m_glyphs.insert(c.unicode(), g);
    }
    return *found;
}

int TextMeasures::height(const QString& text, const QFont& font)
{
    useFont(font);
    // A text's box is made of the boxes its fonts give their runs of
    // glyphs; the font of a character gives every character it draws the
    // same box. A text whose characters all have one box has that box.
    std::pair<qreal, qreal> shared; // top (from the baseline), height
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!HasNoMarks(c))
            return std::max(QFontMetrics(font).boundingRect(text).height(), m_fontHeight);
        const QRectF box = glyph(c).box;
        const std::pair<qreal, qreal> extent{box.top(), box.height()};
        if (i == 0)
            shared = extent;
        else if (extent != shared)
            return std::max(QFontMetrics(font).boundingRect(text).height(), m_fontHeight);
    }
    return std::max(qRound(shared.second), m_fontHeight);
}

QRect TextMeasures::ink(const QString& text, const QFont& font, const QTextLine& line)
{
    useFont(font);
    // Each glyph where the advances of those before it put it: so the line
    // is laid out when its width is their sum (no kerning moved a glyph).
    QRectF ink;
    qreal x = 0;
    for (const QChar c : text) {
        if (!HasNoMarks(c))
            return {};
        const Glyph& g = glyph(c);
        if (!g.box.isEmpty())
            ink |= g.box.translated(x, line.y() + line.ascent());
        x += g.advance;
    }
    if (ink.isEmpty() || qAbs(x - line.naturalTextWidth()) > 1.0 / 64)
        return {};
    return InkPixels(ink);
}

bool TextMeasures::line(const QString& text, const QFont& font, QGlyphRun* run, qreal* width, qreal* ascent,
                        QRect* ink)
{
    useFont(font);
    const int n = int(text.size());
    // Laid out unshaped, as this font's simple text is, with nothing that
    // changes glyphs or spacing.
    if (n == 0 || !m_face.isValid() || !(font.styleStrategy() & QFont::PreferNoShaping)
        || font.capitalization() != QFont::MixedCase || font.letterSpacing() != 0 || font.wordSpacing() != 0)
        return false;
    QVarLengthArray<quint32, 16> indexes(n);
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!HasNoMarks(c))
            return false;
        indexes[i] = glyph(c).index;
        if (indexes[i] == 0)
            return false;
    }
    QVarLengthArray<QPointF, 16> advances(n);
    QVarLengthArray<QPointF, 16> kerned(n);
    if (!m_face.advancesForGlyphIndexes(indexes.data(), advances.data(), n)
        || !m_face.advancesForGlyphIndexes(indexes.data(), kerned.data(), n, QRawFont::KernedAdvances))
        return false;
    *ascent = m_face.ascent();
    QList<QPointF> positions(n);
    QRectF box;
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        if (kerned[i] != advances[i])
            return false;
        positions[i] = QPointF(x, *ascent);
        const QRectF b = glyph(text[i]).box;
        if (!b.isEmpty())
            box |= b.translated(positions[i]);
        x += advances[i].x();
    }
    run->setRawFont(m_face);
    run->setGlyphIndexes(QList<quint32>(indexes.cbegin(), indexes.cend()));
    run->setPositions(positions);
    *width = x;
    *ink = box.isEmpty() ? QRect() : InkPixels(box);
    return true;
}

GroupCanvas::GroupCanvas(QWidget* frame, const QVector<QLineEdit*>& boxes, std::shared_ptr<BoxImages> images,
                         PanelCacheStyle* boxStyle)
    : QWidget(frame)
    , m_boxes(boxes)
    , m_boxStyle(boxStyle)
    , m_styled(boxes.size(), false)
    , m_images(std::move(images))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    for (QLineEdit* box : boxes) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &GroupCanvas::repaintAll);
        connect(box, &QLineEdit::selectionChanged, this, &GroupCanvas::repaintAll);
    }
    frame->installEventFilter(this);
    place();
    raise();
    if (frame->isVisible())
        show();
}

GroupCanvas::~GroupCanvas() = default;

// Over the boxes, inside the frame.
void GroupCanvas::place()
{
    QRect area;
    for (const QLineEdit* box : std::as_const(m_boxes)) {
        if (!box->isHidden())
            area |= box->geometry();
    }
    setGeometry(area & parentWidget()->rect());
}

// Once the boxes have all had their say: showing the window shows every box.
void GroupCanvas::placeLater()
{
    if (m_placing)
        return;
    m_placing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placing = false;
            place();
        },
        Qt::QueuedConnection);
}

void GroupCanvas::setDrawing(bool on)
{
    if (on == m_drawing)
        return;
    m_drawing = on;
    setVisible(on);
}

void GroupCanvas::giveStyle(int k)
{
    if (!m_boxStyle || k < 0 || m_styled[k])
        return;
    m_styled[k] = true;
    QLineEdit* box = m_boxes[k];
    if (box->style() == m_boxStyle)
        return;
    // The box is being painted, and the canvas draws it in this style
    // already: no repaint of either is asked for. (Its attribute only:
    // setUpdatesEnabled would repaint the box.)
    const bool updates = box->updatesEnabled();
    box->setAttribute(Qt::WA_UpdatesDisabled, true);
    m_styling = true;
    box->setStyle(m_boxStyle);
    m_styling = false;
    box->setAttribute(Qt::WA_UpdatesDisabled, !updates);
}

bool GroupCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            placeLater();
        else if (event->type() == QEvent::Move)
            m_backgroundValid = false; // what lies beneath the frame may differ from place to place
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::DragEnter: // text dragged over a box shows where it would go
        setDrawing(false);
        break;
    case QEvent::FocusOut:
        setDrawing(true);
        break;
    case QEvent::DragLeave:
    case QEvent::Drop:
        setDrawing(!static_cast<QWidget*>(watched)->hasFocus());
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeLater();
        repaintAll();
        break;
    case QEvent::Paint: // whatever has it paint itself
        giveStyle(int(m_boxes.indexOf(static_cast<QLineEdit*>(watched))));
        break;
    case QEvent::StyleChange:
        if (!m_styling)
            repaintAll();
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ReadOnlyChange:
        repaintAll();
        break;
    default:
        break;
    }
    return false;
}

// What lies beneath changes with the palette, font, style, state or size.
void GroupCanvas::changeEvent(QEvent* event)
{
    m_backgroundValid = false;
    update();
    QWidget::changeEvent(event);
}

// The boxes overlap, so any change of one repaints the whole canvas: while
// one repaint is pending, the next change adds nothing to it (a pass changes
// each box twice).
void GroupCanvas::repaintAll()
{
    if (m_repaintPending)
        return;
    m_repaintPending = true;
    update();
}

bool GroupCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        m_backgroundValid = false;
        break;
    case QEvent::Show:
        m_backgroundValid = false;
        m_repaintPending = false; // shown: painted whole
        break;
    case QEvent::Hide: // a hidden widget's pending repaint is dropped
    case QEvent::Paint:
        m_repaintPending = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The window as it looks beneath the canvas: rendered without the canvas
// and the boxes (a widget whose updates are off is not drawn), in the
// format of the surface painted on.
void GroupCanvas::ensureBackground(QPainter& painter)
{
    const qreal ratio = devicePixelRatio();
    if (m_backgroundValid && m_background.size() == size() * ratio)
        return;
    const QImage::Format surface = SurfaceFormat(painter);
    const QImage::Format format = surface != QImage::Format_Invalid ? surface : QImage::Format_ARGB32_Premultiplied;
    m_background = QImage(size() * ratio, format);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);
    // Left out, and not opaque meanwhile: an opaque widget keeps what lies
    // beneath it from being drawn. (Attributes only: nothing is repainted.)
    QVector<QWidget*> widgets(m_boxes.cbegin(), m_boxes.cend());
    widgets.append(this);
    QVector<std::pair<bool, bool>> was; // opaque, updates off
    for (QWidget* w : std::as_const(widgets)) {
        was.append({w->testAttribute(Qt::WA_OpaquePaintEvent), w->testAttribute(Qt::WA_UpdatesDisabled)});
        w->setAttribute(Qt::WA_OpaquePaintEvent, false);
        w->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    QWidget* top = window();
    top->render(&m_background, QPoint(), QRegion(QRect(mapTo(top, QPoint(0, 0)), size())));
    for (int i = 0; i < widgets.size(); ++i) {
        widgets[i]->setAttribute(Qt::WA_OpaquePaintEvent, was[i].first);
        widgets[i]->setAttribute(Qt::WA_UpdatesDisabled, was[i].second);
    }
    m_backgroundValid = true;
}

const GroupCanvas::Text& GroupCanvas::textOf(const QLineEdit* box)
{
    Text& t = m_text;
    if (t.text == box->text() && t.font == box->font())
        return t;
    t.text = box->text();
    t.font = box->font();
    t.plain = IsPlainText(t.text);
    if (t.text.isEmpty()) // a blanked box: its panel only
        return t;
    t.height = m_measures.height(t.text, t.font);
    qreal width = 0;
    qreal ascent = 0;
    t.laidOut = !m_measures.line(t.text, t.font, &t.run, &width, &ascent, &t.ink);
    if (!t.laidOut) {
        t.ascent = qRound(ascent);
        t.widthUsed = qRound(width) + 1;
        return t;
    }
    t.layout.setText(t.text);
    t.layout.setFont(t.font);
    QTextOption option = t.layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    t.layout.setTextOption(option);
    t.layout.beginLayout();
    QTextLine line = t.layout.createLine();
    t.layout.endLayout();
    t.ascent = qRound(line.ascent());
    t.widthUsed = qRound(line.naturalTextWidth()) + 1;
    t.ink = m_measures.ink(t.text, t.font, line);
    return t;
}

// Draws box k with its top left at `at` as the box paints itself, or
// copies it as it was drawn before; false when the box has to draw itself.
// `surface`: the format of the image painted on, or Format_Invalid.
bool GroupCanvas::drawBox(QPainter& painter, int k, const QPoint& at, QImage::Format surface)
{
    QLineEdit* box = m_boxes[k];
    // A style sheet gives the box colours of its own.
    QStyle* own = box->style();
    if (own != m_boxStyle && own != m_plainStyle) {
        if (own->inherits("QStyleSheetStyle"))
            return false;
        m_plainStyle = own;
    }
    const QStyle* style = m_boxStyle ? m_boxStyle : own;
    if (!ShowsTextOnly(box))
        return false;
    QStyleOptionFrame panel;
    PanelOption::of(box, &panel);
    // Kept: a box that covers all its pixels, for a surface of known
    // format, once its look comes again.
    bool keep = m_images && surface != QImage::Format_Invalid
                && (m_boxStyle || box->testAttribute(Qt::WA_OpaquePaintEvent));
    const qreal ratio = devicePixelRatio();
    BoxImages::Look look;
    if (keep) {
        look = m_images->lookOf(box, style, panel, surface, ratio);
        if (const QImage* image = m_images->find(look)) {
            painter.resetTransform();
            painter.setClipping(false);
            painter.drawImage(at, *image);
            return true;
        }
        keep = m_images->seenBefore(look);
    }
    const Text& text = textOf(box);
    if (!text.plain)
        return false;
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &panel, box);
    if (text.widthUsed > contents.width() - 2 * kHorizontalMargin)
        return false; // scrolled as the cursor last moved
    if (!keep) {
        painter.setTransform(QTransform::fromTranslate(at.x(), at.y()));
        paintBox(painter, box, style, panel, text, contents, false);
        return true;
    }
    QImage image(box->size() * ratio, surface);
    image.setDevicePixelRatio(ratio);
    QPainter imagePainter(&image);
    paintBox(imagePainter, box, style, panel, text, contents, true);
    imagePainter.end();
    painter.resetTransform();
    painter.setClipping(false);
    painter.drawImage(at, *m_images->keep(look, std::move(image)));
    return true;
}

// The box's panel and text, at the painter's origin, as the box paints them.
// A clip is set only where something could stray beyond it: clipped, the
// painter blends each glyph span by span, which costs more than all the
// rest of the box.
void GroupCanvas::paintBox(QPainter& painter, const QLineEdit* box, const QStyle* style,
                           const QStyleOptionFrame& panel, const Text& text, const QRect& contents, bool onImage)
{
    if (!onImage)
        painter.setClipRect(box->rect());
    const QPalette& palette = box->palette();
    // The painter as a box's own starts.
    painter.setPen(QPen(palette.brush(box->foregroundRole()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.setBackground(palette.brush(box->backgroundRole()));
    painter.setFont(box->font());
    style->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, box);
    if (text.text.isEmpty())
        return;

    const QRect line(contents.x() + kHorizontalMargin, 0, contents.width() - 2 * kHorizontalMargin, text.height);
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, box->alignment());
    int top = contents.y() + (contents.height() - text.height + 1) / 2;
    if (align & Qt::AlignBottom)
        top = contents.y() + contents.height() - text.height - kVerticalMargin;
    else if (align & Qt::AlignTop)
        top = contents.y() + kVerticalMargin;
    int scroll = 0;
    if (align & Qt::AlignRight)
        scroll = text.widthUsed - line.width() + 1;
    else if (align & Qt::AlignHCenter)
        scroll = (text.widthUsed - line.width()) / 2;
    const QPoint origin(line.x() - scroll, top - (text.ascent - QFontMetrics(text.font).ascent()));
    if (!text.ink.isEmpty() && contents.contains(text.ink.translated(origin)))
        painter.setClipping(false);
    else
        painter.setClipRect(contents, Qt::IntersectClip);
    painter.setPen(palette.text().color());
    if (text.laidOut)
        text.layout.draw(&painter, origin, {}, painter.hasClipping() ? QRectF(contents) : QRectF());
    else
        painter.drawGlyphRun(origin, text.run);
}

void GroupCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    ensureBackground(painter);
    const QRect area = event->rect();
    const qreal ratio = m_background.devicePixelRatio();
    painter.drawImage(QRectF(area), m_background,
                      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    const QImage::Format surface = SurfaceFormat(painter);
    const QPoint origin = pos();
    for (int k = 0; k < m_boxes.size(); ++k) {
        QLineEdit* box = m_boxes[k];
        const QRect at = box->geometry().translated(-origin);
        if (box->isHidden() || !at.intersects(area))
            continue;
        if (drawBox(painter, k, at.topLeft(), surface))
            continue;
        // The box draws itself, onto an image laid over it.
        QImage image(at.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        box->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        painter.resetTransform();
        painter.setClipRect(at);
        painter.drawImage(at.topLeft(), image);
    }
}

} // namespace kx
