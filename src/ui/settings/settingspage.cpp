/*
 * Builds the port frame and the module frame at fixed positions and returns pointers to the
 * widgets that other code works with. One SettingsUi passes through both frame builders, and each
 * fills in its own members. No signal is connected here; that is left to the code that receives
 * the struct.
 */
#include "ui/settings/settingspage.h"

#include "ui/shell/controls.h"
#include "ui/shell/listcombo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

namespace {

// Positions are in twips relative to the frame, not the page. At 96 dpi a pixel is 1440 / 96 = 15
// twips, so Combo1 at 1080 starts at pixel 72.
void BuildPortFrame(QWidget* page, SettingsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame5"), QStringLiteral("串口设置"),
                                 120, 600, 15375, 1215);
    MakeLabel(frame, QStringLiteral("Label3"), QStringLiteral("串口号"), 240, 480, 615, 255);
    QStringList ports;
    // PortController turns row r into COM(r + 1) and finds the stored port by its exact text, so
    // the list must start at COM1 and skip no number.
    for (int n = 1; n <= 25; ++n)
        ports.append(QStringLiteral("COM%1").arg(n));
    ui.Combo1 = new ListCombo(frame, QStringLiteral("Combo1"), ports, QStringLiteral("COM4"));
    PlaceTwips(ui.Combo1, 1080, 480, 1095, 300);
    // In the free line beneath the row, starting under Combo1: the port's
    // state (or why it could not be opened), the device and its adapter.
    ui.lblDevice = MakeLabel(frame, QStringLiteral("lblDevice"), QString(), 1080, 870, 14055, 300);
    MakeLabel(frame, QStringLiteral("Label5(2)"), QStringLiteral("波特率"), 6120, 480, 615, 255);
    // Entries must be plain digits, as PortController converts them with toInt. Their order
    // matters too: the first one is its fallback when no row is selected.
    ui.Combo2 = new ListCombo(frame, QStringLiteral("Combo2"),
                              {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                               QStringLiteral("19200")},
                              QStringLiteral("9600"));
    PlaceTwips(ui.Combo2, 7080, 480, 1095, 300);
    ui.cmdOpenComm = MakeButton(frame, QStringLiteral("cmdOpenComm"), QStringLiteral("打开端口"), 9120, 480, 1095, 375);
    ui.cmdCloseComm = MakeButton(frame, QStringLiteral("cmdCloseComm"), QStringLiteral("关闭端口"), 10680, 480, 1095, 375);
    ui.cmdCom = MakeButton(frame, QStringLiteral("cmdCom"), QStringLiteral("保存设置"), 12240, 480, 1335, 375);
}

void BuildModuleFrame(QWidget* page, SettingsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame17"), QStringLiteral("模块设置"),
                                 120, 5040, 15375, 3735);
    MakeLabel(frame, QStringLiteral("Label13"), QStringLiteral("默认操作设备地址"), 240, 600, 1575, 255);
    ui.txtDoADDress = MakeTextBox(frame, QStringLiteral("txtDoADDress"), QStringLiteral("1"), 1920, 600, 555, 270,
                                  Align::Left);
    MakeLabel(frame, QStringLiteral("Label5(1)"), QStringLiteral("模块总数"), 240, 1200, 795, 255);
    ui.txtModuleNum = MakeTextBox(frame, QStringLiteral("txtModuleNum"), QStringLiteral("1"), 1920, 1200, 555, 270,
                                  Align::Left);
    MakeLabel(frame, QStringLiteral("Label5(3)"),
              QStringLiteral("检测系统中存储的模块总数，本设置表示检测循环中，被检测到的模块总数"),
              2640, 1200, 8235, 255);
    MakeLabel(frame, QStringLiteral("Label12(0)"), QStringLiteral("通道数"), 240, 1800, 615, 255);
    ui.txtChnnelNum = MakeTextBox(frame, QStringLiteral("txtChnnelNum"), QStringLiteral("1"), 1920, 1800, 555, 270,
                                  Align::Left);
    MakeLabel(frame, QStringLiteral("Label12(2)"),
              QStringLiteral("每个模块包含通道数，KX7300E共10通道，使用几通道，此处可输入几"),
              2640, 1800, 7335, 255);
    MakeLabel(frame, QStringLiteral("Label5(4)"), QStringLiteral("每个通道支持传感器数"), 240, 2400, 1935, 255);
    // Starts at 2520 rather than 1920 like the boxes above, because its label reaches 240 + 1935 =
    // 2175.
    ui.txtMaxofSensor = MakeTextBox(frame, QStringLiteral("txtMaxofSensor"), QStringLiteral("40"), 2520, 2400, 675, 270,
                                    Align::Left);
    ui.cmdSaveSet = MakeButton(frame, QStringLiteral("cmdSaveSet"), QStringLiteral("保存设置"), 12240, 2280, 1455, 675);
    // On the row of the module count, right of its description (which ends
    // at 10875), above cmdSaveSet and as wide: the free space of the frame.
    ui.cmdScanBus = MakeButton(frame, QStringLiteral("cmdScanBus"), QStringLiteral("扫描总线"), 12240, 1140, 1455, 375);
}

} // namespace

// Both builders must have run before the struct is used: PortController connects its widgets
// without testing for null. The struct owns nothing; the frames are children of the page and go
// with it, so copies of the pointers are valid no longer than the page.
SettingsUi BuildSettingsPage(QWidget* page)
{
    SettingsUi ui;
    BuildPortFrame(page, ui);
    BuildModuleFrame(page, ui);
    return ui;
}

} // namespace kx
