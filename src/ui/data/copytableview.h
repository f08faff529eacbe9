#pragma once
#include <QModelIndexList>
#include <QString>
#include <QTableView>

class QAbstractItemModel;

namespace kx {

// The selected cells as tab-separated lines for a spreadsheet: a line of the
// column headers first, then one line per selected row, led by the row's
// header when `rowHeaders`. The selection is spanned by its rows and
// columns; a cell inside that span that is not selected stays empty. Tabs
// and line breaks inside a text become blanks. Lines end with "\n".
QString SelectionText(const QAbstractItemModel& model, const QModelIndexList& selected, bool rowHeaders);

// A table whose Ctrl+C (the platform's copy keys) puts the selection on the
// clipboard as SelectionText, with the row headers when they are shown.
class CopyTableView : public QTableView {
    Q_OBJECT
public:
    explicit CopyTableView(QWidget* parent = nullptr);
    void copySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kx
