#pragma once
#include "core/protocol/requests.h"
#include "link/linkmaster.h"
#include "ui/shell/statusview.h"

#include <QObject>
#include <functional>

namespace kx {

// How the status frame shows an operator's request and what came of it:
//  - when it goes out: its light (green, yellow for a temperature read),
//    the request line in txtCommand, the waiting text in txtState and an
//    empty result line;
//  - a reply that passes the check: its line in txtState and the result
//    line; the decoder runs, and the green light comes to the front unless
//    the decoder says it ended early;
//  - a reply that fails the check: its bytes as they came, the red light
//    and the result line;
//  - no reply: the result line only (the waiting text and the light stay);
//  - not written (the port refused it, or the line never fell quiet): the
//    red light.
class RequestShow {
public:
    // False: the decoder ended the handling early (the light stays).
    using Decoder = std::function<bool(const QByteArray& reply)>;

    explicit RequestShow(LinkView& view) : m_view(view) {}

    void written(const LinkExchange& exchange, Light light);
    // True when the reply passed the check (and, when given, was decoded).
    // Without `showReplyLine` a reply that passes is shown by its decoder
    // alone.
    bool done(const LinkExchange& exchange, const Decoder& decoder, bool showReplyLine = true);

    LinkView& view() { return m_view; }

private:
    LinkView& m_view;
};

// Sends the operator's requests one operation at a time: each goes into the
// link's queue (during an all-channel pass it goes out at the next channel
// boundary) and is shown with RequestShow.
class OperatorRequests : public QObject {
    Q_OBJECT
public:
    OperatorRequests(LinkMaster& link, LinkView& view, QObject* parent = nullptr);

    // The request line goes into txtCommand at once. When the port is
    // closed: the red light, nothing is sent, false.
    bool send(const Request& request, RequestShow::Decoder decoder, Light light = Light::Green);
    // Requests of the operator's waiting or on the line.
    int outstanding() const { return m_outstanding; }

    LinkMaster& link() { return m_link; }
    LinkView& view() { return m_show.view(); }

signals:
    void finished(const kx::LinkExchange& exchange);

private:
    LinkMaster& m_link;
    RequestShow m_show;
    int m_outstanding = 0;
};

} // namespace kx
