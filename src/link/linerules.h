#pragma once
#include <QtGlobal>
#include <memory>

namespace kx {

class CommPort;

// What the rules count and drop: the port's receive buffer, for a master
// that reads the buffer itself, or what a reader that takes every byte as it
// comes (the request transaction) holds of the exchange.
class ReceivedBytes {
public:
    virtual ~ReceivedBytes() = default;
    virtual int count() = 0; // bytes received and not yet dropped
    virtual void drop() = 0;
};

// The rules of one exchange on the line, for a master that reads the
// receive buffer itself:
//  - a reply is waited for until all the bytes its request expects are in,
//    at the latest until its deadline: the designed wait or, when the line
//    needs longer for the request and the whole reply, that line time plus
//    the module's answer time;
//  - before the next request the line must fall quiet, and what arrives
//    until then is dropped, so that nothing of one reply is read in front of
//    the next: after a whole reply for the frame gap (3.5 characters: bytes
//    a module sends beyond its reply), after a reply that was not whole by
//    its deadline for kQuietLineMs (the module may still be sending it);
//    a line still busy after kQuietLineMaxMs is not written to.
// A reply names no request, so a module that begins to answer only after
// its deadline and after the line fell quiet cannot be told from the answer
// to the next request; the transaction therefore waits, after a missing or
// failed reply, for the line to stay quiet as long as that reply's deadline.
class LineRules {
public:
    // The rules on the port's receive buffer.
    explicit LineRules(CommPort& port);
    // The rules on what `received` holds; the waits wake when bytes arrive
    // at the port, after the readers connected before them took them.
    LineRules(CommPort& port, ReceivedBytes& received);
    ~LineRules();
    LineRules(const LineRules&) = delete;
    LineRules& operator=(const LineRules&) = delete;

    // Milliseconds a request of `requestBytes` may wait for a reply of
    // `expectedReplyBytes` at the port's baud rate.
    quint32 deadlineMs(quint32 designedMs, int expectedReplyBytes, int requestBytes = 8) const;

    // Waits with events until `expectedReplyBytes` are buffered or the
    // deadline has passed; true when the reply is whole. False at once when
    // the program is closing.
    bool awaitReply(int expectedReplyBytes, quint32 designedMs, int requestBytes = 8);

    // Drops what arrives until the line has been quiet for the gap that
    // follows a whole reply (`whole`) or a reply that missed its deadline.
    void settle(bool whole);

    // Waits until no byte has arrived for quietMs (kQuietLineMaxMs at the
    // most), dropping whatever arrives; a line already quiet for
    // `alreadyQuietMs` needs only the rest of it. False when bytes still
    // came after kQuietLineMaxMs (the line is busy), or the program is
    // closing.
    bool waitForQuietLine(quint32 quietMs, quint32 alreadyQuietMs = 0);

private:
    CommPort& m_port;
    std::unique_ptr<ReceivedBytes> m_ownBuffer;
    ReceivedBytes& m_received;
};

} // namespace kx
