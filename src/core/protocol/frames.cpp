/*
 * Builds the requests as byte arrays that already carry their CRC. The short ones share one helper
 * that lays out six bytes and lets StoreCrc fill the last two, while the serial-number write fills
 * its own fifteen. Arguments go into the frame as given.
 */
#include "core/protocol/frames.h"
#include "core/protocol/crc16.h"

namespace kx {

QByteArray SixByteFrame(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5)
{
    QByteArray frame(8, '\0');
    const quint8 bytes[6] = {b0, b1, b2, b3, b4, b5};
    for (int i = 0; i < 6; ++i)
        frame[i] = static_cast<char>(bytes[i]);
    // Index 5 is the last byte covered, so the CRC lands in bytes 6 and 7. It has to follow the
    // loop, as it is computed from the bytes stored there.
    StoreCrc(frame, 5);
    return frame;
}

QByteArray TemperatureReadFrame(const TemperatureRequest& request)
{
    return SixByteFrame(request.address, request.function, request.channel, request.start, 0, request.count);
}

QByteArray SearchFrame(quint8 address, quint8 firstChannel, quint8 channelCount)
{
    return SixByteFrame(address, code::kWriteRegister, code::kSearchCommand, firstChannel, 0x01, channelCount);
}

QByteArray ReadBackFrame(quint8 address, quint8 channel, quint8 count)
{
    return SixByteFrame(address, code::kSerialMemory, code::kReadStored, channel, 0x00, count);
}

QByteArray ManualReadFrame(quint8 address, quint8 channel, quint8 position)
{
    return SixByteFrame(address, code::kSerialMemory, code::kReadWiredSensor, channel, position, 0x04);
}

QByteArray WriteSerialFrame(quint8 address, quint8 channel, quint8 position,
                            const SerialBytes& serial)
{
    QByteArray frame(15, '\0');
    frame[0] = static_cast<char>(address);
    frame[1] = static_cast<char>(code::kSerialMemory);
    frame[2] = static_cast<char>(code::kWriteStored);
    frame[3] = static_cast<char>(channel);
    frame[4] = static_cast<char>(position);
    for (int i = 0; i < 8; ++i)
        frame[5 + i] = static_cast<char>(serial[i]);
    // Five leading bytes and eight serial bytes occupy 0 to 12; the CRC takes 13 and 14.
    StoreCrc(frame, 12);
    return frame;
}

QByteArray ReadAddressFrame()
{
    return SixByteFrame(0xFA, code::kReadAddress, 0x02, 0x00, 0x00, 0x01);
}

QByteArray ProbeFrame(quint8 address)
{
    return TemperatureReadFrame({address, code::kReadRegisters, 1, 1, 1});
}

} // namespace kx
