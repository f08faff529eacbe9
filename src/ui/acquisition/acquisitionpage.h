#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kx {

class DisplayGrid;
class StatusLights;

// The controls of the page "数据查询".
struct AcquisitionUi {
    // Frame10 "MODBUS设置": the fields of the temperature read request.
    QLineEdit* txtStationID = nullptr;
    QLineEdit* txtStartID = nullptr;
    QLineEdit* txtFunID = nullptr;
    QLineEdit* txtChannel = nullptr;
    QLineEdit* txtDataLength = nullptr;
    // Frame6 "运行状态指示".
    StatusLights* lights = nullptr;
    QLabel* lblCounter = nullptr;
    // Frame3: the ten temperature groups.
    DisplayGrid* grid = nullptr;
    // Frame11 "单通道操作".
    QPushButton* comDoOnce = nullptr;
    QPushButton* cmdOneM = nullptr;
    QPushButton* cmdStopOnce = nullptr;
    QLineEdit* txtTimerSet0 = nullptr;
    // Frame18 "4通道操作".
    QPushButton* cmdOnceDo1 = nullptr;
    QPushButton* CmdReadDataCircle = nullptr;
    QPushButton* cmdStopCircle = nullptr;
    QLineEdit* txtTimerSet1 = nullptr;
};

// Lays out the page; the grid holds its designed elements until
// DisplayGrid::BuildDisplayGrid runs. The grid is owned by the caller.
AcquisitionUi BuildAcquisitionPage(QWidget* page);

} // namespace kx
