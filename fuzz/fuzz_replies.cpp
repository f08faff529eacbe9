// Every reply decoder and listing builder on any reply and any box texts,
// and the hex text of the bytes.
#include "core/acquisition/temperaturedecode.h"
#include "core/config/addressreply.h"
#include "core/protocol/crc16.h"
#include "core/protocol/frames.h"
#include "core/protocol/replycheck.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialcheck.h"
#include "core/serials/serialnumberlistings.h"
#include "core/serials/serialwrite.h"
#include "fuzzinput.h"

#include <cstdlib>

using namespace kx;

// Only a crash or an abort() reports a broken rule. Results cast to void are computed just to run
// the code behind them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // The order of these reads fixes the input's layout: three texts, each ended by 0x1F, then two
    // bytes, then the reply. With fewer than three separators, a text takes all that is left, so
    // the later texts and the reply are empty and both bytes are 0.
    const QString box1 = input.text(), box2 = input.text(), box3 = input.text();
    const int maxLength = input.byte();
    const quint8 first = input.byte();
    const QByteArray reply = input.rest();

    const QStringList texts = TemperatureTexts(reply, maxLength, QStringLiteral("."));
    // Five bytes of a reply carry no values and each text needs two more: 9 bytes allow at most 2
    // texts, 6 bytes none. qMax keeps the bound at 0 for replies shorter than 5 bytes, where the
    // division can go negative.
    if (texts.size() > maxLength || texts.size() > qMax(0, (int(reply.size()) - 5) / 2))
        std::abort();
    (void)AddressFromReply(reply);
    (void)SerialText(reply, first);

    // The listing builders share this window, so each later one runs on whatever state the earlier
    // ones left.
    ObservationText window;
    WriteSearchListing(window, SearchBoxes{box1, box2, box3}, first, reply);
    ReadBackTable serials;
    (void)WriteReadBackListing(window, ReadBackBoxes{box1, box2, box3}, reply, serials);
    WriteManualReadListing(window, ManualReadRequest{first, quint8(maxLength), first}, reply);
    AppendWriteResult(window, box1, box2, reply);
    (void)HexByte(box3);
    (void)NextReadPosition(box1.size() - 3.5, maxLength);
    (void)StepNext(box1, maxLength, first - 100);
    (void)StepAutoImport(box2, maxLength, first - 100);

    // The reply check: a reply that passes has the length its request expects.
    for (RequestKind kind : {RequestKind::Temperature, RequestKind::Search, RequestKind::ReadBack,
                             RequestKind::ManualRead, RequestKind::WriteSerial, RequestKind::ReadAddress}) {
        // The frame and the length come from the same count, so 10 sensors expect 25 bytes. The
        // other kinds get this temperature frame too.
        const ExpectedReply expected = ExpectedReplyFor(kind, TemperatureReadFrame({first, 3, 1, 0, quint8(maxLength)}),
                                                        2 * maxLength + 5);
        const ReplyVerdict verdict = CheckReply(expected, reply);
        if (verdict.ok() && reply.size() != expected.length)
            std::abort();
        (void)ExceptionName(verdict.exceptionCode);
    }
    const QList<SerialCheck> checks = CheckSerials({box1, box2, box3});
    // One check per box is required, even when boxes are empty or hold the same text.
    if (checks.size() != 3)
        std::abort();
    for (const SerialCheck& check : checks)
        (void)DuplicateText(check.sameAs);

    // The hex lines: three characters a byte, two hex digits each.
    const QString request = RequestLine(reply);
    const QString shown = ReplyLine(reply);
    if (request.size() != 3 * reply.size() || shown.size() != 3 * reply.size())
        std::abort();
    for (char b : reply) {
        // char may be signed, so the cast keeps a byte such as 0xFF at 255 instead of -1.
        if (FormatHex(static_cast<quint8>(b)).size() != 2)
            std::abort();
    }
    return 0;
}
