/*
 * Reads the channels of one module, or of several in a round, as a chain of callbacks: next()
 * submits a request, its done handler calls channelDone(), and that calls next() again. m_module
 * and m_channel hold the place reached, and m_moduleOpen makes sure that endModule() reports a
 * module once and only after it was begun. Failures close the module first and then the pass.
 */
#include "ops/temperaturepass.h"

#include "core/protocol/linetiming.h"
#include "core/protocol/requests.h"
#include "link/commport.h"

namespace kx {

TemperaturePass::TemperaturePass(LinkMaster& link, QObject* parent)
    : QObject(parent)
    , m_link(link)
{
}

bool TemperaturePass::start(const Plan& plan, FieldSource fields)
{
    if (m_running || !m_link.port().portOpen())
        return false;
    m_plan = plan;
    m_fields = std::move(fields);
    m_running = true;
    m_module = 0;
    m_channel = 0;
    m_moduleOpen = false;
    emit started();
    // The module the grid shows is not in the round: nothing of this round
    // is for it.
    if (inRound()) {
        // A refusal is passed over here, because next() asks the source again and ends the pass
        // with the text.
        const Result<TemperatureRequest> shown = m_fields();
        if (shown && !m_plan.modules.contains(shown->address)) {
            for (int ch = 1; ch <= m_plan.channels; ++ch)
                emit channelSkipped(shown->address, ch, true);
        }
    }
    next();
    return true;
}

void TemperaturePass::next()
{
    // m_channel is the channel asked last, so with 3 channels the module is done when it stands at
    // 3. The next module then starts from 0.
    if (m_channel >= m_plan.channels) {
        endModule(true);
        ++m_module;
        m_channel = 0;
    }
    if (inRound() && m_module >= m_plan.modules.size())
        return end(true);
    // Without a module list the pass counts as module 0 alone, so 1 is its end.
    if (!inRound() && m_module > 0)
        return end(true);

    const Result<TemperatureRequest> fields = m_fields();
    if (!fields) {
        if (m_moduleOpen)
            endModule(false);
        return end(false, fields.refusal());
    }
    TemperatureRequest request = *fields;
    const int address = inRound() ? m_plan.modules.at(m_module) : request.address;
    // Compared afresh for each channel: an edited address can change which module of a round is
    // displayed while the round runs.
    const bool displayed = !inRound() || address == request.address;
    if (!m_moduleOpen) {
        m_moduleOpen = true;
        m_address = address;
        m_answered = false;
        if (inRound())
            emit moduleStarted(address);
    }
    // Raised before the submit, since channelDone() takes the channel from m_channel.
    const int channel = ++m_channel;
    request.address = quint8(address);
    request.channel = quint8(channel);
    LinkMaster::Handlers handlers;
    handlers.written = [this, address, channel, displayed](const LinkExchange& exchange) {
        emit channelWritten(address, channel, displayed, exchange);
    };
    handlers.done = [this, address, displayed](const LinkExchange& exchange) {
        channelDone(exchange, address, displayed);
    };
    if (m_link.submit(TemperatureReadRequest(request, kPassChannelWaitMs), this, std::move(handlers)) == 0) {
        endModule(false);
        end(false);
    }
}

void TemperaturePass::channelDone(const LinkExchange& exchange, int address, bool displayed)
{
    switch (exchange.end) {
    case RequestEnd::Cancelled:
    case RequestEnd::PortClosed:
    case RequestEnd::Lost:
        endModule(false);
        return end(false);
    case RequestEnd::Refused:
    case RequestEnd::LineBusy:
    case RequestEnd::Answered:
        break;
    }
    emit channelRead(address, m_channel, displayed, exchange);
    const ReplyStatus status = exchange.reply.verdict.status;
    // An exception reply counts as well, as it shows that a module is there.
    const bool answered = exchange.end == RequestEnd::Answered
        && (status == ReplyStatus::Ok || status == ReplyStatus::Exception);
    m_answered = m_answered || answered;
    // A timeout after some bytes is not silence: something was on the line, so the module keeps
    // its turn.
    const bool silent = exchange.end == RequestEnd::Answered && status == ReplyStatus::Timeout
        && exchange.reply.verdict.received == 0;
    // Tested after each request, not just the first: with 5 channels, a damaged reply on 1 and
    // silence on 2 skip 3 to 5. Once a module has answered, later silence skips nothing.
    if (inRound() && silent && !m_answered) {
        // Nothing at this address answers: the round goes on without it.
        for (int ch = m_channel + 1; ch <= m_plan.channels; ++ch)
            emit channelSkipped(address, ch, displayed);
        endModule(false);
        ++m_module;
        m_channel = 0;
    }
    next();
}

void TemperaturePass::endModule(bool complete)
{
    if (!m_moduleOpen)
        return;
    m_moduleOpen = false;
    if (inRound())
        emit moduleFinished(m_address, complete, m_answered);
}

void TemperaturePass::end(bool complete, const QString& refusal)
{
    if (!m_running)
        return;
    m_running = false;
    emit finished(complete, refusal);
}

} // namespace kx
