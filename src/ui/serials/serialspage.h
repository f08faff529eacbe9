/*
 * Gathers pointers to the sensor page's input boxes, buttons and text windows, so that controllers
 * can use them without searching the page by object name. BuildSerialsPage fills the struct; one
 * made by hand holds null pointers throughout.
 */
#pragma once
#include <array>

class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

namespace kx {

// The controls of the page "传感器操作".
struct SerialsUi {
    // frmView "状态观察窗".
    QTextEdit* txtSn = nullptr;
    QTextEdit* txtShowID = nullptr;
    QPushButton* cmdClearSn = nullptr;
    // Frame4 "传感器序列号自动搜索".
    QLineEdit* txtSearchAdd = nullptr;
    QLineEdit* txtSearchChannel = nullptr;
    QLineEdit* txtSearchNum = nullptr;
    QPushButton* cmdAutoSearch = nullptr;
    // Frame9 "写传感器序列号" (manual read-in).
    QLineEdit* txtObjStationID = nullptr;
    QLineEdit* txtObjChnid = nullptr;
    QLineEdit* txtSensorReadID = nullptr;
    QPushButton* cmdAutoInput = nullptr;
    // Frame13 "读传感器序列号".
    QLineEdit* txtSta = nullptr;
    QLineEdit* txtChnId = nullptr;
    QLineEdit* TXTsensorID = nullptr;
    QPushButton* cmdReadSensorID = nullptr;
    QPushButton* cmdSaveSn = nullptr;
    // Frame16 "批量导入序列号到设备" with the check window Frame2.
    std::array<QLineEdit*, 8> txtSenseSn{};
    QLineEdit* txtInputAddid = nullptr;
    QLineEdit* txtObjChannelID = nullptr;
    QLineEdit* txtObjSensorid = nullptr;
    QLineEdit* txtTimer5 = nullptr;
    QPushButton* cmdOpenFile = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdWriteNext = nullptr;
    QPushButton* cmdWriteAllSn = nullptr;
    QPushButton* cmdStopWrite = nullptr;
};

// Sets every pointer in the result. The widgets belong to the page through Qt's parent chain, so
// the pointers dangle once the page is destroyed and must not be deleted through the struct.
SerialsUi BuildSerialsPage(QWidget* page);

} // namespace kx
