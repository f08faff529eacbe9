#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kx {

// The device address in the answer to the address read: the decimal text of
// byte 3 when byte 1 is the function code 0x25; nothing for any other reply
// or one too short to hold the address.
std::optional<QString> AddressFromReply(const QByteArray& reply);

} // namespace kx
