#include "link/transaction.h"

#include "link/commport.h"
#include "core/protocol/crc16.h"

namespace kx {

Transaction::Transaction(CommPort& port, LinkView& view, QObject* parent)
    : QObject(parent)
    , m_port(port)
    , m_view(view)
{
    connect(&m_port, &CommPort::onComm, this, &Transaction::onComm);
}

void Transaction::setDecoder(int pendingRequest, Decoder decoder)
{
    m_decoders.insert(pendingRequest, std::move(decoder));
}

void Transaction::resetPort()
{
    m_port.setInBufferCount(0);
    m_port.setInputLen(0);
    m_port.setInputMode(CommPort::kInputModeBinary);
    m_port.setRThreshold(0);
}

bool Transaction::send(const QByteArray& frame, int expectedLength, int threshold,
                       InputLenRule inputLen)
{
    ExpectedReplyLength = expectedLength;
    RequestHexText = RequestLine(frame);
    m_port.setRThreshold(threshold);
    if (inputLen == InputLenRule::ReplyLength)
        m_port.setInputLen(expectedLength);
    m_view.setCommandText(RequestHexText);
    if (!m_port.portOpen()) {
        m_view.showLight(Light::Red);
        return false;
    }
    m_view.showLight(Light::Green);
    if (!m_port.output(frame)) {
        m_view.showLight(Light::Red);
        return false;
    }
    m_view.showWaiting();
    return true;
}

void Transaction::onComm(int commEvent)
{
    if (commEvent != CommPort::kComEvReceive)
        return;
    m_port.setInputLen(ExpectedReplyLength);
    const QByteArray reply = m_port.input();
    m_port.setInBufferCount(0);
    if (reply.isEmpty())
        return;
    m_view.setStateText(ReplyLine(reply));
    bool lightOn = true;
    const auto decoder = m_decoders.constFind(PendingRequest);
    if (decoder != m_decoders.constEnd() && *decoder)
        lightOn = (*decoder)(reply);
    if (lightOn)
        m_view.showLight(Light::Green);
    emit replyHandled();
}

} // namespace kx
