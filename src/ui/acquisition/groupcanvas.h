#pragma once
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QVector>
#include <QWidget>

#include <memory>

class QLineEdit;
class QStyle;
class QStyleOptionFrame;

namespace kx {

class BoxImages;
class PanelCacheStyle;

// What a line edit's text measures, from what is kept per character (its
// box, advance and glyph), without laying the text out where that gives
// the same answer. Its height: the larger of the height of the text's box
// and the font's height; the box of a text whose characters all have one
// box (digits; Chinese characters) is one character's.
class TextMeasures {
public:
    int height(const QString& text, const QFont& font);
    // Every pixel the glyphs of `line` (a line of `text` in `font`, laid
    // out at (0, 0)) can touch when drawn: each glyph's box at its place,
    // out to whole pixels, one more on each side for the smoothing of the
    // edges. Empty when not known (marks placed above or below a character,
    // characters outside the basic plane, glyphs moved by kerning).
    QRect ink(const QString& text, const QFont& font, const QTextLine& line);
    // The line a line edit lays `text` out in, as a run of glyphs with its
    // width, ascent and ink, for a font that leaves simple text unshaped,
    // when every character is drawn by the font's first face and no pair of
    // them is kerned: laid out, such a line puts each glyph where the
    // advances of those before it end. False otherwise (the text is then
    // laid out).
    bool line(const QString& text, const QFont& font, QGlyphRun* run, qreal* width, qreal* ascent, QRect* ink);

private:
    struct Glyph {
        QRectF box; // from the baseline origin
        qreal advance = 0;
        quint32 index = 0; // in the first face; 0: not drawn by it
    };
    void useFont(const QFont& font);
    const Glyph& glyph(QChar c);

    QFont m_font;
    int m_fontHeight = 0;
    QRawFont m_face; // the font's first face
    QHash<char16_t, Glyph> m_glyphs;
};

// Draws the boxes of one temperature group, all in one paint. The boxes
// stay what they are (line edits with their names, texts, palettes, tool
// tips, mouse and keyboard, and each still renders itself when asked), but
// the window no longer repaints them one by one: a pass changes every box
// of a group twice, and 160 widgets repainted one by one, each with its
// painter, clip and region bookkeeping, cost far more than drawing the same
// boxes at once. The canvas lies above the boxes, opaque, so that Qt leaves
// the boxes beneath it alone, and lets the mouse through to them. It draws,
// over a kept image of what lies beneath the boxes (the frame and the
// labels, which do not change once the grid is built), each box as the box
// itself would (its panel, then its text where the box would place it), in
// the boxes' stacking order, or copies a box that looks as one drawn
// before. A box it cannot draw the same way (a selection, text wider than
// the box) it has the box render, into the same paint.
//
// While a box of the group has the focus, or text is dragged over one, the
// canvas steps aside and the boxes paint themselves (the text cursor,
// typing, input methods, where dropped text would go).
//
// Given the boxes' style, the canvas draws every box in it whatever style
// the box has (a style sheet aside), and gives it to a box only as the box
// first paints itself (the focus, a grab, the canvas having it render):
// restyling a box lays its text out again, and a large grid has thousands
// of boxes that never paint themselves.
class GroupCanvas : public QWidget {
public:
    // Boxes of `frame`, in their stacking order (the lowest first); boxes
    // drawn are kept in `images` (none: every box is drawn). `boxStyle`:
    // the style the boxes are drawn in, whose panels cover every pixel of
    // their box (none: each box's own style).
    GroupCanvas(QWidget* frame, const QVector<QLineEdit*>& boxes, std::shared_ptr<BoxImages> images = {},
                PanelCacheStyle* boxStyle = nullptr);
    ~GroupCanvas() override;

    // Whether the canvas draws the boxes (not while one has the focus);
    // off, the boxes paint themselves.
    bool isDrawing() const { return m_drawing; }
    void setDrawing(bool on);
    // The group's boxes changed in a way they do not announce (a palette
    // changed in place): they are drawn anew.
    void boxesChanged() { repaintAll(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A box's text laid out as the box lays it out.
    struct Text {
        QString text;
        QFont font;
        QTextLayout layout;
        int ascent = 0;     // of the laid-out line, rounded
        int widthUsed = 0;  // the line's width, rounded, plus one
        int height = 0;     // the larger of the text's and the font's height
        bool plain = true;  // left to right, nothing the box shows otherwise
        QRect ink;          // what its glyphs can touch, drawn at (0, 0); empty: not known
        bool laidOut = false; // drawn by `layout`, else by `run`
        QGlyphRun run;
    };

    void place();
    void placeLater();
    void repaintAll();
    void ensureBackground(QPainter& painter);
    const Text& textOf(const QLineEdit* box);
    bool drawBox(QPainter& painter, int k, const QPoint& at, QImage::Format surface);
    // `onImage`: the painter paints an image of the box alone, whose edges
    // clip as the box's own would.
    void paintBox(QPainter& painter, const QLineEdit* box, const QStyle* style, const QStyleOptionFrame& panel,
                  const Text& text, const QRect& contents, bool onImage);
    // Box k (-1: none) paints itself: it is given the boxes' style first.
    void giveStyle(int k);

    QVector<QLineEdit*> m_boxes;
    TextMeasures m_measures;
    PanelCacheStyle* m_boxStyle = nullptr;
    QVector<bool> m_styled; // box k has been given m_boxStyle
    bool m_styling = false; // a box is being given it
    const QStyle* m_plainStyle = nullptr; // a style of the boxes known to have no style sheet
    std::shared_ptr<BoxImages> m_images;
    Text m_text; // the last text laid out
    QImage m_background; // what lies beneath the boxes, without them
    bool m_backgroundValid = false;
    bool m_drawing = true;
    bool m_placing = false; // a placement is queued
    bool m_repaintPending = false; // the whole canvas is to be repainted
};

} // namespace kx
