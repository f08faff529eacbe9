#include "ui/shell/statusview.h"

#include "core/protocol/replycheck.h"

#include "ui/shell/controls.h"
#include "ui/shell/labelimages.h"
#include "ui/shell/panelcachestyle.h"
#include "ui/shell/texts.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace kx {

namespace {

QPixmap LightImage(const QColor& colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(6, 6), 8);
    glow.setColorAt(0.0, colour.lighter(170));
    glow.setColorAt(0.6, colour);
    glow.setColorAt(1.0, colour.darker(160));
    painter.setBrush(glow);
    painter.setPen(QPen(colour.darker(220), 1));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pixmap;
}

QLabel* MakeLight(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* image = new QLabel(parent);
    image->setObjectName(name);
    image->setPixmap(LightImage(colour));
    image->setScaledContents(true);
    image->setToolTip(QStringLiteral("数据采集通讯状态指示"));
    PlaceTwips(image, 360, 0, 240, 240);
    return image;
}

// The reply of a 10 x 160 read is a thousand characters in one paragraph.
// Qt's plain-text layout throws a paragraph's shaped glyphs away once it has
// broken it into lines, and shapes the whole paragraph again to place the
// cursor and to draw each of its lines. This layout has every changed
// paragraph keep them until its text changes again.
class KeptGlyphsLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= from + charsAdded;
             block = block.next())
            block.layout()->setCacheEnabled(true);
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }
};

// True when the widget's style paints every pixel of it at its present
// size: tried on a transparent image.
bool PaintsEveryPixel(QWidget* widget)
{
    if (widget->size().isEmpty())
        return false;
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// Keeps the widget it watches marked opaque while its style paints every
// pixel of it, at each size it is given, so that its repaints leave the
// widgets beneath it alone.
class OpaqueWhenFullyPainted : public QObject {
public:
    explicit OpaqueWhenFullyPainted(QWidget* widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->setAttribute(Qt::WA_OpaquePaintEvent, PaintsEveryPixel(widget));
        }
        return QObject::eventFilter(watched, event);
    }
};

// txtState's scroll bar. The box sets its page step to the lines it shows
// of each new text, and a scroll bar repaints itself at every change of its
// steps. With nothing to scroll (every text at 10 x 40 sensors) its slider
// fills the groove whatever the page step, so such a change is not drawn.
class StepQuietScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderStepsChange && minimum() == maximum())
            return;
        QScrollBar::sliderChange(change);
    }
};

QPlainTextEdit* MakeStateBox(QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("txtState"));
    box->setReadOnly(true);
    box->setVerticalScrollBar(new StepQuietScrollBar(Qt::Vertical, box));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceTwips(box, 120, 600, 15135, 1095);
    auto* document = new QTextDocument(box);
    document->setDocumentLayout(new KeptGlyphsLayout(document));
    box->setDocument(document);
    // Nothing the box shows can be undone: no history grows with every reply.
    document->setUndoRedoEnabled(false);
    // Its scroll bar is repainted with every text; opaque, it is repainted
    // alone, not with the frames and the page beneath it.
    new OpaqueWhenFullyPainted(box->verticalScrollBar());
    return box;
}

} // namespace

StatusLights::StatusLights(QWidget* parent)
    : QWidget(parent)
    , m_green(MakeLight(this, QStringLiteral("imgConnected"), QColor(0, 190, 0)))
    , m_yellow(MakeLight(this, QStringLiteral("ImgYellow"), QColor(240, 200, 0)))
    , m_red(MakeLight(this, QStringLiteral("imgNotConnected"), QColor(220, 0, 0)))
{
    setObjectName(QStringLiteral("Picture2"));
    // Before the first request the red light is in front: nothing has been
    // heard from a module yet.
    bringToFront(Light::Red);
}

QLabel* StatusLights::image(Light light) const
{
    switch (light) {
    case Light::Green: return m_green;
    case Light::Yellow: return m_yellow;
    case Light::Red: break;
    }
    return m_red;
}

void StatusLights::bringToFront(Light light)
{
    m_front = light;
    image(light)->raise();
}

StatusView::StatusView(QWidget* window, StatusLights* lights)
    : m_lights(lights)
{
    QGroupBox* frame = MakeFrame(window, QStringLiteral("Frame1(0)"), QStringLiteral("命令执行状态"),
                                 120, 9120, 15375, 1815);
    MakeLabel(frame, QStringLiteral("Label7"), QStringLiteral("发送命令:"), 240, 240, 855, 255);
    m_command = MakeTextBox(frame, QStringLiteral("txtCommand"), QString(), 1080, 240, 10575, 315,
                            Align::Left);
    m_command->setReadOnly(true);
    // Every request is shown here: its wide panel is drawn once, not at
    // each request.
    auto* panels = new PanelCacheStyle;
    panels->setParent(frame);
    m_command->setStyle(panels);
    m_state = MakeStateBox(frame);
    // The free space right of txtCommand (11655 to 15255, 200 to 580).
    m_monitor = MakeButton(frame, QStringLiteral("cmdMonitor"), QStringLiteral("通讯监视"), 11715, 210, 960, 360);
    m_result = MakeLabel(frame, QStringLiteral("lblLinkResult"), QString(), 12735, 225, 2505, 345);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // It changes with every reply: its own background (the window's, as
    // beneath it) makes it opaque, so it is repainted alone.
    m_result->setAutoFillBackground(true);
    // A size smaller, so that the longest result ("长度不符 (收到 40/325 字节)")
    // fits the free space.
    QFont small = m_result->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_result->setFont(small);
    // Verdicts are plain text; the few a cycle shows are painted from
    // images of them.
    m_result->setTextFormat(Qt::PlainText);
    new LabelImages(m_result);
    // Its size is its place's: a new text does not ask Frame1(0) to lay out
    // its children again (an event at every request and every reply).
    m_result->setFixedSize(m_result->size());
}

void StatusView::setCommandText(const QString& text)
{
    m_command->setText(text);
    // The result line speaks of the request in txtCommand.
    showLinkResult(nullptr);
}

void StatusView::setStateText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!m_deferring) {
        m_hasPending = false;
        putStateText(plain);
        return;
    }
    m_pending = plain;
    m_hasPending = true;
    // Only the text set before a hold is held: not one set during it (by
    // another request, while the pass's waits to go out).
    m_holding = false;
    postPendingStateText();
}

void StatusView::postPendingStateText()
{
    if (!m_hasPending || m_pendingPosted || m_holding)
        return;
    m_pendingPosted = true;
    // A queued call is posted at normal priority, ahead of the window's
    // update request (low priority): the text is in before the next paint.
    QMetaObject::invokeMethod(
        m_state,
        [this] {
            m_pendingPosted = false;
            if (!m_holding)
                putPendingStateText();
        },
        Qt::QueuedConnection);
}

void StatusView::deferStateTexts(bool on)
{
    m_deferring = on;
    if (!on)
        putPendingStateText();
}

void StatusView::holdStateTexts(bool on)
{
    m_holding = on;
    if (!on && m_deferring)
        postPendingStateText();
}

void StatusView::putPendingStateText()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    putStateText(m_pending);
}

// True when the box shows `plain` as putting it in would leave it: from its
// top, with the cursor at the start and nothing selected.
bool StatusView::showsFromTheTop(const QString& plain) const
{
    const QTextCursor cursor = m_state->textCursor();
    return m_state->verticalScrollBar()->value() == 0 && cursor.position() == 0 && !cursor.hasSelection()
           && m_state->document()->characterCount() == plain.size() + 1 && m_state->toPlainText() == plain;
}

// `plain`: lines end in LF alone.
void StatusView::putStateText(const QString& plain)
{
    // Put in again (the waiting text of a pass's next channel over the
    // last one's), the same text would be laid out and painted anew to show
    // what the box shows.
    if (showsFromTheTop(plain))
        return;
    // What setPlainText does, with the text laid out once: setPlainText lays
    // it out when it selects the old text, again when its edit ends, and
    // shapes it anew to place the cursor. The box is first scrolled to the
    // top: scrolled down, it would keep part of its offset into the new text.
    m_state->verticalScrollBar()->setValue(0);
    QTextCursor all(m_state->document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(plain);
    all.endEditBlock();
    m_state->moveCursor(QTextCursor::Start);
}

void StatusView::showWaiting()
{
    setStateText(WaitingText());
}

void StatusView::showLight(Light light)
{
    m_lights->bringToFront(light);
}

void StatusView::showLinkResult(const LinkRecord* reply)
{
    if (!reply && m_resultText.isEmpty())
        return;
    showResultLine(reply ? VerdictText(reply->verdict, reply->elapsedMs) : QString(),
                   reply && !reply->verdict.ok());
}

void StatusView::showResultLine(const QString& text, bool fault)
{
    m_resultText = text;
    m_resultTextFault = fault;
    putResultLine();
}

void StatusView::addToResultLine(const QString& text, bool fault)
{
    showResultLine(m_resultText.isEmpty() ? text : m_resultText + QStringLiteral("　") + text,
                   m_resultTextFault || fault);
}

void StatusView::setResultNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    putResultLine();
}

void StatusView::putResultLine()
{
    // The note first: it stands while verdicts come and go after it.
    const QString text = m_note.isEmpty() ? m_resultText
        : m_resultText.isEmpty()          ? m_note
                                          : m_note + QStringLiteral("　") + m_resultText;
    const bool fault = m_resultTextFault || (m_resultText.isEmpty() && !m_note.isEmpty());
    if (int(fault) != m_resultFault) {
        QPalette palette = m_result->palette();
        palette.setColor(QPalette::WindowText, fault ? QColor(Qt::red) : QColor(0, 128, 0));
        m_result->setPalette(palette);
        m_resultFault = int(fault);
    }
    // Elided to its place; the whole text in the tool tip.
    m_result->setText(elidedResult(text));
    if (m_result->toolTip() != text)
        m_result->setToolTip(text);
}

// A verdict's text as it fits lblLinkResult. The few texts a cycle gives
// (the same verdicts, their times in milliseconds) are kept: eliding lays
// out the text, Chinese characters and all, at every reply.
QString StatusView::elidedResult(const QString& text)
{
    const std::pair<int, QFont> place{m_result->width(), m_result->font()};
    if (place != m_elidedFor || m_elided.size() >= 256) {
        m_elided.clear();
        m_elidedFor = place;
    }
    auto kept = m_elided.constFind(text);
    if (kept == m_elided.cend())
        kept = m_elided.insert(text, m_result->fontMetrics().elidedText(text, Qt::ElideRight, place.first));
    return *kept;
}

QString StatusView::linkResultText() const
{
    return m_result->toolTip();
}

QString StatusView::commandText() const
{
    return m_command->text();
}

QString StatusView::stateText() const
{
    if (m_hasPending)
        return m_pending;
    return m_state->toPlainText();
}

} // namespace kx
