#pragma once
#include "core/protocol/requests.h"
#include "link/linkmaster.h"

#include <QObject>

namespace kx {

// The requests of one operation of the operator's (a single-channel read, a
// search, a read-back, a read-in, a write, the address read). Each goes into
// the link's queue: while an all-channel pass runs it goes out at the next
// channel boundary, and the pass then finishes its channels. What came of it
// is reported once its verdict is in; only an answer that passed the check
// is for the operation's decoder.
class OperationLink : public QObject {
    Q_OBJECT
public:
    explicit OperationLink(LinkMaster& link, QObject* parent = nullptr);

    // Queues the request; false when the port is closed (nothing is sent).
    bool send(const Request& request);
    // One of its requests is waiting or on the line.
    bool busy() const { return m_outstanding > 0; }

    LinkMaster& link() { return m_link; }

signals:
    void written(const kx::LinkExchange& exchange);
    void finished(const kx::LinkExchange& exchange);

private:
    LinkMaster& m_link;
    int m_outstanding = 0;
};

} // namespace kx
