/*
 * Tracks the chosen row in m_row, apart from the combo box's own current index, so that typing can
 * clear it.
 */
#include "ui/shell/listcombo.h"

#include <QLineEdit>

namespace kx {

ListCombo::ListCombo(QWidget* parent, const QString& name, const QStringList& rows, const QString& text)
    : QComboBox(parent)
{
    setObjectName(name);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(rows);
    setCurrentIndex(-1);
    setEditText(text);
    // textEdited comes only from the operator's typing, so setEditText and setCurrentIndex leave
    // m_row alone.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_row = -1; });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        m_row = row;
        emit rowChosen(row);
    });
}

void ListCombo::selectRow(int row)
{
    m_row = row;
    if (row >= 0 && row < count())
        setCurrentIndex(row);
}

void ListCombo::showPopup()
{
    emit popupAboutToShow();
    QComboBox::showPopup();
}

} // namespace kx
