#include "ui/acquisition/acquisitioncontroller.h"

#include "ui/acquisition/displaygrid.h"
#include "core/acquisition/temperaturedecode.h"
#include "core/protocol/linetiming.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "ui/shell/toolcontext.h"
#include "link/commport.h"
#include "core/protocol/crc16.h"
#include "link/eventwait.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <iterator>
#include <optional>

namespace kx {

namespace {
const QString kStationName = QStringLiteral("设备地址");
const QString kStartName = QStringLiteral("超始地址");
const QString kFunctionName = QStringLiteral("功 能 码");
const QString kChannelName = QStringLiteral("通道号");
const QString kLengthName = QStringLiteral("数据长度");
const QString kIntervalName = QStringLiteral("定时时长(ms)");
constexpr int kIntervalMax = 65535;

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

AcquisitionController::AcquisitionController(ToolContext& context, const AcquisitionUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
    connect(m_ui.comDoOnce, &QPushButton::clicked, this, &AcquisitionController::comDoOnceClick);
    connect(m_ui.cmdOneM, &QPushButton::clicked, this, &AcquisitionController::cmdOneMClick);
    connect(m_ui.cmdStopOnce, &QPushButton::clicked, this, &AcquisitionController::cmdStopOnceClick);
    connect(m_ui.cmdOnceDo1, &QPushButton::clicked, this, &AcquisitionController::cmdOnceDo1Click);
    connect(m_ui.CmdReadDataCircle, &QPushButton::clicked, this, &AcquisitionController::CmdReadDataCircleClick);
    connect(m_ui.cmdStopCircle, &QPushButton::clicked, this, &AcquisitionController::cmdStopCircleClick);
    connect(m_ctx.Timer2, &QTimer::timeout, this, &AcquisitionController::Timer2Tick);
    connect(m_ctx.Timer7, &QTimer::timeout, this, &AcquisitionController::Timer7Tick);

    m_ctx.transaction->setDecoder(PendingTemperature, [this](const QByteArray& reply) {
        decodeSingleReply(reply);
        return true;
    });
}

QString AcquisitionController::readRequest(Rounding rounding, bool withChannel)
{
    struct Field {
        const QLineEdit* box;
        const QString& name;
        quint8* value;
    };
    const Field fields[] = {
        {m_ui.txtStationID, kStationName, &ReqStationID}, {m_ui.txtFunID, kFunctionName, &ReqFunID},
        {m_ui.txtStartID, kStartName, &ReqStartID},       {m_ui.txtDataLength, kLengthName, &ReqDataLength},
        {m_ui.txtChannel, kChannelName, &ReqChannel},
    };
    quint8 values[std::size(fields)] = {};
    const size_t count = withChannel ? std::size(fields) : std::size(fields) - 1;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<quint8> value = BoxByte(fields[i].box->text(), rounding);
        if (!value)
            return BoxRangeMessage(fields[i].name, 0, 255);
        values[i] = *value;
    }
    for (size_t i = 0; i < count; ++i)
        *fields[i].value = values[i];
    return {};
}

QString AcquisitionController::readInterval(const QLineEdit* box, int* ms) const
{
    const std::optional<int> interval = BoxInterval(box->text());
    if (!interval)
        return BoxRangeMessage(kIntervalName, 0, kIntervalMax, true);
    *ms = *interval;
    return {};
}

void AcquisitionController::startCycle(QTimer* cycle, const QLineEdit* intervalBox, Rounding rounding,
                                       bool withChannel)
{
    int ms = 0;
    QString refusal = readInterval(intervalBox, &ms);
    if (refusal.isEmpty())
        refusal = readRequest(rounding, withChannel);
    if (!refusal.isEmpty()) {
        cycle->stop();
        m_ctx.message(refusal);
        return;
    }
    SetTimerInterval(cycle, ms);
}

// ---- single-channel reading ----

void AcquisitionController::comDoOnceClick()
{
    m_ctx.Timer7->stop();
    const QString refusal = readRequest(Rounding::Floor, true);
    if (!refusal.isEmpty()) {
        m_ctx.message(refusal);
        return;
    }
    m_ctx.grid->blank(ReqChannel); // a channel outside 1 to 10 names no group
    ReadModule(ReqStationID, ReqFunID, ReqStartID, ReqDataLength, ReqChannel);
}

void AcquisitionController::cmdOneMClick()
{
    m_ui.lblCounter->setText(QStringLiteral("1"));
    m_ctx.Timer7->stop();
    startCycle(m_ctx.Timer2, m_ui.txtTimerSet0, Rounding::Floor, true);
}

void AcquisitionController::cmdStopOnceClick()
{
    m_ctx.Timer2->stop();
}

void AcquisitionController::Timer2Tick()
{
    // The read of an earlier tick is still waiting for its reply.
    if (singleReadWaiting())
        return;
    const QString refusal = readRequest(Rounding::Floor, true);
    if (!refusal.isEmpty()) {
        // Stopped first: the message box runs the event loop, and the
        // cycle must not tick into it again.
        m_ctx.Timer2->stop();
        m_ctx.message(refusal);
        return;
    }
    const qint64 count = CounterAtTick(m_ui.lblCounter->text().toLongLong());
    m_ui.lblCounter->setText(QString::number(count));
    if (!m_ctx.PortOpenFlag)
        return;
    m_ui.lblCounter->setText(QString::number(count + 1));
    ReadModule(ReqStationID, ReqFunID, ReqStartID, ReqDataLength, ReqChannel);
}

void AcquisitionController::ReadModule(quint8 D1, quint8 d2, quint8 d3, quint8 d4, quint8 d5)
{
    Transaction& transaction = *m_ctx.transaction;
    CommPort& port = *m_ctx.port;
    transaction.RequestHexText.clear();
    m_ctx.status->setStateText(QString());
    m_ctx.status->setCommandText(QString());
    if (!port.portOpen())
        return;
    m_ctx.status->showLight(Light::Yellow);
    transaction.resetPort();

    const QByteArray frame = TemperatureReadFrame(D1, d2, d5, d3, d4);
    transaction.ExpectedReplyLength = RegisterReplyLength(d4);
    port.setRThreshold(transaction.ExpectedReplyLength);
    transaction.PendingRequest = PendingTemperature;
    const quint64 request = ++m_requestSerial;
    port.output(frame); // a refused write is passed over: no reply comes
    m_ctx.status->setStateText(WaitingText());
    transaction.RequestHexText = RequestLine(frame);
    m_ctx.status->setCommandText(transaction.RequestHexText);

    // The receive handler decodes the reply during the wait. The wait ends
    // when that has happened or when another request replaced this one, at
    // the latest when the line has had time for the request and the whole
    // reply.
    const auto ours = [&] {
        return m_requestSerial == request && transaction.PendingRequest == PendingTemperature;
    };
    {
        BusyScope busy(m_singleReads);
        EventWait wait([&] { return m_decodedSerial == request || !ours(); });
        wait.wakeOn(&transaction, &Transaction::replyHandled);
        wait.wait(ReplyDeadlineMs(kSingleReadWaitMs, transaction.ExpectedReplyLength, port.baudRate()));
    }
    if (EventWait::aborted())
        return;
    // What has come of a reply that was not whole in time is dropped; when
    // another request went out meanwhile, its reply is left alone.
    if (ours())
        port.setInBufferCount(0);
}

void AcquisitionController::decodeSingleReply(const QByteArray& reply)
{
    m_decodedSerial = m_requestSerial;
    // The group is the one txtChannel names now; no byte there, no group.
    const std::optional<quint8> group = BoxByte(m_ui.txtChannel->text(), Rounding::Floor);
    DoData(reply, group ? *group : 0, m_ctx.SensorsPerChannel());
}

// ---- decoding ----

void AcquisitionController::DoData(const QByteArray& inx, int Sno, int MaxLength)
{
    if (!IsShownTemperatureReply(inx))
        return;
    m_ctx.status->setStateText(ReplyLine(inx));
    if (Sno < 1 || Sno > kGroupCount)
        return;
    const QStringList texts = TemperatureTexts(inx, MaxLength, QLocale::system().decimalPoint());
    for (int k = 0; k < texts.size(); ++k)
        m_ctx.grid->setValue(Sno, k, texts.at(k));
}

// ---- all-channel reading ----

void AcquisitionController::cmdOnceDo1Click()
{
    runPass(false);
}

void AcquisitionController::CmdReadDataCircleClick()
{
    m_ctx.Timer2->stop();
    startCycle(m_ctx.Timer7, m_ui.txtTimerSet1, Rounding::HalfEven, false);
}

void AcquisitionController::cmdStopCircleClick()
{
    m_ctx.Timer7->stop();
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
    m_ctx.transaction->RequestHexText.clear();
    m_ctx.status->setCommandText(QString());
    m_ctx.status->setStateText(QString());
    m_ctx.Timer2->stop();
    if (!m_ctx.port->portOpen())
        return;
    BusyScope busy(m_passes);
    for (int ch = 1; ch <= m_ctx.ChannelCount(); ++ch) {
        // The inputs are read afresh for every channel, so edits take effect
        // from the next channel on.
        const QString refusal = readRequest(Rounding::HalfEven, false);
        if (!refusal.isEmpty()) {
            if (cycleTick)
                m_ctx.Timer7->stop();
            m_ctx.message(refusal);
            return;
        }
        ReqChannel = quint8(ch);
        m_ui.txtChannel->setText(QString::number(ch));
        m_ctx.transaction->RequestHexText.clear();
        m_ctx.grid->blank(ch);
        m_ctx.status->showLight(Light::Yellow);
        if (!readChannel(quint8(ch)))
            return;
    }
}

bool AcquisitionController::readChannel(quint8 channel)
{
    Transaction& transaction = *m_ctx.transaction;
    CommPort& port = *m_ctx.port;
    const QByteArray frame = TemperatureReadFrame(ReqStationID, ReqFunID, channel, ReqStartID, ReqDataLength);
    const int expected = RegisterReplyLength(ReqDataLength);
    transaction.ExpectedReplyLength = expected;
    // The pass reads the buffer itself: no receive event, and nothing of an
    // earlier reply is left to be read in front of this channel's.
    transaction.resetPort();
    ++m_requestSerial;
    port.output(frame);
    m_ctx.status->setStateText(WaitingText());
    transaction.RequestHexText = RequestLine(frame);
    m_ctx.status->setCommandText(transaction.RequestHexText);

    // The wait ends as soon as the whole reply is buffered, at the latest
    // when the line has had time for the request and the reply.
    EventWait wait([&] { return port.inBufferCount() >= expected; });
    wait.wakeOn(&port, &CommPort::bytesBuffered);
    const bool whole = wait.wait(ReplyDeadlineMs(kPassChannelWaitMs, expected, port.baudRate()));
    if (EventWait::aborted())
        return false;
    port.setInputLen(0);
    DoData(port.input(), channel, m_ctx.SensorsPerChannel());

    // Before the next request the line must fall quiet, and what arrives
    // until then is dropped, so that nothing of this reply is read in front
    // of the next channel's: after a whole reply for the silence that ends a
    // frame (bytes a module sends beyond its reply), after a reply that was
    // not whole by its deadline for kQuietLineMs (the module may still be
    // sending it). A reply names no channel, so a module that begins to
    // answer only after its deadline and after the line fell quiet cannot be
    // told from the next channel's answer; every MODBUS master has that
    // limit, and a deadline long enough for the whole reply on the line
    // keeps it rare.
    waitForQuietLine(whole ? FrameGapMs(port.baudRate()) : kQuietLineMs);
    return !EventWait::aborted();
}

// Waits until no byte has arrived for quietMs (at most kQuietLineMaxMs),
// dropping whatever arrives.
void AcquisitionController::waitForQuietLine(quint32 quietMs)
{
    CommPort& port = *m_ctx.port;
    const quint32 t0 = TickCount();
    for (;;) {
        port.setInBufferCount(0);
        const quint32 spent = TicksElapsed(t0, TickCount());
        if (spent >= kQuietLineMaxMs || EventWait::aborted())
            return;
        EventWait wait([&] { return port.inBufferCount() > 0; });
        wait.wakeOn(&port, &CommPort::bytesBuffered);
        if (!wait.wait(qMin(quietMs, kQuietLineMaxMs - spent))) {
            port.setInBufferCount(0);
            return;
        }
    }
}

} // namespace kx
