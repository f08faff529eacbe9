/*
 * Builds the controls of the sensor page in five frames at fixed places and collects pointers to
 * those that other code needs. BuildSerialsPage runs one builder per frame, and each fills its own
 * part of the same SerialsUi. Nothing is connected here: the controllers attach their slots to the
 * returned buttons and read the boxes at each click. Labels and frames are not kept in SerialsUi,
 * as they do not change after they are built.
 */
#include "ui/serials/serialspage.h"

#include "ui/shell/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace kx {

namespace {

// Makes a plain-text box at a place given in twips, 1440 to the inch, so a width of 375 is about a
// quarter of an inch. Positions count from the parent's corner, not the page's.
QTextEdit* MakeRichTextBox(QWidget* parent, const QString& name, double left, double top,
                           double width, double height)
{
    auto* box = new QTextEdit(parent);
    box->setObjectName(name);
    box->setAcceptRichText(false);
    // Without wrapping a written line stays on one row, however long it is. Wrapped rows would put
    // the text of two boxes standing side by side out of step.
    box->setLineWrapMode(QTextEdit::NoWrap);
    PlaceTwips(box, left, top, width, height);
    return box;
}

void BuildObservationFrame(QWidget* page, SerialsUi& ui)
{
    // This frame is the left column and ends at 120 + 6375 = 6495. The other four frames start at
    // 6720, so widening this one by more than 225 would run into them.
    QGroupBox* frame = MakeFrame(page, QStringLiteral("frmView"), QStringLiteral("状态观察窗"),
                                 120, 480, 6375, 8415);
    ui.txtSn = MakeRichTextBox(frame, QStringLiteral("txtSn"), 600, 240, 5175, 7335);
    // The window shows what the tool wrote; typing would be lost at the next write.
    ui.txtSn->setReadOnly(true);
    // Shares top and height with txtSn so that their rows can stand level. It spans 240 to 615 and
    // txtSn begins at 600, so they overlap by 15 twips. Being created later, this one lies on top.
    ui.txtShowID = MakeRichTextBox(frame, QStringLiteral("txtShowID"), 240, 240, 375, 7335);
    // A scroll bar would take up much of a strip this narrow, and showing one here but not in
    // txtSn would change the visible height.
    ui.txtShowID->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.txtShowID->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.txtShowID->setReadOnly(true);
    // The explicit hide is needed: a child that was merely not shown yet would appear together
    // with the page.
    ui.txtShowID->hide();
    ui.cmdClearSn = MakeButton(frame, QStringLiteral("cmdClearSn"), QStringLiteral("清空观察窗"),
                               4200, 7680, 1395, 495);
}

// The boxes hold the address, the first channel and the number of channels, in the order
// autoSearch reads them. Left at their start values they search one channel, channel 1 of module
// 1.
void BuildSearchFrame(QWidget* page, SerialsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame4"), QStringLiteral("传感器序列号自动搜索"),
                                 6720, 480, 8775, 975);
    MakeLabel(frame, QStringLiteral("Label2(16)"), QStringLiteral("地址"), 240, 510, 615, 255);
    ui.txtSearchAdd = MakeTextBox(frame, QStringLiteral("txtSearchAdd"), QStringLiteral("1"), 960, 480, 375, 270);
    MakeLabel(frame, QStringLiteral("Label2(5)"), QStringLiteral("通道号"), 2400, 510, 735, 255);
    ui.txtSearchChannel = MakeTextBox(frame, QStringLiteral("txtSearchChannel"), QStringLiteral("1"), 3240, 480, 375, 270);
    MakeLabel(frame, QStringLiteral("Label2(17)"), QStringLiteral("通道数"), 4800, 510, 735, 255);
    ui.txtSearchNum = MakeTextBox(frame, QStringLiteral("txtSearchNum"), QStringLiteral("1"), 5640, 480, 375, 270);
    ui.cmdAutoSearch = MakeButton(frame, QStringLiteral("cmdAutoSearch"), QStringLiteral("自动搜索"),
                                  7200, 360, 1095, 435);
    SetDescription(ui.cmdAutoSearch, QStringLiteral("对选定1个或多个通道进行序列号自动搜索并写入到模块序列号存储器"));
}

// The position box starts at 1 and is rewritten by manualReadIn after each request, so its text is
// the place of the next sensor rather than a lasting setting.
void BuildManualReadFrame(QWidget* page, SerialsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame9"), QStringLiteral("写传感器序列号"),
                                 6720, 1800, 8775, 1095);
    MakeLabel(frame, QStringLiteral("Label2(3)"), QStringLiteral("地址"), 240, 270, 615, 255);
    ui.txtObjStationID = MakeTextBox(frame, QStringLiteral("txtObjStationID"), QStringLiteral("1"), 960, 240, 375, 270);
    MakeLabel(frame, QStringLiteral("Label2(2)"), QStringLiteral("通道号"), 1680, 390, 735, 255);
    ui.txtObjChnid = MakeTextBox(frame, QStringLiteral("txtObjChnid"), QStringLiteral("1"), 2520, 360, 375, 270);
    MakeLabel(frame, QStringLiteral("Label2(4)"), QStringLiteral("位置编号"), 3360, 390, 855, 255);
    ui.txtSensorReadID = MakeTextBox(frame, QStringLiteral("txtSensorReadID"), QStringLiteral("1"),
                                     4320, 360, 420, 270, Align::Left);
    // One text serves as the button's description and as the label below the boxes, so a change of
    // wording reaches both.
    const QString note = QStringLiteral("操作前请确保传感器已接入到需要操作的设备指定通道");
    ui.cmdAutoInput = MakeButton(frame, QStringLiteral("cmdAutoInput"), QStringLiteral("手动读入"),
                                 7320, 360, 1095, 435);
    SetDescription(ui.cmdAutoInput, note);
    MakeLabel(frame, QStringLiteral("Label2(10)"), note, 240, 720, 4515, 255);
}

void BuildReadBackFrame(QWidget* page, SerialsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame13"), QStringLiteral("读传感器序列号"),
                                 6720, 3360, 8775, 1215);
    MakeLabel(frame, QStringLiteral("lblSta"), QStringLiteral("地址"), 240, 510, 615, 255);
    ui.txtSta = MakeTextBox(frame, QStringLiteral("txtSta"), QStringLiteral("01"), 960, 480, 375, 270);
    MakeLabel(frame, QStringLiteral("lblChnId"), QStringLiteral("通道号"), 1680, 510, 735, 255);
    ui.txtChnId = MakeTextBox(frame, QStringLiteral("txtChnId"), QStringLiteral("01"), 2520, 480, 375, 270);
    MakeLabel(frame, QStringLiteral("lblSensorCount"), QStringLiteral("读取总数"), 3360, 510, 855, 255);
    // This count is used twice: ReadSensorID asks the module for that many serial numbers, and
    // saveSerials plans the file from the same box. Changing it between reading and saving
    // therefore changes what is saved.
    ui.TXTsensorID = MakeTextBox(frame, QStringLiteral("TXTsensorID"), QStringLiteral("20"), 4320, 480, 495, 270);
    ui.cmdReadSensorID = MakeButton(frame, QStringLiteral("cmdReadSensorID"), QStringLiteral("读序列号"),
                                    5640, 360, 1335, 495);
    ui.cmdSaveSn = MakeButton(frame, QStringLiteral("cmdSaveSn"), QStringLiteral("保存序列号"),
                              7200, 360, 1335, 495);
}

void BuildImportFrame(QWidget* page, SerialsUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame16"), QStringLiteral("批量导入序列号到设备"),
                                 6720, 4920, 8835, 3915);
    // The check window is a child of the import frame, so its place counts from there: on the page
    // it stands at 6720 + 240 = 6960 across and 4920 + 360 = 5280 down.
    QGroupBox* check = MakeFrame(frame, QStringLiteral("Frame2"), QStringLiteral("序列号校对窗口"),
                                 240, 360, 3855, 1455);
    MakeLabel(check, QStringLiteral("Label2(15)"), QStringLiteral("64位一线传感器序列号"), 240, 240, 1935, 255);
    MakeLabel(check, QStringLiteral("Label11"), QStringLiteral("(十六进制)"), 2280, 240, 1095, 255);
    // The column steps are 825, 810 and 825, so the places come from a table and not from one
    // fixed step.
    const double lefts[4] = {300, 1125, 1935, 2760};
    // Eight boxes share the 64 bits of a serial number, in two rows of four. Box 5, for example,
    // takes lefts[5 % 4] = 1125 and, as 5 is not below 4, the lower row at 1080. The index is also
    // the place in txtSenseSn, so the order of the boxes must not change.
    for (int i = 0; i < 8; ++i) {
        ui.txtSenseSn[i] = MakeTextBox(check, ArrayName(QStringLiteral("txtSenseSn"), i),
                                       i == 0 ? QStringLiteral("40") : QStringLiteral("0"),
                                       lefts[i % 4], i < 4 ? 600 : 1080, 600, 270);
    }
    MakeLabel(frame, QStringLiteral("Label2(1)"), QStringLiteral("地址"), 5040, 600, 375, 255);
    ui.txtInputAddid = MakeTextBox(frame, QStringLiteral("txtInputAddid"), QStringLiteral("1"), 6000, 600, 975, 270);
    MakeLabel(frame, QStringLiteral("Label2(18)"), QStringLiteral("通道号"), 5040, 1080, 1035, 255);
    ui.txtObjChannelID = MakeTextBox(frame, QStringLiteral("txtObjChannelID"), QStringLiteral("01"), 6000, 1080, 915, 270);
    MakeLabel(frame, QStringLiteral("Label2(14)"), QStringLiteral("传感器序号"), 5040, 1560, 1035, 255);
    ui.txtObjSensorid = MakeTextBox(frame, QStringLiteral("txtObjSensorid"), QStringLiteral("01"), 6000, 1560, 915, 270);
    MakeLabel(frame, QStringLiteral("Label14"), QStringLiteral("定时时长"), 360, 2040, 735, 255);
    ui.txtTimer5 = MakeTextBox(frame, QStringLiteral("txtTimer5"), QStringLiteral("600"), 1320, 2040, 975, 270,
                               Align::Left);
    // The five buttons share one row, and the last ends at 7320 + 1215 = 8535, inside the frame's
    // width of 8835. A wider button has to leave room for those to its right.
    ui.cmdOpenFile = MakeButton(frame, QStringLiteral("cmdOpenFile"), QStringLiteral("从文件导入"), 480, 2640, 1395, 615);
    ui.cmdFirst = MakeButton(frame, QStringLiteral("cmdFirst"), QStringLiteral("第一个"), 2160, 2640, 1575, 615);
    ui.cmdWriteNext = MakeButton(frame, QStringLiteral("cmdWriteNext"), QStringLiteral("下一个"), 3960, 2640, 1575, 615);
    ui.cmdWriteAllSn = MakeButton(frame, QStringLiteral("cmdWriteAllSn"), QStringLiteral("自动导入"), 5760, 2640, 1215, 615);
    SetDescription(ui.cmdWriteAllSn, QStringLiteral("将文件导入的传感器序列号一次性写入到模块存储器"));
    ui.cmdStopWrite = MakeButton(frame, QStringLiteral("cmdStopWrite"), QStringLiteral("停止导入"), 7320, 2640, 1215, 615);
}

} // namespace

// The result is a set of plain pointers to widgets that live under the page, so copying it is
// cheap and copies nothing on screen. The order of the calls also matters for the keyboard, as
// Qt's default Tab order follows creation.
SerialsUi BuildSerialsPage(QWidget* page)
{
    SerialsUi ui;
    BuildObservationFrame(page, ui);
    BuildSearchFrame(page, ui);
    BuildManualReadFrame(page, ui);
    BuildReadBackFrame(page, ui);
    BuildImportFrame(page, ui);
    return ui;
}

} // namespace kx
