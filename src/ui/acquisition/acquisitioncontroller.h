#pragma once
#include "core/acquisition/temperaturedecode.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "ui/acquisition/acquisitionpage.h"
#include "ui/acquisition/temperaturecycles.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace kx {

struct ModuleSettings;

class CommPort;
class Dialogs;
class StatusView;
class Transaction;
struct PortFlag;

// What the temperature readers use besides their page.
struct AcquisitionLinks {
    CommPort& port;
    Transaction& transaction;
    StatusView& status;
    Dialogs& dialogs;
    const PortFlag& portFlag;
    const ModuleSettings& module; // ChannelCount: channels of a pass; SensorsPerChannel: values per group
};

// The temperature readers: the single-channel read and its cycle (Timer2),
// the all-channel pass and its cycle (Timer7), and the decoder DoData that
// both feed. Starting either cycle stops the other; every pass stops the
// single-channel cycle.
class AcquisitionController : public QObject, public TemperatureCycles {
    Q_OBJECT
public:
    AcquisitionController(const AcquisitionLinks& links, const AcquisitionUi& ui, QObject* parent = nullptr);

    // Single-channel reading (Frame11).
    void comDoOnceClick();   // read once
    void cmdOneMClick();     // start the cycle
    void cmdStopOnceClick(); // stop the cycle
    void Timer2Tick();
    // Sends one temperature read request and waits for the verdict on its
    // reply, which the receive handler decodes when it passes the check.
    void ReadModule(const TemperatureRequest& request);

    // All-channel reading (Frame18).
    void cmdOnceDo1Click(); // one pass
    void CmdReadDataCircleClick();
    void cmdStopCircleClick();
    void Timer7Tick();

    // Shows a temperature reply in txtState and writes its values into
    // group Sno (1 to 10), at most MaxLength of them.
    void DoData(const QByteArray& inx, int Sno, int MaxLength);

    void stopCycles() override;
    void paintFirstGroupRed() override;

    QTimer* Timer2() const { return m_timer2; }
    QTimer* Timer7() const { return m_timer7; }
    bool singleReadWaiting() const { return m_singleReads > 0; }
    bool passRunning() const { return m_passes > 0; }

    // The request values as last read from the inputs; the channel also
    // counts the channels of a pass.
    TemperatureRequest Req;

signals:
    // A group was blanked (red, empty) for a read of its channel.
    void groupBlanked(int group);
    // DoData wrote a reply's values into a group (1 to 10).
    void readingDecoded(const kx::ChannelReading& reading);
    // A pass began, and ended: `complete` when every channel was asked.
    void passStarted();
    void passFinished(bool complete);

private:
    // The request from the inputs (txtChannel only when asked; otherwise
    // the channel of Req stays), each box made whole as `rounding` says.
    Result<TemperatureRequest> readRequest(Rounding rounding, bool withChannel) const;
    // Starts a cycle timer with the interval of its box once the interval
    // and the request inputs are sound; otherwise the message, and the
    // cycle does not run.
    void startCycle(QTimer* cycle, const QLineEdit* intervalBox, Rounding rounding, bool withChannel);
    // A refusal while a cycle runs: the cycle stops first (the message box
    // runs the event loop, and the cycle must not tick into it), then the
    // message.
    void refuse(QTimer* cycle, const QString& message);

    // One pass over all channels; a cycle tick stops its cycle when a box
    // refuses the pass.
    void runPass(bool cycleTick);
    // One channel of the pass; false when the program is closing.
    bool readChannel(quint8 channel);

    void decodeSingleReply(const QByteArray& reply);
    // Blanks a group for a read and says so.
    void blank(int group);

    AcquisitionLinks m_links;
    AcquisitionUi m_ui;
    QTimer* m_timer2;
    QTimer* m_timer7;
    int m_singleReads = 0; // single-channel reads waiting for their reply
    int m_passes = 0;      // passes under way
};

} // namespace kx
