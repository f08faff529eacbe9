#pragma once
#include <QComboBox>

namespace kx {

// An editable list box whose typed text leaves no row selected: selectedRow()
// is the row chosen from the list, or -1 once the operator typed into it.
class ListCombo : public QComboBox {
    Q_OBJECT
public:
    ListCombo(QWidget* parent, const QString& name, const QStringList& rows, const QString& text);

    int selectedRow() const { return m_row; }
    // Selects a row as a choice from the list would (no signal).
    void selectRow(int row);

    void showPopup() override;

signals:
    // The operator chose a row from the list.
    void rowChosen(int row);
    // The list is about to drop down.
    void popupAboutToShow();

private:
    int m_row = -1;
};

} // namespace kx
