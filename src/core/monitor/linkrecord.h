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
        Stray,   // bytes no request was waiting for, or not the answer to the one that waited: "多余字节"
        Echo,    // the request itself, come back: "回显"
    };

    Type type = Type::Request;
    RequestKind kind = RequestKind::Other; // Request, Reply: what the request asked
    qint64 time = 0;       // ms since the epoch: written, the last byte received, the first stray byte, the echo's last byte
    int elapsedMs = -1;    // Reply: from the request written to its last byte (Timeout: to the end of the wait)
    quint64 serial = 0;    // Request, Reply, Echo: the number of the request (Stray: of the one waiting, or 0)
    QByteArray request;    // Request, Reply, Echo: the request frame
    QByteArray bytes;      // Request: the frame; Reply: the bytes checked; Stray, Echo: the bytes
    ReplyVerdict verdict;  // Reply
};

} // namespace kx
