/*
 * Holds the window's text, one style per character and the gutter, and emits changed() after each
 * write or format. Text writes all end in writeText, which rebuilds the style list at the length
 * of the new text; formatRange relies on this, as it indexes the styles by bounds taken from the
 * text. Bold flags left unset are resolved against the base flag only when read, so setBaseBold
 * also acts on text already written.
 */
#include "core/serials/observationtext.h"

namespace kx {

ObservationText::ObservationText(QObject* parent)
    : QObject(parent)
{
}

void ObservationText::clear()
{
    writeText(QString());
}

void ObservationText::writeText(const QString& text)
{
    m_text = text;
    m_styles = QVector<Style>(text.size());
    emit changed();
}

void ObservationText::append(const QString& piece)
{
    writeText(m_text + piece);
}

void ObservationText::setBaseBold(bool bold)
{
    m_baseBold = bold;
    emit changed();
}

void ObservationText::formatRange(int start, int length, std::optional<bool> bold,
                                  std::optional<Rgb> color)
{
    const int begin = qMax(0, start);
    // The sum is taken in 64 bits so that a large length cannot overflow. In a text of 10, start 8
    // with length 5 ends at 10; start -3 with length 5 covers characters 0 and 1.
    const int end = int(qMin<qint64>(m_text.size(), qint64(start) + qMax(0, length)));
    for (int i = begin; i < end; ++i) {
        if (bold)
            m_styles[i].bold = *bold;
        if (color)
            m_styles[i].color = *color;
    }
    emit changed();
}

bool ObservationText::boldAt(int position) const
{
    if (position < 0 || position >= m_styles.size())
        return m_baseBold;
    return m_styles.at(position).bold.value_or(m_baseBold);
}

Rgb ObservationText::colorAt(int position) const
{
    if (position < 0 || position >= m_styles.size())
        return kBlack;
    return m_styles.at(position).color;
}

QVector<ObservationText::Run> ObservationText::runs() const
{
    QVector<Run> result;
    for (int i = 0; i < m_text.size(); ++i) {
        const bool bold = boldAt(i);
        const Rgb color = colorAt(i);
        // A new run begins with length 0 and no text, because the lines below add its first
        // character as well.
        if (result.isEmpty() || result.last().bold != bold || result.last().color != color)
            result.append(Run{i, 0, bold, color, QString()});
        Run& run = result.last();
        ++run.length;
        run.text += m_text.at(i);
    }
    return result;
}

void ObservationText::writeGutter(const QString& text)
{
    m_gutter = text;
    emit changed();
}

void ObservationText::appendGutter(const QString& piece)
{
    writeGutter(m_gutter + piece);
}

void ObservationText::setGutterVisible(bool visible)
{
    m_gutterVisible = visible;
    emit changed();
}

} // namespace kx
