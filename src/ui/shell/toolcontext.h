#pragma once
#include "core/settings/settingsfile.h"

#include <QString>
#include <optional>

class QLineEdit;
class QTimer;

namespace kx {

class CommPort;
class Dialogs;
class DisplayGrid;
class ObservationWindow;
class StatusView;
class Transaction;

// What the window's handlers share; the main window owns it and everything
// it points to for the whole run.
struct ToolContext {
    QString programFolder;
    CommSettings comm;      // PortNumber, BaudRate
    ModuleSettings module;  // start-up values; ChannelCount and SensorsPerChannel stay for the run
    bool PortOpenFlag = false;

    CommPort* port = nullptr;
    Transaction* transaction = nullptr;
    StatusView* status = nullptr;
    DisplayGrid* grid = nullptr;
    ObservationWindow* observation = nullptr;
    Dialogs* dialogs = nullptr;

    QTimer* Timer2 = nullptr; // single-channel cycle
    QTimer* Timer7 = nullptr; // all-channel cycle
    QTimer* Timer5 = nullptr; // automatic import

    // The shared file dialog remembers the file chosen last, for the save
    // and the import alike.
    QString CommonDialogFileName;

    int SensorsPerChannel() const { return module.SensorsPerChannel; }
    int ChannelCount() const { return module.ChannelCount; }

    // Stops both temperature cycles.
    void stopTemperatureCycles();

    // A message box with an OK button and the application title.
    void message(const QString& text) const;

    // The opening steps of a serial-number or address request: both cycles
    // stopped, txtState cleared, the first SensorsPerChannel boxes of group 1
    // red, PendingRequest set, the request's hex text cleared; then the guard:
    // the number in the guard box cut to a whole number must not be 0 (nor
    // be no number at all). On a failed guard the message is shown and false
    // returned; the steps before it stay done. Otherwise the port is reset
    // for the request and true returned.
    bool beginRequest(int pendingRequest, const QLineEdit* guardBox, const QString& guardName);

    // A request byte from a box, cut or rounded as the request states. When
    // the text is no number or not a byte, shows a message naming the box
    // and the range 0 to 255 and gives nothing.
    std::optional<quint8> requestByte(const QLineEdit* box, const QString& name, bool halfEven) const;
};

// A timer with a millisecond interval that, like the window's designed
// timers, does not fire at all with an interval of 0.
void SetTimerInterval(QTimer* timer, int ms);

} // namespace kx
