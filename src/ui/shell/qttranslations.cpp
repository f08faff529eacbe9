#include "ui/shell/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

namespace kx {

QStringList LoadQtTranslations(QCoreApplication& app)
{
    // Qt's own folder, or for a program deployed with its libraries (as on
    // Windows) translations/ beside it.
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QStringList loaded;
    // The dialogs, buttons and menus are in Qt's base catalogue, the serial
    // port's errors in its own.
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtserialport")}) {
        auto* translator = new QTranslator(&app);
        const bool found = std::any_of(folders.cbegin(), folders.cend(), [&](const QString& folder) {
            return translator->load(chinese, catalogue, QStringLiteral("_"), folder);
        });
        if (found && QCoreApplication::installTranslator(translator))
            loaded << catalogue;
        else
            delete translator;
    }
    return loaded;
}

} // namespace kx
