#pragma once
#include "answeringport.h"

#include "core/protocol/linetiming.h"

// A module's answer to the request just written, whole as the port hands it
// on: the request's line time, the module's few milliseconds, and the
// answer's own line time (its first byte cannot come before the request has
// left the line).
inline void AnswerAsModule(AnsweringPort& port, const QByteArray& answer, int moreMs = 3)
{
    port.reply(answer, int(kx::LineTimeMs(int(answer.size()), port.baudRate())) + moreMs);
}

// The same answer in two pieces, the first `split` bytes and the rest, each
// handed on once its last byte has come over the line.
inline void AnswerInTwoPieces(AnsweringPort& port, const QByteArray& answer, int split, int moreMs = 3)
{
    const int baud = port.baudRate();
    const int requestMs = int(kx::LineTimeMs(int(port.written.value(port.written.size() - 1).size()), baud)) + moreMs;
    port.injectLater(answer.left(split), requestMs + int(kx::LineTimeMs(split, baud)));
    port.injectLater(answer.mid(split), requestMs + int(kx::LineTimeMs(int(answer.size()), baud)));
}
