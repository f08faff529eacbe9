#pragma once
#include "link/commport.h"
#include "link/reconnectwatch.h"
#include "ui/settings/settingspage.h"

#include <QObject>
#include <QString>

namespace kx {

class Dialogs;
class StatusView;
struct CommSettings;
struct PortFlag;

// What the port controls use besides their frame.
struct PortLinks {
    CommPort& port;
    Dialogs& dialogs;
    StatusView& status; // the lights, and the line's state in the result line
    CommSettings& comm; // PortNumber, BaudRate
    PortFlag& flag;
    QString settingsFolder; // where comm.set is written
};

// The port controls of the frame "串口设置": the port start-up, the choice of
// a port from the list, the open, close and save buttons, and the label that
// says which device and adapter the port stands for, whether it is open and,
// when an open failed, why. A port lost to a device error is opened again by
// itself once its device is back, until the operator closes or chooses a port.
class PortController : public QObject {
    Q_OBJECT
public:
    PortController(const PortLinks& links, const SettingsUi& ui, QObject* parent = nullptr);

    // The last step of the start-up sequence: sets the port up for the stored
    // port number and baud rate and opens the stored port.
    void StartUp();

    void OpenClicked();      // cmdOpenComm
    void CloseClicked();     // cmdCloseComm
    void ChooseRow(int row); // a row of Combo1 chosen
    void SaveClicked();      // cmdCom

    QString deviceLabelText() const;
    ReconnectWatch& reconnectWatch() { return m_watch; }

private:
    // Ends a wait for a lost device, and its text in the result line.
    void endWait();
    int chosenBaud() const;
    // The opening steps of the open button, the choice from the list and the
    // save: the port closed, COM(row + 1) selected and, when asked, the
    // chosen baud rate taken into PortNumber, BaudRate and the line settings.
    void selectPort(int row, bool takeBaud);
    // Opens the selected port; false when it cannot be opened, which the
    // label then explains.
    bool openPort();
    // Opens the selected port (a port that cannot be opened is passed over),
    // re-arms its receive event and sets PortOpenFlag.
    void openSelected();
    void portLost();
    void reconnected();
    // Reads the system's ports afresh: the label and the rows' tool tips.
    void refreshDevices();
    void updateDeviceLabel();

    PortLinks m_links;
    SettingsUi m_ui;
    ReconnectWatch m_watch;
    // The last open the operator or the start-up asked for that failed.
    int m_failedPort = 0;
    CommPort::OpenFailure m_failure = CommPort::OpenFailure::None;
    QString m_failureWords;
};

} // namespace kx
