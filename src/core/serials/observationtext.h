#pragma once
#include <QObject>
#include <QtGlobal>
#include <QString>
#include <QVector>
#include <optional>

// The observation window's contents: text whose lines end in CR LF, a base
// font whose bold flag applies to every character without a bold flag of its
// own, and character ranges with a bold flag and/or a colour of their own.
// Beside it, the gutter: plain text with one line number per line, shown or
// hidden. Every serial-number writer goes through these operations, so what
// the operator sees follows one set of rules:
//  - write text replaces the whole text and drops every range format;
//  - append is a write of the old text followed by the new piece, so it
//    drops range formats too: only formats applied after a writer's last
//    append are visible;
//  - format range clips at the end of the text.
namespace kx {

// A colour as 0xRRGGBB.
using Rgb = quint32;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kBlue = 0x0000FF;
constexpr Rgb kRed = 0xFF0000;

// Every line of the window ends in CR LF.
inline const QString kLineEnd = QStringLiteral("\r\n");

class ObservationText : public QObject {
    Q_OBJECT
public:
    struct Run {
        int start = 0;
        int length = 0;
        bool bold = false;
        Rgb color = kBlack;
        QString text;
    };

    explicit ObservationText(QObject* parent = nullptr);

    void clear();
    void writeText(const QString& text);
    void append(const QString& piece);
    void setBaseBold(bool bold);
    void formatRange(int start, int length, std::optional<bool> bold, std::optional<Rgb> color);

    QString text() const { return m_text; }
    int length() const { return m_text.size(); }
    bool baseBold() const { return m_baseBold; }

    bool boldAt(int position) const;
    Rgb colorAt(int position) const;
    // Maximal stretches of equal bold flag and colour, in text order.
    QVector<Run> runs() const;

    void writeGutter(const QString& text);
    void appendGutter(const QString& piece);
    void setGutterVisible(bool visible);
    QString gutterText() const { return m_gutter; }
    bool gutterVisible() const { return m_gutterVisible; }

signals:
    void changed();

private:
    struct Style {
        std::optional<bool> bold;
        Rgb color = kBlack;
    };
    QString m_text;
    QVector<Style> m_styles; // one per character
    bool m_baseBold = false;
    QString m_gutter;
    bool m_gutterVisible = false;
};

} // namespace kx
