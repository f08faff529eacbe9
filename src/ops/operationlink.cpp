/*
 * Passes requests to the link and counts those without a verdict. The count drops before finished
 * is emitted, so a slot that asks busy() no longer sees that request.
 */
#include "ops/operationlink.h"

namespace kx {

OperationLink::OperationLink(LinkMaster& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
}

bool OperationLink::send(const Request& request)
{
    LinkMaster::Handlers handlers;
    handlers.written = [this](const LinkExchange& exchange) { emit written(exchange); };
    handlers.done = [this](const LinkExchange& exchange) {
        --m_outstanding;
        emit finished(exchange);
    };
    if (m_link.submit(request, this, std::move(handlers)) == 0)
        return false;
    ++m_outstanding;
    return true;
}

} // namespace kx
