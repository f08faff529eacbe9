#include "ui/acquisition/acquisitioncontroller.h"

#include "core/acquisition/cyclecounter.h"
#include "core/acquisition/temperaturedecode.h"
#include "core/common/boxnames.h"
#include "core/protocol/crc16.h"
#include "core/protocol/linetiming.h"
#include "link/commport.h"
#include "link/eventwait.h"
#include "core/settings/modulelist.h"
#include "core/settings/settingsfile.h"
#include "link/transaction.h"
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

namespace {
// Counts a reader as busy for as long as it runs.
class BusyScope {
public:
    explicit BusyScope(int& count) : m_count(count) { ++m_count; }
    ~BusyScope() { --m_count; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& m_count;
};
} // namespace

AcquisitionController::AcquisitionController(const AcquisitionLinks& links, const AcquisitionUi& ui,
                                             QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
    , m_timer2(MakeTimer(this, QStringLiteral("Timer2")))
    , m_timer7(MakeTimer(this, QStringLiteral("Timer7")))
{
    connect(m_ui.comDoOnce, &QPushButton::clicked, this, &AcquisitionController::comDoOnceClick);
    connect(m_ui.cmdOneM, &QPushButton::clicked, this, &AcquisitionController::cmdOneMClick);
    connect(m_ui.cmdStopOnce, &QPushButton::clicked, this, &AcquisitionController::cmdStopOnceClick);
    connect(m_ui.cmdOnceDo1, &QPushButton::clicked, this, &AcquisitionController::cmdOnceDo1Click);
    connect(m_ui.CmdReadDataCircle, &QPushButton::clicked, this, &AcquisitionController::CmdReadDataCircleClick);
    connect(m_ui.cmdStopCircle, &QPushButton::clicked, this, &AcquisitionController::cmdStopCircleClick);
    connect(m_timer2, &QTimer::timeout, this, &AcquisitionController::Timer2Tick);
    connect(m_timer7, &QTimer::timeout, this, &AcquisitionController::Timer7Tick);

    m_links.transaction.setDecoder(PendingTemperature, [this](const QByteArray& reply) {
        decodeSingleReply(reply);
        return true;
    });
}

void AcquisitionController::stopCycles()
{
    m_timer7->stop();
    m_timer2->stop();
}

void AcquisitionController::paintFirstGroupRed()
{
    m_ui.grid->setColor(1, m_links.module.SensorsPerChannel, Qt::red);
}

Result<TemperatureRequest> AcquisitionController::readRequest(Rounding rounding, bool withChannel) const
{
    TemperatureRequest request = Req;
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
        if (!value)
            return Refuse(value.refusal());
        *field.value = *value;
    }
    return request;
}

void AcquisitionController::refuse(QTimer* cycle, const QString& message)
{
    if (cycle)
        cycle->stop();
    m_links.dialogs.tell(message);
}

void AcquisitionController::startCycle(QTimer* cycle, const QLineEdit* intervalBox, Rounding rounding,
                                       bool withChannel)
{
    const Result<int> interval = BoxInterval(intervalBox->text(), box::CycleInterval());
    if (!interval)
        return refuse(cycle, interval.refusal());
    const Result<TemperatureRequest> request = readRequest(rounding, withChannel);
    if (!request)
        return refuse(cycle, request.refusal());
    SetTimerInterval(cycle, *interval);
}

// ---- single-channel reading ----

void AcquisitionController::comDoOnceClick()
{
    m_timer7->stop();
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
    m_timer7->stop();
    startCycle(m_timer2, m_ui.txtTimerSet0, Rounding::Floor, true);
}

void AcquisitionController::cmdStopOnceClick()
{
    m_timer2->stop();
}

void AcquisitionController::Timer2Tick()
{
    // The read of an earlier tick is still waiting for its reply.
    if (singleReadWaiting())
        return;
    const Result<TemperatureRequest> request = readRequest(Rounding::Floor, true);
    if (!request)
        return refuse(m_timer2, request.refusal());
    Req = *request;
    const qint64 count = CounterAtTick(m_ui.lblCounter->text().toLongLong());
    m_ui.lblCounter->setText(QString::number(count));
    if (!m_links.portFlag.PortOpenFlag)
        return;
    m_ui.lblCounter->setText(QString::number(count + 1));
    ReadModule(Req);
}

void AcquisitionController::ReadModule(const TemperatureRequest& request)
{
    Transaction& transaction = m_links.transaction;
    CommPort& port = m_links.port;
    transaction.RequestHexText.clear();
    m_links.status.setStateText(QString());
    m_links.status.setCommandText(QString());
    if (!port.portOpen())
        return;
    m_links.status.showLight(Light::Yellow);
    transaction.resetPort();

    const QByteArray frame = TemperatureReadFrame(request);
    transaction.ExpectedReplyLength = RegisterReplyLength(request.count);
    port.setRThreshold(transaction.ExpectedReplyLength);
    transaction.PendingRequest = PendingTemperature;
    // Busy from the quiet line before the frame to the verdict on its reply:
    // a tick of the cycle meanwhile is skipped.
    BusyScope busy(m_singleReads);
    const quint64 serial = transaction.transmit({frame, RequestKind::Temperature, transaction.ExpectedReplyLength,
                                                 kSingleReadWaitMs, Transaction::Delivery::Decoder});
    // Another request went out while the line fell quiet: it shows itself.
    if (serial == 0 && !transaction.lastTransmitRefused())
        return;
    // A refused write is passed over: no reply comes.
    m_links.status.showWaiting();
    transaction.RequestHexText = RequestLine(frame);
    m_links.status.setCommandText(transaction.RequestHexText);

    // The receive handler checks the reply when it is whole and, when it
    // passes, decodes it during the wait; the wait ends with the verdict, at
    // the latest when the line has had time for the request and the whole
    // reply, or when another request replaced this one. What comes after
    // the verdict belongs to no request and is never decoded.
    if (serial != 0)
        transaction.awaitReply(serial);
}

void AcquisitionController::decodeSingleReply(const QByteArray& reply)
{
    // The group is the one txtChannel names now; no byte there, no group.
    const Result<quint8> group = BoxByte(m_ui.txtChannel->text(), Rounding::Floor, box::Channel());
    DoData(reply, group.valueOr(0), m_links.module.SensorsPerChannel);
}

// ---- decoding ----

void AcquisitionController::DoData(const QByteArray& inx, int Sno, int MaxLength)
{
    if (!IsShownTemperatureReply(inx))
        return;
    m_links.status.setStateText(ReplyLine(inx));
    if (Sno < 1 || Sno > kGroupCount)
        return;
    const QVector<quint16> registers = TemperatureRegisters(inx, MaxLength);
    const QString decimalPoint = QLocale::system().decimalPoint();
    for (int k = 0; k < registers.size(); ++k)
        m_ui.grid->setValue(Sno, k, TemperatureText(registers.at(k), decimalPoint));
    emit readingDecoded(ChannelReading{Req.address, Sno, registers, QDateTime::currentDateTime()});
}

void AcquisitionController::blank(int group)
{
    m_ui.grid->blank(group);
    if (group >= 1 && group <= kGroupCount)
        emit groupBlanked(group);
}

// ---- all-channel reading ----

void AcquisitionController::cmdOnceDo1Click()
{
    runPass(false);
}

void AcquisitionController::CmdReadDataCircleClick()
{
    m_timer2->stop();
    startCycle(m_timer7, m_ui.txtTimerSet1, Rounding::HalfEven, false);
}

void AcquisitionController::cmdStopCircleClick()
{
    m_timer7->stop();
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
    m_links.transaction.RequestHexText.clear();
    m_links.status.setCommandText(QString());
    m_links.status.setStateText(QString());
    m_timer2->stop();
    if (!m_links.port.portOpen())
        return;
    BusyScope busy(m_passes);
    emit passStarted();
    const QList<int> round = m_allModules ? m_links.modules.addresses() : QList<int>();
    QList<std::optional<quint8>> modules;
    for (int address : round)
        modules.append(quint8(address));
    if (modules.isEmpty())
        modules.append(std::nullopt); // the designed pass
    bool complete = true;
    std::optional<QString> refused;
    // A reply the next request's waiting text replaces before the window
    // could show it is not laid out; what the pass showed last is in
    // txtState when it ends.
    m_links.status.deferStateTexts(true);
    for (const std::optional<quint8>& module : modules) {
        if (module)
            emit modulePassStarted(*module);
        bool answered = false;
        QString refusal;
        const PassEnd end = passOfModule(module, &answered, &refusal);
        if (module)
            emit modulePassFinished(*module, end == PassEnd::Complete, answered);
        if (end == PassEnd::Refused) {
            refused = refusal;
            break;
        }
        if (end == PassEnd::Closing) {
            complete = false;
            break;
        }
    }
    m_links.status.deferStateTexts(false);
    if (refused) {
        emit passFinished(false);
        return refuse(cycleTick ? m_timer7 : nullptr, *refused);
    }
    // As after the designed pass, whichever module was passed over last.
    if (complete)
        m_ui.txtChannel->setText(QString::number(m_links.module.ChannelCount));
    emit passFinished(complete);
}

AcquisitionController::PassEnd AcquisitionController::passOfModule(std::optional<quint8> module, bool* answered,
                                                                   QString* refusal)
{
    for (int ch = 1; ch <= m_links.module.ChannelCount; ++ch) {
        // The inputs are read afresh for every channel, so edits take effect
        // from the next channel on.
        const Result<TemperatureRequest> request = readRequest(Rounding::HalfEven, false);
        if (!request) {
            *refusal = request.refusal();
            return PassEnd::Refused;
        }
        Req = *request;
        // The grid shows the module txtStationID names.
        const bool inGrid = !module || *module == request->address;
        Req.address = module.value_or(request->address);
        Req.channel = quint8(ch);
        m_ui.txtChannel->setText(QString::number(ch));
        m_links.transaction.RequestHexText.clear();
        if (inGrid)
            blank(ch);
        if (module)
            emit moduleChannelAsked(*module, ch);
        m_links.status.showLight(Light::Yellow);
        switch (readChannel(quint8(ch), inGrid)) {
        case ChannelRead::Closing:
            return PassEnd::Closing;
        case ChannelRead::Answered:
            *answered = true;
            break;
        case ChannelRead::NoReply:
            // Nothing at this address answers: the round goes on without it.
            if (module && !*answered)
                return PassEnd::PassedOver;
            break;
        case ChannelRead::Failed:
        case ChannelRead::NotSent:
            break;
        }
    }
    return PassEnd::Complete;
}

AcquisitionController::ChannelRead AcquisitionController::readChannel(quint8 channel, bool inGrid)
{
    Transaction& transaction = m_links.transaction;
    TemperatureRequest request = Req;
    request.channel = channel;
    const QByteArray frame = TemperatureReadFrame(request);
    const int expected = RegisterReplyLength(request.count);
    transaction.ExpectedReplyLength = expected;
    // The pass reads the reply itself: no receive event.
    transaction.resetPort();
    // The reply of the channel before stays unshown while this request waits
    // for the line to fall quiet: its waiting text replaces it, as it would
    // with no wait in between.
    m_links.status.holdStateTexts(true);
    const quint64 serial = transaction.transmit(
        {frame, RequestKind::Temperature, expected, kPassChannelWaitMs, Transaction::Delivery::Caller});
    m_links.status.holdStateTexts(false);
    if (EventWait::aborted())
        return ChannelRead::Closing;
    // Another request went out while the line fell quiet: this channel is
    // not read, the pass goes on.
    if (serial == 0 && !transaction.lastTransmitRefused())
        return ChannelRead::NotSent;
    m_links.status.showWaiting();
    transaction.RequestHexText = RequestLine(frame);
    m_links.status.setCommandText(transaction.RequestHexText);
    if (serial == 0)
        return ChannelRead::NotSent;

    // Only a reply that passed the check is decoded; the group of a channel
    // whose reply failed or did not come stays blank.
    const std::optional<LinkRecord> reply = transaction.awaitReply(serial);
    if (EventWait::aborted())
        return ChannelRead::Closing;
    if (!reply)
        return ChannelRead::NotSent;
    if (reply->verdict.status == ReplyStatus::Timeout)
        return ChannelRead::NoReply;
    if (reply->verdict.ok()) {
        if (inGrid)
            DoData(reply->bytes, channel, m_links.module.SensorsPerChannel);
        else
            decodeOtherModule(reply->bytes, channel);
        return ChannelRead::Answered;
    }
    return reply->verdict.status == ReplyStatus::Exception ? ChannelRead::Answered : ChannelRead::Failed;
}

void AcquisitionController::decodeOtherModule(const QByteArray& reply, int channel)
{
    m_links.status.setStateText(ReplyLine(reply));
    emit readingDecoded(ChannelReading{Req.address, channel,
                                       TemperatureRegisters(reply, m_links.module.SensorsPerChannel),
                                       QDateTime::currentDateTime(), false});
}

} // namespace kx
