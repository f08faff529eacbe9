/*
 * Turns button clicks and timer ticks into temperature reads and puts the replies into the grid. A
 * single read runs from the input boxes through readRequest() and ReadModule() to
 * decodeSingleReply(). An all-channel pass runs from runPass() through m_pass, whose signals come
 * back to channelWritten(), channelRead() and passEnded(). Both share Req, the request used last,
 * and replies for the displayed module meet in decodeInto(). Starting one kind of reading stops
 * the timer of the other kind.
 */
#include "ui/acquisition/acquisitioncontroller.h"

#include "core/acquisition/cyclecounter.h"
#include "core/acquisition/temperaturedecode.h"
#include "core/common/boxnames.h"
#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "core/settings/modulelist.h"
#include "core/settings/settingsfile.h"
#include "link/commport.h"
#include "ui/acquisition/displaygrid.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/portflag.h"
#include "ui/shell/statusview.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace kx {

AcquisitionController::AcquisitionController(const AcquisitionLinks& links, const AcquisitionUi& ui,
                                             QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
    , m_singleReads(links.link, links.status)
    , m_pass(links.link)
    , m_passShow(links.status)
{
    connect(m_ui.comDoOnce, &QPushButton::clicked, this, &AcquisitionController::comDoOnceClick);
    connect(m_ui.cmdOneM, &QPushButton::clicked, this, &AcquisitionController::cmdOneMClick);
    connect(m_ui.cmdStopOnce, &QPushButton::clicked, this, &AcquisitionController::cmdStopOnceClick);
    connect(m_ui.cmdOnceDo1, &QPushButton::clicked, this, &AcquisitionController::cmdOnceDo1Click);
    connect(m_ui.CmdReadDataCircle, &QPushButton::clicked, this, &AcquisitionController::CmdReadDataCircleClick);
    connect(m_ui.cmdStopCircle, &QPushButton::clicked, this, &AcquisitionController::cmdStopCircleClick);
    connect(&m_cycles, &CycleTimers::singleTick, this, &AcquisitionController::Timer2Tick);
    connect(&m_cycles, &CycleTimers::allTick, this, &AcquisitionController::Timer7Tick);

    connect(&m_pass, &TemperaturePass::moduleStarted, this, &AcquisitionController::modulePassStarted);
    connect(&m_pass, &TemperaturePass::channelWritten, this, &AcquisitionController::channelWritten);
    connect(&m_pass, &TemperaturePass::channelRead, this, &AcquisitionController::channelRead);
    // The address is not needed: displayed already tells whether the channel belongs to the module
    // on the grid.
    connect(&m_pass, &TemperaturePass::channelSkipped, this, [this](int, int channel, bool displayed) {
        if (displayed)
            blank(channel);
    });
    connect(&m_pass, &TemperaturePass::moduleFinished, this, &AcquisitionController::modulePassFinished);
    connect(&m_pass, &TemperaturePass::finished, this, &AcquisitionController::passEnded);
}

void AcquisitionController::stopCycles()
{
    // Without a running timer there is no signal, so this may be called at any time.
    if (m_cycles.stopBoth())
        emit cycleStopped();
}

void AcquisitionController::paintFirstGroupRed()
{
    m_ui.grid->setColor(1, m_links.module.SensorsPerChannel, Qt::red);
}

Result<TemperatureRequest> AcquisitionController::readRequest(Rounding rounding, bool withChannel) const
{
    // Works on a copy, so a refused box leaves Req untouched. Without the channel box, the result
    // carries the channel of Req.
    TemperatureRequest request = Req;
    // Each row ties a box and its name for messages to the byte it fills in the local request. The
    // channel has to stay the last row, because the loop below breaks off there when it is not
    // wanted.
    const struct {
        const QLineEdit* box;
        QString name;
        quint8* value;
    } fields[] = {
        {m_ui.txtStationID, box::StationID(), &request.address},
        {m_ui.txtFunID, box::FunID(), &request.function},
        {m_ui.txtStartID, box::StartID(), &request.start},
        {m_ui.txtDataLength, box::DataLength(), &request.count},
        {m_ui.txtChannel, box::Channel(), &request.channel},
    };
    for (const auto& field : fields) {
        if (field.value == &request.channel && !withChannel)
            break;
        const Result<quint8> value = BoxByte(field.box->text(), rounding, field.name);
        // The first box that fails decides the message; the boxes after it are not looked at.
        if (!value)
            return Refuse(value.refusal());
        *field.value = *value;
    }
    return request;
}

// Ends an action whose input was refused. cycle is null for a one-time read. A cycle is stopped
// before the message, so its next tick does not meet the same bad input again.
void AcquisitionController::refuse(QTimer* cycle, const QString& message)
{
    if (cycle)
        cycle->stop();
    m_links.dialogs.tell(message);
}

std::optional<int> AcquisitionController::cycleInterval(QTimer* cycle, const QLineEdit* intervalBox,
                                                       Rounding rounding, bool withChannel)
{
    const Result<int> interval = BoxInterval(intervalBox->text(), box::CycleInterval());
    if (!interval) {
        refuse(cycle, interval.refusal());
        return std::nullopt;
    }
    // Read only as a check, so that a cycle does not start on bad input; the values are dropped,
    // and each tick reads the boxes again. An empty result means the user has been told already.
    const Result<TemperatureRequest> request = readRequest(rounding, withChannel);
    if (!request) {
        refuse(cycle, request.refusal());
        return std::nullopt;
    }
    return *interval;
}

// ---- single-channel reading ----

void AcquisitionController::comDoOnceClick()
{
    // Done before the boxes are read, so the all-channel cycle ends even when the input is
    // refused. Only its timer stops: a pass under way runs on.
    m_cycles.stopAll();
    const Result<TemperatureRequest> request = readRequest(Rounding::Floor, true);
    if (!request)
        return refuse(nullptr, request.refusal());
    Req = *request;
    blank(Req.channel); // a channel outside 1 to 10 names no group
    ReadModule(Req);
}

void AcquisitionController::cmdOneMClick()
{
    m_ui.lblCounter->setText(QStringLiteral("1"));
    m_cycles.stopAll();
    if (const std::optional<int> interval = cycleInterval(Timer2(), m_ui.txtTimerSet0, Rounding::Floor, true))
    {
        m_cycles.startSingle(*interval);
        emit cycleStarted();
    }
}

void AcquisitionController::cmdStopOnceClick()
{
    m_cycles.stopSingle();
}

void AcquisitionController::Timer2Tick()
{
    // The read of an earlier tick is still waiting for its reply.
    if (singleReadWaiting())
        return;
    const Result<TemperatureRequest> request = readRequest(Rounding::Floor, true);
    if (!request)
        return refuse(Timer2(), request.refusal());
    // Taken over before the port check, so Req follows the boxes on a tick that sends nothing too.
    Req = *request;
    const qint64 count = CounterAtTick(m_ui.lblCounter->text().toLongLong());
    m_ui.lblCounter->setText(QString::number(count));
    if (!m_links.portFlag.PortOpenFlag)
        return;
    // Counts on only when a read is made: a count of 4 shows 5 with the port flag set and stays 4
    // without it.
    m_ui.lblCounter->setText(QString::number(count + 1));
    ReadModule(Req);
}

void AcquisitionController::ReadModule(const TemperatureRequest& request)
{
    // Cleared before the port check, so a closed port leaves no texts of an earlier read behind.
    m_links.status.setStateText(QString());
    m_links.status.setCommandText(QString());
    if (!m_links.link.port().portOpen())
        return;
    m_links.status.showLight(Light::Yellow);
    // The reply is decoded for the module asked, into the group txtChannel
    // names when it comes.
    const quint8 address = request.address;
    m_singleReads.send(
        TemperatureReadRequest(request, kSingleReadWaitMs),
        [this, address](const QByteArray& reply) {
            decodeSingleReply(reply, address);
            return true;
        },
        Light::Yellow);
}

void AcquisitionController::decodeSingleReply(const QByteArray& reply, quint8 address)
{
    // The group is the one txtChannel names now; no byte there, no group.
    const Result<quint8> group = BoxByte(m_ui.txtChannel->text(), Rounding::Floor, box::Channel());
    // Group 0 lies outside the grid: decodeInto() then shows the reply's text but fills no cells
    // and reports no reading.
    decodeInto(reply, address, group.valueOr(0), m_links.module.SensorsPerChannel);
}

// ---- decoding ----

void AcquisitionController::DoData(const QByteArray& inx, int Sno, int MaxLength)
{
    // Takes the module from Req, which is the one asked last, in a round as well.
    decodeInto(inx, Req.address, Sno, MaxLength);
}

// Shows a reply and stores its values in three stages: a reply of another kind changes nothing,
// one for a group outside 1 to kGroupCount gives only the state text, and the rest fill the grid
// and are emitted as a reading.
void AcquisitionController::decodeInto(const QByteArray& inx, int address, int Sno, int MaxLength)
{
    if (!IsShownTemperatureReply(inx))
        return;
    m_links.status.setStateText(ReplyLine(inx));
    if (Sno < 1 || Sno > kGroupCount)
        return;
    const QVector<quint16> registers = TemperatureRegisters(inx, MaxLength);
    const QString decimalPoint = QLocale::system().decimalPoint();
    // Sensors count from 0 here while groups count from 1. Cells beyond the registers decoded are
    // left as they are.
    for (int k = 0; k < registers.size(); ++k)
        m_ui.grid->setValue(Sno, k, TemperatureText(registers.at(k), decimalPoint));
    emit readingDecoded(ChannelReading{address, Sno, registers, QDateTime::currentDateTime()});
}

void AcquisitionController::blank(int group)
{
    m_ui.grid->blank(group);
    // The grid gets any number, but listeners hear only of groups that exist.
    if (group >= 1 && group <= kGroupCount)
        emit groupBlanked(group);
}

// ---- all-channel reading ----

void AcquisitionController::cmdOnceDo1Click()
{
    // Not a tick, so a refusal during this pass leaves the all-channel timer alone.
    runPass(false);
}

void AcquisitionController::CmdReadDataCircleClick()
{
    m_cycles.stopSingle();
    // Checked with the same rounding as the pass uses later, and without the channel box, since
    // the pass numbers the channels itself.
    if (const std::optional<int> interval = cycleInterval(Timer7(), m_ui.txtTimerSet1, Rounding::HalfEven, false))
    {
        m_cycles.startAll(*interval);
        emit cycleStarted();
    }
}

void AcquisitionController::cmdStopCircleClick()
{
    m_cycles.stopAll();
}

void AcquisitionController::Timer7Tick()
{
    // The pass of an earlier tick is still under way.
    if (passRunning())
        return;
    runPass(true);
}

void AcquisitionController::runPass(bool cycleTick)
{
    m_links.status.setCommandText(QString());
    m_links.status.setStateText(QString());
    // Comes before the checks, so the single-channel cycle ends even when no pass can start.
    m_cycles.stopSingle();
    if (!m_links.link.port().portOpen() || passRunning())
        return;
    // Kept for passEnded(), which runs long after this call and has to know whether a refusal
    // should stop the timer.
    m_passTick = cycleTick;
    TemperaturePass::Plan plan;
    plan.channels = m_links.module.ChannelCount;
    // An empty address list leaves the plan without modules, which makes it the pass on the one
    // module the boxes name.
    if (m_allModules)
        plan.modules = m_links.modules.addresses();
    // Set before m_pass.start(), because that call can already emit signals, and channelWritten()
    // reads this flag.
    m_inRound = !plan.modules.isEmpty();
    emit passStarted();
    // A reply the next request's waiting text replaces before the window
    // could show it is not laid out; what the pass showed last is in
    // txtState when it ends.
    m_links.status.deferStateTexts(true);
    // The inputs are read afresh for every channel, so edits take effect
    // from the next channel on.
    m_pass.start(plan, [this] {
        const Result<TemperatureRequest> request = readRequest(Rounding::HalfEven, false);
        // A refusal leaves Req as it was and is returned to the pass, which ends with its text.
        if (request) {
            const quint8 channel = Req.channel;
            Req = *request;
            Req.channel = channel;
        }
        return request;
    });
}

void AcquisitionController::channelWritten(int address, int channel, bool displayed, const LinkExchange& exchange)
{
    // Req takes the module and channel really asked; in a round the address can differ from the
    // one in the box.
    Req.address = quint8(address);
    Req.channel = quint8(channel);
    m_ui.txtChannel->setText(QString::number(channel));
    // Old values go when the request is out, not when the reply comes, so a failed channel cannot
    // show the values of an earlier pass.
    if (displayed)
        blank(channel);
    if (m_inRound)
        emit moduleChannelAsked(address, channel);
    // Lifts the hold that channelRead() set for the previous channel, before this request's own
    // text is shown.
    m_links.status.holdStateTexts(false);
    m_passShow.written(exchange, Light::Yellow);
}

void AcquisitionController::channelRead(int address, int channel, bool displayed, const LinkExchange& exchange)
{
    // Only a reply that passed the check is decoded; the group of a channel
    // whose reply failed or did not come stays blank.
    if (displayed && exchange.end != RequestEnd::Answered)
        blank(channel); // not written (a busy line): its turn blanks it all the same
    // The lambda captures by reference, so done() has to call it before it returns and must not
    // keep it.
    m_passShow.done(exchange, [&](const QByteArray& reply) {
        if (displayed)
            decodeInto(reply, address, channel, m_links.module.SensorsPerChannel);
        else
            decodeOtherModule(reply, address, channel);
        return false; // the pass keeps its yellow light
    }, false);
    // The reply stays unshown until the next channel's request goes out:
    // its waiting text replaces it, as it would with no wait in between.
    m_links.status.holdStateTexts(true);
}

void AcquisitionController::passEnded(bool complete, const QString& refusal)
{
    // Both are undone on every way a pass can end; otherwise the state texts of later single reads
    // would still be held or deferred.
    m_links.status.holdStateTexts(false);
    m_links.status.deferStateTexts(false);
    if (!refusal.isEmpty()) {
        // Sent before the message, so listeners know the pass is over by the time the dialog is
        // asked for.
        emit passFinished(false);
        // Only a pass begun by a tick stops its timer. One begun by the button just shows the
        // message.
        return refuse(m_passTick ? Timer7() : nullptr, refusal);
    }
    // As after the designed pass, whichever module was passed over last.
    if (complete)
        m_ui.txtChannel->setText(QString::number(m_links.module.ChannelCount));
    emit passFinished(complete);
}

void AcquisitionController::decodeOtherModule(const QByteArray& reply, int address, int channel)
{
    // Handles a round's reply from a module that is not on the grid: the reading is still emitted,
    // with false as its last field, but no cell is touched.
    m_links.status.setStateText(ReplyLine(reply));
    emit readingDecoded(ChannelReading{address, channel,
                                       TemperatureRegisters(reply, m_links.module.SensorsPerChannel),
                                       QDateTime::currentDateTime(), false});
}

} // namespace kx
