// Qt's own dialogs and buttons speak Chinese once Qt's translations are
// loaded, as the tool does at start-up.
#include "ui/shell/qttranslations.h"
#include "unixonly.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kx;

namespace {

// The texts the operator sees on Qt's own file dialog: its buttons and labels.
QStringList FileDialogTexts()
{
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        if (!button->text().isEmpty())
            texts << button->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    texts.sort();
    return texts;
}

// A Latin letter outside a shortcut key's "(&S)".
bool HasLatinWord(const QStringList& texts)
{
    static const QRegularExpression shortcut(QStringLiteral("\\(&\\w\\)"));
    for (const QString& text : texts)
        for (const QChar c : QString(text).remove(shortcut))
            if (c.isLetter() && c.unicode() < 0x80)
                return true;
    return false;
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void dialogsAndButtonsInChinese();
};

void TestQtTranslations::dialogsAndButtonsInChinese()
{
    // Under Wine the file dialog's file-information thread crashes the
    // program as it ends, the test passed or not.
    KX_NOT_UNDER_WINE("Wine: Qt's file dialog crashes at exit");
    // Without the catalogues Qt speaks English.
    const QStringList english = FileDialogTexts();
    QVERIFY2(english.contains(QStringLiteral("&Save")) || english.contains(QStringLiteral("Save")),
             qPrintable(english.join('|')));

    const QStringList loaded = LoadQtTranslations(*qApp);
    QVERIFY2(loaded.contains(QStringLiteral("qtbase")),
             "Qt's Chinese translations are missing: scripts/install-deps.sh installs qt6-translations-l10n");

    const QStringList chinese = FileDialogTexts();
    QVERIFY2(!HasLatinWord(chinese), qPrintable(chinese.join('|')));
    QVERIFY2(chinese.contains(QStringLiteral("取消")), qPrintable(chinese.join('|')));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    QStringList captions;
    for (const QAbstractButton* button : buttons.buttons())
        captions << button->text().remove(QLatin1Char('&'));
    QVERIFY2(!HasLatinWord(captions), qPrintable(captions.join('|')));

    // The message of a file name that does not exist, in the open dialog.
    const QString missing = QCoreApplication::translate(
        "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.");
    QVERIFY2(!missing.contains(QStringLiteral("File not found")), qPrintable(missing));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
