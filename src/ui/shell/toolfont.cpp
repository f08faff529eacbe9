/*
 * Sets the application font from a list of CJK families in order of preference.
 */
#include "ui/shell/toolfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace kx {

void UseToolFont()
{
    QFont font = QApplication::font();
    for (const QString& family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                                  QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Microsoft YaHei"),
                                  QStringLiteral("SimSun")}) {
        // The first installed family wins; with none, the application's family stays and only the
        // size changes.
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setPointSizeF(9);
    QApplication::setFont(font);
}

} // namespace kx
