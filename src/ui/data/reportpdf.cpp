#include "ui/data/reportpdf.h"

#include "core/records/pdftext.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <numeric>

namespace kx {

namespace {

constexpr int kResolution = 300; // dots per inch of the page's coordinates
constexpr double kMarginMm = 15;
constexpr double kCellPad = 12;  // dots, about 1 mm
constexpr double kGapAfter = 24; // dots between blocks
// Text wraps between words only: a number never breaks.
constexpr int kWrap = Qt::TextWordWrap;
// The smallest size a table without a header shrinks its cells to, so that
// the widest fits its column.
constexpr double kSmallestPoints = 5.5;

QFont Font(double points, bool bold = false)
{
    return ReportFont(points, bold);
}

// Writes the blocks top down, page after page.
class PageWriter {
public:
    explicit PageWriter(QPdfWriter& writer) : m_writer(writer), m_painter(&writer)
    {
        m_width = writer.width();
        m_bottom = writer.height();
    }

    void title(const QString& text)
    {
        paragraph(text, Font(16, true), Qt::AlignHCenter);
        m_y += kGapAfter;
    }
    // A heading stands with at least a few lines of what follows it, or
    // with the whole chart.
    void heading(const QString& text, bool beforeChart)
    {
        const QFont font = Font(12, true);
        const double next = beforeChart ? chartHeight() : 4 * QFontMetricsF(Font(9), &m_writer).height();
        room(kGapAfter + height(text, font, m_width) + next);
        m_y += kGapAfter;
        paragraph(text, font, Qt::AlignLeft);
    }
    void text(const QString& text) { paragraph(text, Font(9), Qt::AlignLeft); }
    // A table that goes on to another page names what it is of again there,
    // above its header.
    void table(const QString& of, const QStringList& header, const QList<QStringList>& rows);
    void chart(const QString& caption, const ChartPainter& draw)
    {
        room(chartHeight() + kGapAfter + height(caption, Font(9), m_width));
        draw(m_painter, QRectF(0, m_y, m_width, chartHeight()));
        m_y += chartHeight() + kGapAfter / 2;
        paragraph(caption, Font(9), Qt::AlignHCenter);
    }
    void finish() { m_painter.end(); }

private:
    double chartHeight() const { return m_width * 0.62; }
    double height(const QString& text, const QFont& font, double width) const
    {
        return QFontMetricsF(font, &m_writer).boundingRect(QRectF(0, 0, width, 1e6), kWrap, text).height();
    }
    // A new page when what comes does not fit on this one (unless it is the
    // top of a page already).
    void room(double needed)
    {
        if (m_y > 0 && m_y + needed > m_bottom) {
            m_writer.newPage();
            m_y = 0;
        }
    }
    void paragraph(const QString& text, const QFont& font, Qt::Alignment align)
    {
        const double h = height(text, font, m_width);
        room(h);
        m_painter.setFont(font);
        m_painter.drawText(QRectF(0, m_y, m_width, h), int(align) | kWrap, text);
        m_y += h + kGapAfter / 3;
    }
    QVector<double> columnWidths(const QStringList& header, const QList<QStringList>& rows, int columns,
                                 const QFont& font, const QFont& headerFont) const;
    // The font of a table without a header: its widest cell fits the even
    // share of the width.
    QFont evenCellFont(const QList<QStringList>& rows, int columns) const;
    double rowHeight(const QStringList& cells, const QVector<double>& widths, const QFont& font) const;
    void row(const QStringList& cells, const QVector<double>& widths, double h, const QFont& font, bool header);

    QPdfWriter& m_writer;
    QPainter m_painter;
    double m_width = 0;
    double m_bottom = 0;
    double m_y = 0;
    bool m_singleLine = false; // the cells of the table being written never wrap
};

QVector<double> PageWriter::columnWidths(const QStringList& header, const QList<QStringList>& rows, int columns,
                                         const QFont& font, const QFont& headerFont) const
{
    // Without a header the cells share the width evenly; with one each
    // column is as wide as its widest text. When that is more than the page
    // holds, the widest column gives way (its text wraps between words), and
    // all shrink only when that is not enough.
    if (header.isEmpty())
        return QVector<double>(columns, m_width / columns);
    QVector<double> widths(columns, 0.0);
    const auto widen = [&](const QStringList& cells, const QFont& cellFont) {
        const QFontMetricsF metrics(cellFont, &m_writer);
        for (int c = 0; c < cells.size() && c < columns; ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(cells.at(c)) + 2 * kCellPad + 1);
    };
    widen(header, headerFont);
    for (const QStringList& cells : rows)
        widen(cells, font);
    double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total > m_width) {
        double& widest = *std::max_element(widths.begin(), widths.end());
        const double others = total - widest;
        widest = std::max(widest / 3, m_width - others);
        total = others + widest;
    }
    const double scale = total > m_width ? m_width / total : 1.0;
    for (double& w : widths)
        w *= scale;
    return widths;
}

QFont PageWriter::evenCellFont(const QList<QStringList>& rows, int columns) const
{
    QFont font = Font(8);
    const double room = m_width / columns - 2 * kCellPad - 1;
    double widest = 0;
    const QFontMetricsF metrics(font, &m_writer);
    for (const QStringList& cells : rows)
        for (const QString& cell : cells)
            widest = std::max(widest, metrics.horizontalAdvance(cell));
    if (widest > room)
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() * 0.95 * room / widest));
    return font;
}

double PageWriter::rowHeight(const QStringList& cells, const QVector<double>& widths, const QFont& font) const
{
    double h = QFontMetricsF(font, &m_writer).height();
    for (int c = 0; c < cells.size() && c < widths.size() && !m_singleLine; ++c)
        h = std::max(h, height(cells.at(c), font, widths.at(c) - 2 * kCellPad));
    return h + kCellPad;
}

void PageWriter::row(const QStringList& cells, const QVector<double>& widths, double h, const QFont& font,
                     bool header)
{
    m_painter.setFont(font);
    m_painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 2));
    double x = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF cell(x, m_y, widths.at(c), h);
        m_painter.fillRect(cell, header ? QColor(0xE8, 0xE8, 0xE8) : QColor(Qt::white));
        m_painter.drawRect(cell);
        x += widths.at(c);
    }
    m_painter.setPen(Qt::black);
    x = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF text(x + kCellPad, m_y + kCellPad / 2, widths.at(c) - 2 * kCellPad, h - kCellPad);
        if (c < cells.size())
            m_painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | (m_singleLine ? Qt::TextSingleLine : kWrap),
                               cells.at(c));
        x += widths.at(c);
    }
    m_y += h;
}

void PageWriter::table(const QString& of, const QStringList& header, const QList<QStringList>& rows)
{
    int columns = int(header.size());
    for (const QStringList& cells : rows)
        columns = std::max(columns, int(cells.size()));
    if (columns == 0)
        return;
    const QFont font = header.isEmpty() ? evenCellFont(rows, columns) : Font(8);
    // The cells of a table without a header hold one value each, sized to fit.
    m_singleLine = header.isEmpty();
    const QFont bold = Font(8, true);
    const QVector<double> widths = columnWidths(header, rows, columns, font, bold);
    const double headerHeight = header.isEmpty() ? 0 : rowHeight(header, widths, bold);
    const QString goesOn = of.isEmpty() ? QString() : of + QStringLiteral("（续）");
    const double goesOnHeight = goesOn.isEmpty() ? 0 : height(goesOn, Font(9, true), m_width) + kGapAfter / 3;
    bool headed = false;
    for (const QStringList& cells : rows) {
        const double h = rowHeight(cells, widths, font);
        if (!headed || m_y + h > m_bottom) {
            const bool continued = headed;
            room(headerHeight + h);
            if (continued && m_y == 0 && !goesOn.isEmpty()) {
                room(goesOnHeight + headerHeight + h);
                paragraph(goesOn, Font(9, true), Qt::AlignLeft);
            }
            if (!header.isEmpty())
                row(header, widths, headerHeight, bold, true);
            headed = true;
        }
        row(cells, widths, h, font, false);
    }
    m_singleLine = false;
    m_y += kGapAfter;
}

} // namespace

QFont ReportFont(double points, bool bold)
{
    QStringList families;
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
        if (QFontDatabase::hasFamily(family))
            families << family;
    }
    families << QApplication::font().family();
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QByteArray ReportPdf(const QList<ReportBlock>& blocks, const QString& creator, const ChartPainter& drawChart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    writer.setResolution(kResolution);
    writer.setCreator(creator);
    const auto title = std::find_if(blocks.begin(), blocks.end(),
                                    [](const ReportBlock& b) { return b.kind == ReportBlock::Kind::Title; });
    if (title != blocks.end())
        writer.setTitle(title->text);

    PageWriter page(writer);
    for (int i = 0; i < blocks.size(); ++i) {
        const ReportBlock& block = blocks.at(i);
        switch (block.kind) {
        case ReportBlock::Kind::Title: page.title(block.text); break;
        case ReportBlock::Kind::Heading:
            page.heading(block.text, i + 1 < blocks.size() && blocks.at(i + 1).kind == ReportBlock::Kind::Chart);
            break;
        case ReportBlock::Kind::Text: page.text(block.text); break;
        case ReportBlock::Kind::Table: page.table(block.text, block.header, block.rows); break;
        case ReportBlock::Kind::Chart: page.chart(block.text, drawChart); break;
        }
    }
    page.finish();
    return WithUnifiedIdeographs(bytes);
}

} // namespace kx
