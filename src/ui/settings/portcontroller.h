#pragma once
#include "ui/settings/settingspage.h"

#include <QObject>
#include <QString>

namespace kx {

class CommPort;
class Dialogs;
class LinkView;
struct CommSettings;
struct PortFlag;

// What the port controls use besides their frame.
struct PortLinks {
    CommPort& port;
    Dialogs& dialogs;
    LinkView& status;
    CommSettings& comm; // PortNumber, BaudRate
    PortFlag& flag;
    QString settingsFolder; // where comm.set is written
};

// The port controls of the frame "串口设置": the port start-up, the choice of
// a port from the list, the open, close and save buttons, and the label that
// says which device the port stands for.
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

private:
    int chosenBaud() const;
    // The opening steps of the open button, the choice from the list and the
    // save: the port closed, COM(row + 1) selected and, when asked, the
    // chosen baud rate taken into PortNumber, BaudRate and the line settings.
    void selectPort(int row, bool takeBaud);
    // Opens the selected port (a port that cannot be opened is passed over),
    // re-arms its receive event and sets PortOpenFlag.
    void openSelected();
    void portLost(const QString& reason);
    void updateDeviceLabel();

    PortLinks m_links;
    SettingsUi m_ui;
    QString m_lostReason;
};

} // namespace kx
