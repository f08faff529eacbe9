#pragma once
#include "core/common/result.h"
#include "core/protocol/frames.h"
#include "link/linkmaster.h"

#include <QList>
#include <QObject>
#include <functional>

namespace kx {

// The all-channel pass: channel 1 to the last channel in use, one request
// after the other, each sent when the one before has its verdict. With a
// list of modules it is a round: the pass on the address of each listed
// module in turn. A module that answers nothing in its pass is passed over
// for the rest of the round after its first request, so it holds the others
// up by one deadline.
//
// The request's fields are taken afresh for every channel (edits take
// effect from the next channel on); a source that refuses them ends the
// pass. The module a channel's values are displayed for is the one the
// fields name (the grid shows the address in "设备地址"); in a round, only
// what that module answers in this round is displayed: its channels that
// are not asked are reported as skipped.
class TemperaturePass : public QObject {
    Q_OBJECT
public:
    using FieldSource = std::function<Result<TemperatureRequest>()>;

    struct Plan {
        int channels = 1;   // the channels in use
        QList<int> modules; // a round of these; empty: the designed pass
    };

    explicit TemperaturePass(LinkMaster& link, QObject* parent = nullptr);

    // Starts a pass; false when the port is closed or a pass is running
    // (nothing happens then).
    bool start(const Plan& plan, FieldSource fields);
    bool running() const { return m_running; }

signals:
    void started();
    void moduleStarted(int address);
    // A channel's request went out.
    void channelWritten(int address, int channel, bool displayed, const kx::LinkExchange& exchange);
    // Its verdict is in (or it was not written: the line was busy).
    void channelRead(int address, int channel, bool displayed, const kx::LinkExchange& exchange);
    // A channel of a module passed over, not asked.
    void channelSkipped(int address, int channel, bool displayed);
    // `complete`: every channel was asked; `answered`: a reply passed the check.
    void moduleFinished(int address, bool complete, bool answered);
    // `complete`: the pass went through to its end: every channel of every
    // module was asked, but for those of a silent module the round passed
    // over. A refusal of the fields ends the pass with its text.
    void finished(bool complete, const QString& refusal);

private:
    void next();
    void channelDone(const LinkExchange& exchange, int address, bool displayed);
    void endModule(bool complete);
    void end(bool complete, const QString& refusal = QString());
    bool inRound() const { return !m_plan.modules.isEmpty(); }

    LinkMaster& m_link;
    Plan m_plan;
    FieldSource m_fields;
    bool m_running = false;
    int m_module = 0;  // index into the round's modules
    int m_channel = 0; // the channel asked last, of the module under way
    int m_address = 0; // of the module under way
    bool m_answered = false;
    bool m_moduleOpen = false;
};

} // namespace kx
