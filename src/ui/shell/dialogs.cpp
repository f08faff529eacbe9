/*
 * Puts the tool's questions to the operator as modal Qt boxes, forms and file dialogs, each built
 * for one call and gone when it returns. The base class supplies only the parts that need no
 * window: tell() passes on to the virtual message(), and askTexts() accepts its input. Both file
 * dialogs take their starting place from StartPath.
 */
#include "ui/shell/dialogs.h"

#include "ui/shell/texts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace kx {

namespace {
// An absolute file name overrides the folder; a relative one is joined to it, so folder "/data"
// and name "a.txt" give "/data/a.txt". Without a name the dialog opens on the folder alone.
QString StartPath(const Dialogs::FileRequest& request)
{
    if (request.fileName.isEmpty())
        return request.folder;
    if (QDir::isAbsolutePath(request.fileName))
        return request.fileName;
    return QDir(request.folder).filePath(request.fileName);
}
} // namespace

void Dialogs::tell(const QString& text)
{
    message(text, AppTitle());
}

bool Dialogs::askTexts(const QString&, const QStringList&, QStringList&)
{
    return true;
}

// On Cancel `values` stays untouched; on OK it is rebuilt with one text per label, in label order.
// If there are fewer values than labels, the remaining boxes start empty, because value(i) yields
// an empty string past the end.
bool WidgetDialogs::askTexts(const QString& title, const QStringList& labels, QStringList& values)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    QList<QLineEdit*> edits;
    for (int i = 0; i < labels.size(); ++i) {
        auto* edit = new QLineEdit(values.value(i), &dialog);
        edit->setObjectName(QStringLiteral("txtAsked%1").arg(i));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 24);
        form->addRow(labels.at(i), edit);
        edits << edit;
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values.clear();
    for (const QLineEdit* edit : edits)
        values << edit->text();
    return true;
}

void WidgetDialogs::message(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    if (buttons == Buttons::OkCancel)
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.exec();
}

bool WidgetDialogs::confirm(const QString& text, const QString& title)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.exec();
    // Comparing the clicked button makes Cancel, Escape and closing the box all count as a
    // refusal.
    return box.clickedButton() == ok;
}

QString WidgetDialogs::saveFileName(const FileRequest& request)
{
    QFileDialog::Options options;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(m_parent, request.title, StartPath(request), request.filter,
                                        nullptr, options);
}

QString WidgetDialogs::openFileName(const FileRequest& request)
{
    return QFileDialog::getOpenFileName(m_parent, request.title, StartPath(request), request.filter);
}

} // namespace kx
