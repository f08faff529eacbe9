#pragma once
#include <QBrush>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QSize>

class QLabel;
class QStyle;

namespace kx {

// Paints an opaque label that shows a few texts in turn (a verdict and its
// time, over and over) from an image kept of each as the label painted it:
// otherwise the label lays its text out and shapes it anew at every paint.
// Anything else that changes how it looks (its colours, font, size,
// alignment, style or the format painted on) lets the kept images go. A
// label that is not opaque or has a frame, or a paint on anything but an
// image (a printer, say), is painted by the label itself.
class LabelImages : public QObject {
public:
    // Kept by the label, as its child.
    explicit LabelImages(QLabel* label, int keep = 32);

    int keptImages() const { return int(m_images.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Look {
        QBrush text;
        QBrush background;
        QFont font;
        QSize size;
        qreal ratio = 0;
        QMargins margins;
        int alignment = 0;
        int indent = 0;
        int margin = 0;
        const QStyle* style = nullptr;
        bool enabled = false;
        bool operator==(const Look& other) const;
    };

    bool opaque() const;
    Look lookNow() const;
    QImage drawn(QImage::Format format);
    bool paintKept();
    void keepShown();

    QLabel* m_label;
    int m_keep;
    bool m_drawing = false;                    // the label paints itself into an image
    bool m_keepPosted = false;                 // an image of the text shown is to be made
    QImage::Format m_surface = QImage::Format_Invalid; // painted on at the last paint
    Look m_look;
    QHash<QString, QImage> m_images;
};

} // namespace kx
