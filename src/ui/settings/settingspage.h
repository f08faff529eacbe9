#pragma once

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kx {

class ListCombo;

// Frame5 "串口设置" and Frame17 "模块设置" on the page "仪器设置".
struct SettingsUi {
    ListCombo* Combo1 = nullptr;     // "COM1" to "COM25"
    ListCombo* Combo2 = nullptr;     // baud rates
    QLabel* lblDevice = nullptr;     // the chosen port's device and adapter, open or why not
    QPushButton* cmdOpenComm = nullptr;
    QPushButton* cmdCloseComm = nullptr;
    QPushButton* cmdCom = nullptr;
    QLineEdit* txtDoADDress = nullptr;
    QLineEdit* txtModuleNum = nullptr;
    QLineEdit* txtChnnelNum = nullptr;
    QLineEdit* txtMaxofSensor = nullptr;
    QPushButton* cmdSaveSet = nullptr;
    QPushButton* cmdScanBus = nullptr; // opens frmBusScan
};

SettingsUi BuildSettingsPage(QWidget* page);

} // namespace kx
