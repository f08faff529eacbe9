// The receive path: one request of each kind, and a random byte stream cut
// at random points arriving for it as the port hands it over. Whatever
// arrives, a decoder sees only a reply that passes the check of its request,
// at most once, and the transaction ends in a sound state.
#include "core/protocol/frames.h"
#include "core/protocol/replycheck.h"
#include "fuzzinput.h"
#include "link/transaction.h"
#include "memorycommport.h"
#include "silentlinkview.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace kx;

namespace {

struct Kind {
    int pending;
    RequestKind kind;
};
constexpr Kind kKinds[] = {
    {PendingTemperature, RequestKind::Temperature}, {PendingManualRead, RequestKind::ManualRead},
    {PendingReadBack, RequestKind::ReadBack},       {PendingWriteSerial, RequestKind::WriteSerial},
    {PendingSearch, RequestKind::Search},           {PendingAddress, RequestKind::ReadAddress},
};

// The request of `kind` for module `address` with `count` (channels,
// registers or serial numbers, at least 1), and the length of its reply.
std::pair<QByteArray, int> RequestFor(RequestKind kind, quint8 address, quint8 count)
{
    switch (kind) {
    case RequestKind::Temperature:
        return {TemperatureReadFrame({address, 3, 1, 0, count}), RegisterReplyLength(count)};
    case RequestKind::ManualRead:
        return {ManualReadFrame(address, 1, count), 13};
    case RequestKind::ReadBack:
        return {ReadBackFrame(address, 1, count), ReadBackReplyLength(count)};
    case RequestKind::WriteSerial:
        return {WriteSerialFrame(address, 1, count, SerialBytes{}), 14};
    case RequestKind::Search:
        return {SearchFrame(address, 1, count), SearchReplyLength(count)};
    default:
        return {ReadAddressFrame(), 7};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    FuzzInput input(data, size);
    const Kind kind = kKinds[input.byte() % std::size(kKinds)];
    const quint8 address = quint8(1 + input.byte() % 247);
    const quint8 count = quint8(1 + input.byte() % 160);
    const bool caller = input.byte() & 1; // the all-channel pass takes its reply itself
    const QByteArray stream = input.rest();

    MemoryCommPort port;
    port.setCommPort(4);
    port.setPortOpen(true);
    port.OpenOnComm();
    SilentLinkView view;
    Transaction transaction(port, view);

    const std::pair<QByteArray, int> request = RequestFor(kind.kind, address, count);
    const QByteArray& frame = request.first;
    const int length = request.second;
    const ExpectedReply expected = ExpectedReplyFor(kind.kind, frame, length);
    int decoded = 0;
    transaction.setDecoder(kind.pending, [&](const QByteArray& reply) {
        ++decoded;
        if (!CheckReply(expected, reply).ok() || reply.size() != length)
            std::abort();
        return true;
    });

    quint64 serial = 0;
    if (caller) {
        serial = transaction.transmit({frame, kind.kind, length, kPassChannelWaitMs, Transaction::Delivery::Caller});
    } else {
        transaction.PendingRequest = kind.pending;
        transaction.resetPort();
        transaction.send(frame, length, length);
    }

    // The stream in pieces: each piece's length is its first byte, 0 to 31.
    int at = 0;
    while (at < stream.size()) {
        const int piece = 1 + quint8(stream.at(at)) % 32;
        port.inject(stream.mid(at + 1, piece));
        at += 1 + piece;
    }

    if (decoded > 1 || (caller && decoded != 0))
        std::abort();
    if (caller && !transaction.waitingForReply()) {
        // The verdict is in: the pass takes the reply as it came.
        const std::optional<LinkRecord> record = transaction.awaitReply(serial);
        if (!record || (record->verdict.ok() && record->bytes.size() != length))
            std::abort();
    }
    // An exchange still open has taken fewer bytes than its reply's length.
    if (transaction.waitingForReply() && transaction.receivedCount() >= length)
        std::abort();
    return 0;
}
