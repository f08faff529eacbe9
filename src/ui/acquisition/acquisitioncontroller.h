#pragma once
#include "core/acquisition/temperaturedecode.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "ops/cycletimers.h"
#include "ops/temperaturepass.h"
#include "ui/acquisition/acquisitionpage.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/shell/requestshow.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QTimer;

namespace kx {

struct ModuleSettings;
class ModuleList;

class Dialogs;
class StatusView;
struct PortFlag;

// What the temperature readers use besides their page.
struct AcquisitionLinks {
    LinkMaster& link;
    StatusView& status;
    Dialogs& dialogs;
    const PortFlag& portFlag;
    const ModuleSettings& module; // ChannelCount: channels of a pass; SensorsPerChannel: values per group
    const ModuleList& modules;    // the modules a round of every module reads
};

// The temperature readers: the single-channel read and its cycle (Timer2),
// the all-channel pass and its cycle (Timer7), and the decoder DoData that
// both feed. Starting either cycle stops the other; every pass stops the
// single-channel cycle.
//
// With every module chosen (setAllModules) and a module list, a pass is a
// round: the designed pass on the address of each listed module in turn.
// The grid shows only the module whose address txtStationID holds, as
// designed; every module's replies are decoded into readings. A module that
// has answered nothing in its pass and leaves a request without any reply
// is passed over for the rest of the round, so it holds the others up by
// one deadline; the groups of the module the grid shows that its round
// does not read are blanked, never left with older values.
//
// Every request goes into the link's queue; the pass sends a channel's
// request when the one before has its verdict, so a request of the
// operator's goes out between two channels and the pass goes on after it.
class AcquisitionController : public QObject, public TemperatureCycles {
    Q_OBJECT
public:
    AcquisitionController(const AcquisitionLinks& links, const AcquisitionUi& ui, QObject* parent = nullptr);

    // Single-channel reading (Frame11).
    void comDoOnceClick();   // read once
    void cmdOneMClick();     // start the cycle
    void cmdStopOnceClick(); // stop the cycle
    void Timer2Tick();
    // Sends one temperature read request; its reply is decoded when it
    // passes the check.
    void ReadModule(const TemperatureRequest& request);

    // All-channel reading (Frame18).
    void cmdOnceDo1Click(); // one pass
    void CmdReadDataCircleClick();
    void cmdStopCircleClick();
    void Timer7Tick();

    // Shows a temperature reply in txtState and writes its values into
    // group Sno (1 to 10), at most MaxLength of them.
    void DoData(const QByteArray& inx, int Sno, int MaxLength);

    // Every listed module in each pass ("全部模块"), or the designed pass.
    void setAllModules(bool on) { m_allModules = on; }
    bool allModules() const { return m_allModules; }

    void stopCycles() override;
    void paintFirstGroupRed() override;

    QTimer* Timer2() const { return m_cycles.Timer2(); }
    QTimer* Timer7() const { return m_cycles.Timer7(); }
    bool singleReadWaiting() const { return m_singleReads.outstanding() > 0; }
    bool passRunning() const { return m_pass.running(); }

    // The request values as last read from the inputs; the channel also
    // counts the channels of a pass.
    TemperatureRequest Req;

signals:
    // stopCycles() stopped a cycle that was running (a sender of another
    // page needs the line); a cycle started again.
    void cycleStopped();
    void cycleStarted();
    // A group was blanked (red, empty) for a read of its channel.
    void groupBlanked(int group);
    // DoData wrote a reply's values into a group (1 to 10).
    void readingDecoded(const kx::ChannelReading& reading);
    // A pass (or a round) began, and ended: `complete` when every channel was asked.
    void passStarted();
    void passFinished(bool complete);
    // In a round: a module's pass began, a channel of it is asked, and its
    // pass ended (`complete`: every channel was asked; `answered`: a reply
    // passed the check).
    void modulePassStarted(int address);
    void moduleChannelAsked(int address, int channel);
    void modulePassFinished(int address, bool complete, bool answered);

private:
    // The request from the inputs (txtChannel only when asked; otherwise
    // the channel of Req stays), each box made whole as `rounding` says.
    Result<TemperatureRequest> readRequest(Rounding rounding, bool withChannel) const;
    // The interval of a cycle's box once it and the request inputs are
    // sound; otherwise the message (the cycle stops), and nothing.
    std::optional<int> cycleInterval(QTimer* cycle, const QLineEdit* intervalBox, Rounding rounding,
                                     bool withChannel);
    // A refusal while a cycle runs: the cycle stops first (the message box
    // runs the event loop, and the cycle must not tick into it), then the
    // message.
    void refuse(QTimer* cycle, const QString& message);

    // One pass over all channels, or a round of every listed module; a cycle
    // tick stops its cycle when a box refuses the pass.
    void runPass(bool cycleTick);
    void channelWritten(int address, int channel, bool displayed, const LinkExchange& exchange);
    void channelRead(int address, int channel, bool displayed, const LinkExchange& exchange);
    void passEnded(bool complete, const QString& refusal);
    // A reply of a module the grid does not show: txtState and the readings.
    void decodeOtherModule(const QByteArray& reply, int address, int channel);

    void decodeSingleReply(const QByteArray& reply, quint8 address);
    // DoData for the module at `address`.
    void decodeInto(const QByteArray& reply, int address, int Sno, int MaxLength);
    // Blanks a group for a read and says so.
    void blank(int group);

    AcquisitionLinks m_links;
    AcquisitionUi m_ui;
    CycleTimers m_cycles;
    OperatorRequests m_singleReads; // single-channel reads
    TemperaturePass m_pass;
    RequestShow m_passShow;
    bool m_inRound = false;  // the pass under way is a round of listed modules
    bool m_passTick = false; // the pass under way is a tick of the cycle
    bool m_allModules = false;
};

} // namespace kx
