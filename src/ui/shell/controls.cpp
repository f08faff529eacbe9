#include "ui/shell/controls.h"

#include "ui/shell/framestyle.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <charconv>
#include <cmath>

namespace kx {

double TwipsPerPixel()
{
    static double value = 0;
    if (value == 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        value = 1440.0 / (dpi > 0 ? dpi : 96.0);
    }
    return value;
}

int TwipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel()));
}

QRect TwipsRect(double left, double top, double width, double height)
{
    // Both edges are rounded, so neighbours that touch in twips touch in pixels.
    const int x = TwipsToPixels(left);
    const int y = TwipsToPixels(top);
    return QRect(x, y, TwipsToPixels(left + width) - x, TwipsToPixels(top + height) - y);
}

void PlaceTwips(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

namespace {
// A group box whose child events go straight on to QWidget. QGroupBox works
// out its style option at every event, then passes the child events on
// untouched; a frame of the grid gets two per box and label, thousands at
// start-up. Its title, shortcut, hover and keys are handled as before.
class Frame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
        case QEvent::ChildRemoved:
            return QWidget::event(event);
        default:
            return QGroupBox::event(event);
        }
    }
};
} // namespace

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption,
                     double left, double top, double width, double height)
{
    auto* frame = new Frame(caption, parent);
    frame->setObjectName(name);
    frame->setStyle(FrameStyle::shared());
    PlaceTwips(frame, left, top, width, height);
    return frame;
}

QWidget* MakePanel(QWidget* parent, const QString& name,
                   double left, double top, double width, double height)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    PlaceTwips(panel, left, top, width, height);
    return panel;
}

QLabel* MakeLabelAsMade(QWidget* parent, const QString& name, const QString& text,
                        double left, double top, double width, double height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    PlaceTwips(label, left, top, width, height);
    return label;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text,
                  double left, double top, double width, double height, bool red)
{
    QLabel* label = MakeLabelAsMade(parent, name, text, left, top, width, height);
    // A label is painted on its container: every box, button and list of the
    // container stands above it where they overlap.
    label->lower();
    if (red) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QString& text,
                       double left, double top, double width, double height, Align align)
{
    // Made with its text, not given it afterwards: setText announces a
    // change, and accessibility then makes the box's accessible object at
    // once, for a box that nobody can have watched yet.
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(align == Align::Centre ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    box->setTextMargins(0, 0, 0, 0);
    PlaceTwips(box, left, top, width, height);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        double left, double top, double width, double height)
{
    QPushButton* button = MakeButton(parent, name, caption);
    PlaceTwips(button, left, top, width, height);
    return button;
}

void SetDescription(QPushButton* button, const QString& text)
{
    button->setProperty("Tag", text);
}

QString Description(const QPushButton* button)
{
    return button->property("Tag").toString();
}

namespace {
// A palette whose one colour of its own is this text colour, made once per
// colour: the temperature boxes go from red to black and back all day.
const QPalette& TextOnlyPalette(const QColor& color)
{
    static QList<QPalette> palettes;
    for (const QPalette& palette : std::as_const(palettes)) {
        if (palette.color(QPalette::Text) == color)
            return palette;
    }
    if (palettes.size() >= 8) // a few colours are in use, not many
        palettes.clear();
    QPalette palette;
    palette.setColor(QPalette::Text, color);
    palettes.append(palette);
    return palettes.last();
}
} // namespace

void SetTextColor(QLineEdit* box, const QColor& color)
{
    const QPalette& current = box->palette();
    if (current.color(QPalette::Text) == color)
        return;
    const QPalette& textOnly = TextOnlyPalette(color);
    if (current.resolveMask() == textOnly.resolveMask()) {
        // The text colour is all the box has of its own: the shared palette
        // says the same, without a copy of every colour.
        box->setPalette(textOnly);
        return;
    }
    QPalette palette = current;
    palette.setColor(QPalette::Text, color);
    box->setPalette(palette);
}

QColor TextColor(const QLineEdit* box)
{
    return box->palette().color(QPalette::Text);
}

QString ArrayName(const QString& array, int index)
{
    // Made in one piece: a large grid names thousands of controls.
    char digits[12];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, index);
    const auto length = qsizetype(end.ptr - digits);
    QString name;
    name.reserve(array.size() + length + 2);
    name.append(array).append(QLatin1Char('(')).append(QLatin1StringView(digits, length)).append(QLatin1Char(')'));
    return name;
}

QTimer* MakeTimer(QObject* parent, const QString& name)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    return timer;
}

void SetTimerInterval(QTimer* timer, int ms)
{
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}

} // namespace kx
