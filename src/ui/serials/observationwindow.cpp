/*
 * Redraws two text boxes from one ObservationText: the formatted runs in the view, the numbering
 * in the gutter. A change schedules a render through the event loop, and m_renderPending merges
 * further changes into it.
 */
#include "ui/serials/observationwindow.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace kx {

namespace {
QString ForDocument(QString text)
{
    // A CR LF line end is one paragraph break in the rich text box.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Must follow the pair replacement; the other way round, one CR LF would give two breaks.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

// Both boxes must exist, as they are used unchecked; cmdClearSn may be null.
ObservationWindow::ObservationWindow(QTextEdit* txtSn, QTextEdit* txtShowID, QPushButton* cmdClearSn,
                                     QObject* parent)
    : QObject(parent)
    , m_view(txtSn)
    , m_gutter(txtShowID)
{
    connect(&m_text, &ObservationText::changed, this, &ObservationWindow::scheduleRender);
    if (cmdClearSn)
        connect(cmdClearSn, &QPushButton::clicked, &m_text, &ObservationText::clear);
    // The gutter scrolls with the text it numbers.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged,
            m_gutter->verticalScrollBar(), &QScrollBar::setValue);
    render();
}

void ObservationWindow::scheduleRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, &ObservationWindow::render);
}

void ObservationWindow::render()
{
    // Cleared first, so a later change can schedule again.
    m_renderPending = false;
    m_view->clear();
    QTextCursor cursor(m_view->document());
    const QString all = m_text.text();
    for (const ObservationText::Run& run : m_text.runs()) {
        QTextCharFormat format;
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        format.setForeground(QColor::fromRgb(run.color));
        // A CR LF line end is one paragraph break, even when a format range
        // begins between its two characters.
        QString piece;
        // The look-ahead reads the whole text, not just the run: "A\r" followed by a run "\nB"
        // gives "A" and "\nB", one break.
        for (int i = run.start; i < run.start + run.length; ++i) {
            const QChar c = all.at(i);
            if (c == QLatin1Char('\r')) {
                if (i + 1 < all.size() && all.at(i + 1) == QLatin1Char('\n'))
                    continue;
                piece += QLatin1Char('\n');
            } else {
                piece += c;
            }
        }
        cursor.insertText(piece, format);
    }
    // Every redraw ends at the newest text, wherever the operator had scrolled.
    m_view->moveCursor(QTextCursor::End);
    m_view->ensureCursorVisible();

    m_gutter->setPlainText(ForDocument(m_text.gutterText()));
    m_gutter->setVisible(m_text.gutterVisible());
    // Refilling the gutter can move its scroll position, so it is aligned again explicitly.
    m_gutter->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

} // namespace kx
