#pragma once
#include "core/records/commissioningreport.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace kx {

// The font the report and its chart write in: Latin letters and digits in
// DejaVu Sans, the Chinese in a CJK face (Noto Sans CJK SC first), where
// they are installed. Latin text shaped by the CJK face gets glyphs of its
// own that Qt's PDF writer cannot map back to characters, so it would be
// lost to a search.
QFont ReportFont(double points, bool bold = false);

// The report on A4 pages (15 mm margins) as a PDF made by Qt's own PDF
// writer: real, searchable text (see WithUnifiedIdeographs), the fonts
// embedded; a table that does not fit on a page goes on on the next with
// its header again. `drawChart` paints the trend chart into the rectangle it
// is given.
using ChartPainter = std::function<void(QPainter& painter, const QRectF& target)>;
QByteArray ReportPdf(const QList<ReportBlock>& blocks, const QString& creator, const ChartPainter& drawChart);

} // namespace kx
