/*
 * Creates the page's frames and controls at fixed positions and returns pointers to them in an
 * AcquisitionUi. BuildAcquisitionPage calls the frame builders in turn, and they store the
 * controls either straight into ui or through target pointers passed in. Labels and frames are not
 * handed back, lblCounter excepted. No signal is connected here, so a button does nothing until
 * the caller connects it.
 */
#include "ui/acquisition/acquisitionpage.h"

#include "ui/acquisition/displaygrid.h"
#include "ui/shell/controls.h"
#include "ui/shell/panelcachestyle.h"
#include "ui/shell/statusview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace kx {

namespace {

void BuildRequestFrame(QWidget* page, AcquisitionUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame10"), QStringLiteral("MODBUS设置"),
                                 120, 360, 11535, 735);
    struct Field {
        const char* label;
        const char* labelName;
        const char* box;
        const char* text;
        // Address of the ui member that receives the box, so that one loop can fill five
        // differently named members.
        QLineEdit** target;
    };
    const Field fields[] = {
        {"设备地址", "lblStationID", "txtStationID", "2", &ui.txtStationID},
        {"超始地址", "lblStartID", "txtStartID", "1", &ui.txtStartID},
        {"功 能 码", "lblFunID", "txtFunID", "3", &ui.txtFunID},
        {"通道号", "lblChannel", "txtChannel", "4", &ui.txtChannel},
        {"数据长度", "lblDataLength", "txtDataLength", "2", &ui.txtDataLength},
    };
    // The all-channel pass puts each channel into txtChannel: its panel is
    // kept and the box is opaque, so it is repainted alone, not with the
    // frame and the page beneath it. Its neighbours look the same.
    auto* panels = new PanelCacheStyle;
    // setStyle takes no ownership, so the frame is made the owner of the one style its five boxes
    // share.
    panels->setParent(frame);
    double left = 240;
    // Each field takes 2280: with left at 240, the box runs from 1140 to 2115. The fifth field
    // starts at 9360 and ends at 11235, inside the frame's 11535; a sixth would not fit.
    for (const Field& f : fields) {
        // The labels hold Chinese text and need fromUtf8; the names and default values are plain
        // ASCII.
        MakeLabel(frame, QString::fromLatin1(f.labelName), QString::fromUtf8(f.label), left, 330, 855, 255);
        *f.target = MakeTextBox(frame, QString::fromLatin1(f.box), QString::fromLatin1(f.text),
                                left + 900, 300, 975, 270);
        (*f.target)->setStyle(panels);
        left += 2280;
    }
}

void BuildStatusFrame(QWidget* page, AcquisitionUi& ui)
{
    QGroupBox* frame = MakeFrame(page, QStringLiteral("Frame6"), QStringLiteral("运行状态指示"),
                                 11760, 360, 3735, 735);
    ui.lights = new StatusLights(frame);
    PlaceTwips(ui.lights, 240, 300, 960, 300);
    ui.lblCounter = MakeLabel(frame, QStringLiteral("lblCounter"), QStringLiteral("0"),
                              1440, 330, 2055, 255);
    ui.lblCounter->setAlignment(Qt::AlignCenter);
    // Counted up at every tick of a cycle: opaque, it is repainted alone.
    ui.lblCounter->setAutoFillBackground(true);
}

// One of the two cycle frames: interval box, once, cycle and stop buttons.
// Element `index` of the interval box array txtTimerSet stands in it.
void BuildCycleFrame(QWidget* page, const QString& name, const QString& caption, double left,
                     double width, int index, const QString& interval,
                     const QString (&buttons)[3], const QString (&captions)[3],
                     QLineEdit** intervalTarget, QPushButton* (&buttonTargets)[3])
{
    // Top 7800 leaves 105 below Frame3, which ends at 1200 + 6495 = 7695.
    QGroupBox* frame = MakeFrame(page, name, caption, left, 7800, width, 1215);
    MakeLabel(frame, ArrayName(QStringLiteral("lblTimerSet"), index), QStringLiteral("定时时长(ms)"),
              240, 540, 1215, 255);
    *intervalTarget = MakeTextBox(frame, ArrayName(QStringLiteral("txtTimerSet"), index), interval,
                                  1500, 510, 975, 270);
    // The buttons start at 2880, 4440 and 6000, so the last ends at 7335, within the narrower of
    // the two frames (7575).
    double x = 2880;
    for (int i = 0; i < 3; ++i) {
        // The index ties name, caption and target together: the caller takes 0 as once, 1 as cycle
        // and 2 as stop.
        buttonTargets[i] = MakeButton(frame, buttons[i], captions[i], x, 390, 1335, 495);
        x += 1560;
    }
}

} // namespace

AcquisitionUi BuildAcquisitionPage(QWidget* page)
{
    AcquisitionUi ui;
    BuildRequestFrame(page, ui);
    BuildStatusFrame(page, ui);

    QWidget* frame3 = MakePanel(page, QStringLiteral("Frame3"), 120, 1200, 15375, 6495);
    // The group frames become children of frame3 and go with it; the DisplayGrid object itself is
    // left to the caller.
    ui.grid = new DisplayGrid(frame3);

    QPushButton* single[3];
    BuildCycleFrame(page, QStringLiteral("Frame11"), QStringLiteral("单通道操作"), 120, 7695,
                    0, QStringLiteral("1000"),
                    {QStringLiteral("comDoOnce"), QStringLiteral("cmdOneM"), QStringLiteral("cmdStopOnce")},
                    {QStringLiteral("单次"), QStringLiteral("循环"), QStringLiteral("停止")},
                    &ui.txtTimerSet0, single);
    ui.comDoOnce = single[0];
    ui.cmdOneM = single[1];
    ui.cmdStopOnce = single[2];

    QPushButton* all[3];
    BuildCycleFrame(page, QStringLiteral("Frame18"), QStringLiteral("4通道操作"), 7920, 7575,
                    1, QStringLiteral("3000"),
                    {QStringLiteral("cmdOnceDo1"), QStringLiteral("CmdReadDataCircle"),
                     QStringLiteral("cmdStopCircle")},
                    {QStringLiteral("单次"), QStringLiteral("循 坏"), QStringLiteral("停止")},
                    &ui.txtTimerSet1, all);
    ui.cmdOnceDo1 = all[0];
    ui.CmdReadDataCircle = all[1];
    ui.cmdStopCircle = all[2];
    return ui;
}

} // namespace kx
