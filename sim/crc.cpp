/*
 * Computes two table-driven checksums: a 16-bit one that closes a frame and an 8-bit one for
 * sensor serials. Both tables come from one template and are built at compile time, so a lookup
 * needs no setup call and does not depend on initialisation order. withCrc and hasValidCrc are two
 * halves of one format: one writes the low byte first and the other reads it back that way, so a
 * change of byte order has to be made in both.
 */
#include "crc.h"

#include <array>

namespace kxsim {

namespace {

// Both checksums here are reflected, so a byte-wide table step is
// crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8).
template <typename T> constexpr std::array<T, 256> reflectedTable(T poly)
{
    // The braces matter: before C++20 a constexpr function may not declare a variable without
    // initialising it.
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T crc = static_cast<T>(i);
        // Eight shifts, one per bit of the index, low bit first. With 0xA001, entry 1 goes 0xA001,
        // 0xF001, 0xD801, 0xCC01, 0xC601, 0xC301, 0xC181 and ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<T>((crc >> 1) ^ poly) : static_cast<T>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrc16Table = reflectedTable<quint16>(0xA001);
constexpr auto kCrc8Table = reflectedTable<quint8>(0x8C);

} // namespace

quint16 crc16(const quint8* data, int size)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < size; ++i)
        crc = static_cast<quint16>(kCrc16Table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

quint16 crc16(const QByteArray& bytes)
{
    return crc16(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size()));
}

QByteArray withCrc(QByteArray frame)
{
    // Taken before the first append, because the checksum must not cover its own bytes. `frame` is
    // a by-value copy, so the caller's array keeps its length.
    const quint16 crc = crc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

bool hasValidCrc(const QByteArray& frame)
{
    // The shortest frame that can pass is one data byte plus two CRC bytes. Without this check the
    // two bytes FF FF would pass, since the CRC of no data is the initial value 0xFFFF.
    if (frame.size() < 3)
        return false;
    const quint16 crc = crc16(reinterpret_cast<const quint8*>(frame.constData()), int(frame.size()) - 2);
    return quint8(frame.at(frame.size() - 2)) == (crc & 0xFF) && quint8(frame.at(frame.size() - 1)) == (crc >> 8);
}

quint8 onewireCrc8(const quint8* data, int size)
{
    quint8 crc = 0;
    // The general step shrinks here: shifting an 8-bit value right by 8 leaves 0, so the second
    // term drops out, and the index of two xored bytes already lies in 0..255 without a mask.
    for (int i = 0; i < size; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return crc;
}

} // namespace kxsim
