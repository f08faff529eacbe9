#pragma once
#include "core/protocol/replycheck.h"

#include <QByteArray>
#include <QtGlobal>

namespace kx {

// One frame on the line as the request transaction saw it: a request it
// wrote, the verdict on the reply to one (also when nothing came), or bytes
// that arrived with no request waiting for them. Facts only; the monitor
// makes the texts.
struct LinkRecord {
    enum class Type : quint8 {
        Request, // a frame written
        Reply,   // the reply to a request, checked (Timeout: nothing came)
        Stray,   // bytes no request was waiting for: "多余字节"
    };

    Type type = Type::Request;
    RequestKind kind = RequestKind::Other; // Request, Reply: what the request asked
    qint64 time = 0;       // ms since the epoch: written, the last byte received, the first stray byte
    int elapsedMs = -1;    // Reply: from the request written to its last byte (Timeout: to the end of the wait)
    quint64 serial = 0;    // Request, Reply: the number of the request
    QByteArray request;    // Request, Reply: the request frame
    QByteArray bytes;      // Request: the frame; Reply: the bytes checked; Stray: the bytes
    ReplyVerdict verdict;  // Reply
};

} // namespace kx
