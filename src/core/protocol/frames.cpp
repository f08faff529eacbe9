#include "core/protocol/frames.h"
#include "core/protocol/crc16.h"

namespace kx {

namespace {
QByteArray SixByteFrame(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5)
{
    QByteArray frame(8, '\0');
    const quint8 bytes[6] = {b0, b1, b2, b3, b4, b5};
    for (int i = 0; i < 6; ++i)
        frame[i] = static_cast<char>(bytes[i]);
    StoreCrc(frame, 5);
    return frame;
}
} // namespace

QByteArray TemperatureReadFrame(const TemperatureRequest& request)
{
    return SixByteFrame(request.address, request.function, request.channel, request.start, 0, request.count);
}

QByteArray SearchFrame(quint8 address, quint8 firstChannel, quint8 channelCount)
{
    return SixByteFrame(address, 0x06, 0x0C, firstChannel, 0x01, channelCount);
}

QByteArray ReadBackFrame(quint8 address, quint8 channel, quint8 count)
{
    return SixByteFrame(address, 0x22, 0x02, channel, 0x00, count);
}

QByteArray ManualReadFrame(quint8 address, quint8 channel, quint8 position)
{
    return SixByteFrame(address, 0x22, 0x01, channel, position, 0x04);
}

QByteArray WriteSerialFrame(quint8 address, quint8 channel, quint8 position,
                            const SerialBytes& serial)
{
    QByteArray frame(15, '\0');
    frame[0] = static_cast<char>(address);
    frame[1] = 0x22;
    frame[2] = 0x0C;
    frame[3] = static_cast<char>(channel);
    frame[4] = static_cast<char>(position);
    for (int i = 0; i < 8; ++i)
        frame[5 + i] = static_cast<char>(serial[i]);
    StoreCrc(frame, 12);
    return frame;
}

QByteArray ReadAddressFrame()
{
    return SixByteFrame(0xFA, 0x25, 0x02, 0x00, 0x00, 0x01);
}

} // namespace kx
