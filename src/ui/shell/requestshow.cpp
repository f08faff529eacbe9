/*
 * Carries an operator's request from the link's queue to the status display.
 * OperatorRequests::send submits it with two handlers, which pass the exchange to RequestShow as
 * it is written and when it ends. The count of outstanding requests rises on acceptance and falls
 * in the done handler.
 */
#include "ui/shell/requestshow.h"

#include "core/protocol/crc16.h"

namespace kx {

void RequestShow::written(const LinkExchange& exchange, Light light)
{
    m_view.showLight(light);
    m_view.setCommandText(RequestLine(exchange.request.frame));
    m_view.showWaiting();
    m_view.showLinkResult(nullptr);
}

bool RequestShow::done(const LinkExchange& exchange, const Decoder& decoder, bool showReplyLine)
{
    if (exchange.end != RequestEnd::Answered) {
        // Never on the line (or lost with the port): nothing to judge.
        if (exchange.end == RequestEnd::Refused || exchange.end == RequestEnd::LineBusy
            || exchange.end == RequestEnd::PortClosed || exchange.end == RequestEnd::Lost)
            m_view.showLight(Light::Red);
        return false;
    }
    const LinkRecord& reply = exchange.reply;
    // Set before the timeout test, so that a missing reply gets its result line too.
    m_view.showLinkResult(&reply);
    if (reply.verdict.status == ReplyStatus::Timeout)
        return false; // as designed for no reply: the waiting text and the light stay
    if (!reply.verdict.ok()) {
        m_view.setStateText(ReplyLine(reply.bytes));
        m_view.showLight(Light::Red);
        return false;
    }
    if (showReplyLine)
        m_view.setStateText(ReplyLine(reply.bytes));
    // An empty decoder counts as success. One that returns false only withholds the green light:
    // done still returns true.
    if (!decoder || decoder(reply.bytes))
        m_view.showLight(Light::Green);
    return true;
}

OperatorRequests::OperatorRequests(LinkMaster& link, LinkView& view, QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_show(view)
{
}

bool OperatorRequests::send(const Request& request, RequestShow::Decoder decoder, Light light)
{
    // written sets this line again, since txtCommand may show another request by the time this one
    // goes out.
    view().setCommandText(RequestLine(request.frame));
    LinkMaster::Handlers handlers;
    handlers.written = [this, light](const LinkExchange& exchange) { m_show.written(exchange, light); };
    handlers.done = [this, decoder = std::move(decoder)](const LinkExchange& exchange) {
        // Lowered before finished is emitted, so a slot that reads outstanding() no longer counts
        // this request.
        --m_outstanding;
        m_show.done(exchange, decoder);
        emit finished(exchange);
    };
    if (m_link.submit(request, this, std::move(handlers)) == 0) {
        view().showLight(Light::Red);
        return false;
    }
    ++m_outstanding;
    return true;
}

} // namespace kx
