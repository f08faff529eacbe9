/*
 * Builds the frame of the device-address controls at fixed positions and hands back the two
 * controls that other code works with. The labels are only placed: their text is fixed here, so no
 * pointer to them is kept.
 */
#include "ui/config/addressframe.h"

#include "ui/shell/controls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

AddressUi BuildAddressFrame(QWidget* page)
{
    AddressUi ui;
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame12"),
                                 QStringLiteral("设备ID修改操作(子功能号0x0B )"), 120, 2040, 7815, 2775);
    // The four numbers are left, top, width and height. This label ends at 240 + 1095 = 1335,
    // which leaves 105 before the box at 1440.
    MakeLabel(frame, QStringLiteral("Label2(8)"), QStringLiteral("当前地址："), 240, 480, 1095, 255);
    ui.txtCurrentAdd = MakeTextBox(frame, QStringLiteral("txtCurrentAdd"), QStringLiteral("0"),
                                   1440, 465, 855, 270, Align::Left);
    ui.cmdReadAdd = MakeButton(frame, QStringLiteral("cmdReadAdd"), QStringLiteral("读取地址"),
                               5280, 600, 1335, 495);
    MakeLabel(frame, QStringLiteral("Label10"), QStringLiteral("设备地址的值范围为1-249,250为通配地址"),
              240, 840, 3435, 255);
    MakeLabel(frame, QStringLiteral("Label2(13)"), QStringLiteral("地址不允许为00,若为00，下位机不响应"),
              240, 1320, 3255, 255, true);
    MakeLabel(frame, QStringLiteral("Label2(11)"), QStringLiteral("以下仅限于无拔码开关的设备进行地址修改操作"),
              240, 1680, 5775, 255, true);
    return ui;
}

} // namespace kx
