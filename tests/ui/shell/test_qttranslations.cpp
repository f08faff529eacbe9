// Qt's own dialogs and buttons speak Chinese once Qt's translations are
// loaded, as the tool does at start-up.
#include "ui/shell/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace kx;

namespace {

// The captions of a standard button box, as Qt's own dialogs show them
// (a file dialog's 保存/取消 are these buttons), and texts of the file
// dialog's own. No dialog is made: Qt's file dialog starts a thread of its
// own that this test has no need of.
QStringList DialogTexts()
{
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Open | QDialogButtonBox::Cancel
                             | QDialogButtonBox::Ok);
    QStringList texts;
    for (const QAbstractButton* button : buttons.buttons())
        texts << button->text();
    texts << QCoreApplication::translate("QFileDialog", "Look in:")
          << QCoreApplication::translate("QFileDialog", "File &name:")
          << QCoreApplication::translate("QFileDialog", "Files of type:");
    texts.sort();
    return texts;
}

// A Latin letter outside a shortcut key's "(&S)".
bool HasLatinWord(const QStringList& texts)
{
    static const QRegularExpression shortcut(QStringLiteral("\\(&\\w\\)"));
    for (const QString& text : texts) {
        const QString plain = QString(text).remove(shortcut);
        for (const QChar c : plain)
            if (c.isLetter() && c.unicode() < 0x80)
                return true;
    }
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
    // Without the catalogues Qt speaks English.
    const QStringList english = DialogTexts();
    QVERIFY2(english.contains(QStringLiteral("&Save")) || english.contains(QStringLiteral("Save")),
             qPrintable(english.join('|')));
    const QStringList loaded = LoadQtTranslations(*qApp);
    QVERIFY2(loaded.contains(QStringLiteral("qtbase")),
             "Qt's Chinese translations are missing: scripts/install-deps.sh installs qt6-translations-l10n");
    const QStringList chinese = DialogTexts();
    QVERIFY2(!HasLatinWord(chinese), qPrintable(chinese.join('|')));
    QVERIFY2(chinese.contains(QStringLiteral("取消")), qPrintable(chinese.join('|')));
    // The message of a file name that does not exist, in the open dialog.
    const QString missing = QCoreApplication::translate(
        "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.");
    QVERIFY2(!missing.contains(QStringLiteral("File not found")), qPrintable(missing));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
