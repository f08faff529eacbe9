#pragma once
#include <QStringList>

class QCoreApplication;

namespace kx {

// Qt's own texts (the file dialogs, the standard buttons, the context menus
// of the text boxes) in Chinese, like the tool's: Qt's Simplified Chinese
// catalogues (Debian's qt6-translations-l10n) from Qt's translations folder,
// whatever the system's language. Returns the catalogues it loaded ("qt",
// "qtbase", ...), none when they are not installed: Qt then speaks English.
QStringList LoadQtTranslations(QCoreApplication& app);

} // namespace kx
