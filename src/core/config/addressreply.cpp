/*
 * Picks the device address out of a raw reply frame, testing length before content.
 */
#include "core/config/addressreply.h"

namespace kx {

namespace {
constexpr quint8 kFnReadAddress = 0x25;
}

std::optional<QString> AddressFromReply(const QByteArray& reply)
{
    if (reply.size() < 4 || static_cast<quint8>(reply.at(1)) != kFnReadAddress)
        return std::nullopt;
    // Read unsigned, so 0xF7 gives 247, not -9.
    return QString::number(static_cast<quint8>(reply.at(3)));
}

} // namespace kx
