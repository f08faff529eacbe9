#include "ui/shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kx {

QStringList LoadQtTranslations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QStringList loaded;
    // The dialogs, buttons and menus are in Qt's base catalogue, the serial
    // port's errors in its own.
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtserialport")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, catalogue, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            loaded << catalogue;
        else
            delete translator;
    }
    return loaded;
}

} // namespace kx
