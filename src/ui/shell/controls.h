#pragma once
#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QObject;
class QTimer;
class QWidget;

// Controls are placed in twips (1/1440 inch), converted to pixels at the
// screen's logical DPI (15 twips per pixel at 96 DPI).
namespace kx {

double TwipsPerPixel();
int TwipsToPixels(double twips);
QRect TwipsRect(double left, double top, double width, double height);
void PlaceTwips(QWidget* widget, double left, double top, double width, double height);

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption,
                     double left, double top, double width, double height);
// A borderless container without caption.
QWidget* MakePanel(QWidget* parent, const QString& name,
                   double left, double top, double width, double height);
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text,
                  double left, double top, double width, double height, bool red = false);
// A label as MakeLabel makes it, but left above the controls made before
// it: for a container that makes its labels before the controls that are
// to stand above them.
QLabel* MakeLabelAsMade(QWidget* parent, const QString& name, const QString& text,
                        double left, double top, double width, double height);
enum class Align { Left, Centre };
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, const QString& text,
                       double left, double top, double width, double height,
                       Align align = Align::Centre);
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        double left, double top, double width, double height);
// A button that a layout places (in the tool's own windows).
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption);

// A button's description: kept with the button as its "Tag" property and
// never shown on screen (no tool tip, no What's This).
void SetDescription(QPushButton* button, const QString& text);
QString Description(const QPushButton* button);

// Text colour of a one-line box (the temperature boxes carry state in it).
void SetTextColor(QLineEdit* box, const QColor& color);
QColor TextColor(const QLineEdit* box);

// The name of element `index` of a control array: "txtValue1(12)".
QString ArrayName(const QString& array, int index);

// A timer of the window, by its designed name; stopped.
QTimer* MakeTimer(QObject* parent, const QString& name);

// Sets a timer's interval in milliseconds; like the window's designed
// timers, it does not fire at all with an interval of 0.
void SetTimerInterval(QTimer* timer, int ms);

} // namespace kx
