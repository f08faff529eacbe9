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
