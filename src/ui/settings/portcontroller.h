#pragma once
#include "ui/settings/settingspage.h"

#include <QObject>

namespace kx {

struct ToolContext;

// The port controls of the frame "串口设置": the port start-up, the choice of
// a port from the list, the open, close and save buttons, and the label that
// says which device the port stands for.
class PortController : public QObject {
    Q_OBJECT
public:
    PortController(ToolContext& context, const SettingsUi& ui, QObject* parent = nullptr);

    // The last step of the start-up sequence: sets the port up for the stored
    // port number and baud rate and opens the stored port.
    void StartUp();

    void OpenClicked();   // cmdOpenComm
    void CloseClicked();  // cmdCloseComm
    void ChooseRow(int row); // a row of Combo1 chosen
    void SaveClicked();   // cmdCom

    QString deviceLabelText() const;

private:
    int chosenBaud() const;
    void portLost(const QString& reason);
    void updateDeviceLabel();

    ToolContext& m_ctx;
    SettingsUi m_ui;
    QString m_lostReason;
};

} // namespace kx
