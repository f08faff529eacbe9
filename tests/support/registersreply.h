#pragma once
#include "core/protocol/crc16.h"

#include <QByteArray>

// A module's reply to a temperature read of `count` registers:
// base + channel * 100 + k in register k.
inline QByteArray RegistersReply(int address, int channel, int count = 3, int base = 2000)
{
    QByteArray reply;
    reply.append(char(address));
    reply.append('\x03');
    reply.append(char(2 * count));
    for (int k = 0; k < count; ++k) {
        const int value = base + channel * 100 + k;
        reply.append(char(value >> 8));
        reply.append(char(value & 0xFF));
    }
    return kx::WithCrc(reply);
}
