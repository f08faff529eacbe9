/*
 * Fills the about page with fixed texts, the program's version, the settings folder and a picture
 * that is painted at run time instead of loaded from a file. The picture label is placed first
 * because its size decides how large the drawing becomes; the texts are then put at their own
 * positions above and below it.
 */
#include "ui/shell/aboutpage.h"

#include "ui/shell/controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

namespace kx {

namespace {

// A drawing of the module: a grey case with ten channel terminals.
QPixmap ModulePicture(const QSize& size)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined content; the transparent fill lets the page show around the case.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(size.width() * 0.18, 6, size.width() * 0.64, size.height() - 12);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(205, 210, 215));
    p.drawRoundedRect(body, 6, 6);
    // Eleven pitches for ten terminals leave equal margins. In a case 110 wide the pitch is 10:
    // the first terminal starts at 7, the last runs from 97 to 103, again 7 from the edge.
    const double pitch = body.width() / 11.0;
    for (int i = 0; i < 10; ++i) {
        const QRectF terminal(body.left() + pitch * (i + 0.7), body.top() + 8, pitch * 0.6, body.height() * 0.3);
        p.setBrush(QColor(40, 120, 60));
        p.drawRect(terminal);
    }
    p.setPen(QColor(30, 30, 30));
    QFont font = p.font();
    font.setBold(true);
    font.setPointSizeF(12);
    p.setFont(font);
    // The name is centred in the lower 60 % of the case, which keeps it beneath the terminals.
    p.drawText(body.adjusted(0, body.height() * 0.4, 0, 0), Qt::AlignCenter, QStringLiteral("KX7300E"));
    return pixmap;
}

QLabel* InfoLabel(QWidget* page, const QString& name, const QString& text, double top, double height)
{
    QLabel* label = MakeLabel(page, name, text, 1200, top, 13200, height);
    QFont font = label->font();
    font.setPointSizeF(14.25);
    label->setFont(font);
    label->setWordWrap(true);
    // Aligned to the top, so a wrapped text grows downwards from its stated position.
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

void BuildAboutPage(QWidget* page, const QString& settingsFolder)
{
    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("Picture3"));
    // Must precede the painting, which takes the label's size: 6375 by 1215 twips are 425 by 81
    // pixels at 96 dpi.
    PlaceTwips(picture, 3120, 3840, 6375, 1215);
    picture->setPixmap(ModulePicture(picture->size()));

    InfoLabel(page, QStringLiteral("lblAbout(0)"), QStringLiteral("KX7300E多通道温度采集模块工具软件"), 960, 420);
    InfoLabel(page, QStringLiteral("lblAbout(1)"),
              QStringLiteral("本软件通过标准MODBUS-RTU协议与多通道温度采集模块通讯：读取最多10个通道、"
                             "每通道最多160个一线温度传感器的温度，搜索传感器，读取、保存、导入并写入传感器序列号，"
                             "读取模块的设备地址。采用标准MODBUS-RTU协议的其他仪表也可使用本软件进行读数。"),
              1560, 1500);
    InfoLabel(page, QStringLiteral("lblAbout(2)"),
              QStringLiteral("通讯方式：串口，8个数据位，无校验，1个停止位，4800～19200波特"), 5400, 420);
    InfoLabel(page, QStringLiteral("lblAbout(3)"),
              QStringLiteral("版本：V15.06.26（%1）").arg(QCoreApplication::applicationVersion()), 6000, 420);
    InfoLabel(page, QStringLiteral("lblAbout(4)"),
              QStringLiteral("本软件供现场调试、维护温度采集系统使用。"), 6600, 420);

    // Where comm.set, ModSet.set, txt/, records/ and dev/COMn are: beside the
    // program, in the user's data folder, or the folder given by --settings.
    QLabel* folder = MakeLabel(page, QStringLiteral("lblSettingsFolder"),
                               QStringLiteral("设置和文件保存位置：%1").arg(QDir::toNativeSeparators(settingsFolder)),
                               1200, 7320, 13200, 600);
    folder->setWordWrap(true);
    folder->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Lets the user select the path and copy it.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

} // namespace kx
