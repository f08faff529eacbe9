/*
 * Turns the selected cells of a table into tab-separated text and puts it on the clipboard when
 * the copy keys are pressed. The text building needs only a model and a list of indexes, so it
 * works without a view.
 */
#include "ui/data/copytableview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>

namespace kx {

namespace {
QString Field(const QVariant& value)
{
    QString text = value.toString();
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

QVector<int> SortedUnique(QSet<int> values)
{
    // A QSet has no defined order, so the rows and columns must be sorted to come out as on the
    // screen.
    QVector<int> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

QString SelectionText(const QAbstractItemModel& model, const QModelIndexList& selected, bool rowHeaders)
{
    if (selected.isEmpty())
        return QString();
    QSet<int> rowSet;
    QSet<int> columnSet;
    // With (0,0) and (2,3) selected, the rows are 0 and 2 and the columns 0 and 3. Rows and
    // columns between them are left out, and the crossings (0,3) and (2,0) become empty fields.
    QSet<QPair<int, int>> cells;
    for (const QModelIndex& index : selected) {
        rowSet.insert(index.row());
        columnSet.insert(index.column());
        cells.insert({index.row(), index.column()});
    }
    const QVector<int> rows = SortedUnique(rowSet);
    const QVector<int> columns = SortedUnique(columnSet);

    QStringList lines;
    QStringList fields;
    // The empty first field keeps the column headers above their own columns.
    if (rowHeaders)
        fields << QString();
    for (int column : columns)
        fields << Field(model.headerData(column, Qt::Horizontal, Qt::DisplayRole));
    lines << fields.join(QLatin1Char('\t'));
    for (int row : rows) {
        fields.clear();
        if (rowHeaders)
            fields << Field(model.headerData(row, Qt::Vertical, Qt::DisplayRole));
        for (int column : columns)
            fields << (cells.contains({row, column}) ? Field(model.index(row, column).data()) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

CopyTableView::CopyTableView(QWidget* parent)
    : QTableView(parent)
{
}

void CopyTableView::copySelection() const
{
    if (!model() || !selectionModel())
        return;
    QApplication::clipboard()->setText(
        SelectionText(*model(), selectionModel()->selectedIndexes(), !verticalHeader()->isHidden()));
}

void CopyTableView::keyPressEvent(QKeyEvent* event)
{
    // Handled before the base class, whose own copy takes only the current cell.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace kx
