#pragma once
#include "core/protocol/frames.h"
#include "core/protocol/linetiming.h"
#include "core/protocol/replycheck.h"

#include <QByteArray>
#include <QString>

// Every request the module speaks, in one table: how long its reply is, how
// long it is waited for, how the reply is checked and how the link monitor
// names it. The frames themselves are built in frames.cpp.
//
// Adding a request: a RequestKind, its frame builder (frames.h), its row in
// requests.cpp and a builder of its Request below, a decoder of its reply,
// and the simulator's answer (sim/module.cpp); then the operation that sends
// it and its button.
namespace kx {

// A request ready for the line.
struct Request {
    RequestKind kind = RequestKind::Other;
    QByteArray frame;
    int replyLength = 0;           // the whole reply, CRC included
    quint32 waitMs = kAnswerWaitMs; // the least the reply is waited for

    // The reply the request expects: address, function code, length.
    ExpectedReply expected() const { return ExpectedReplyFor(kind, frame, replyLength); }
};

// What the tool knows of one kind of request.
struct RequestType {
    RequestKind kind;
    // The reply's length, from the request's own bytes (a count in it, or
    // fixed).
    int (*replyLength)(const QByteArray& frame);
    // The designed wait for the reply.
    quint32 waitMs;
    // A register reply states its data bytes in byte 2: the check compares
    // it (by its low 8 bits) with twice the register count asked.
    bool statesByteCount;
    // What the link monitor says the frame is: "读温度 设备1 通道4 1–40#".
    QString (*describe)(const QByteArray& frame);
};

// The row of a kind (the row of Other for a kind without one of its own).
const RequestType& TypeOf(RequestKind kind);

// A request of a kind from its frame, with the kind's reply length and wait.
Request MakeRequest(RequestKind kind, const QByteArray& frame);

// The requests the operations send.
// A temperature read; the single-channel read waits kSingleReadWaitMs, a
// channel of the all-channel pass kPassChannelWaitMs.
Request TemperatureReadRequest(const TemperatureRequest& fields, quint32 waitMs);
Request SearchRequest(quint8 address, quint8 firstChannel, quint8 channelCount);
Request ReadBackRequest(quint8 address, quint8 channel, quint8 count);
Request ReadInRequest(quint8 address, quint8 channel, quint8 position);
Request WriteSerialRequest(quint8 address, quint8 channel, quint8 position, const SerialBytes& serial);
Request AddressReadRequest();
// The bus scan's probe: sensor 1 of channel 1, waited for no longer than
// the line and the module's answer time need.
Request ProbeRequest(quint8 address);

} // namespace kx
