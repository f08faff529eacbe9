/*
 * Answers the request frames sent to the simulated modules. Line::handle() drops short or corrupt
 * frames, finds the module by address and hands the frame to Module::answer(), which picks a
 * handler by function code; the handler returns a finished reply with its CRC. The handlers share
 * the serial-number memory of each channel: search, read-in and write requests change it, while
 * temperature and read-back requests go through it. The sensor lists are filled in the constructor
 * and only read afterwards.
 */
#include "module.h"

#include "crc.h"

namespace kxsim {

namespace {

// Plain char may be signed, and then 0xFA would come out as -6 and never match address 250; the
// cast keeps bytes in 0..255.
quint8 byteAt(const QByteArray& frame, int index)
{
    return quint8(frame.at(index));
}

// Starts a reply without a CRC, which the caller adds last, once the data is complete. The address
// is copied from the request, so a request to 250 is answered as 250 and not with the module's own
// address.
QByteArray replyHead(const QByteArray& request, quint8 second, quint8 third)
{
    QByteArray head;
    head.append(request.at(0));
    head.append(char(second));
    head.append(char(third));
    return head;
}

void appendSerial(QByteArray& bytes, const Serial& serial)
{
    for (quint8 byte : serial)
        bytes.append(char(byte));
}

bool validChannel(int channel)
{
    return channel >= 1 && channel <= kChannelCount;
}

bool validPosition(int position)
{
    return position >= 1 && position <= kMemorySize;
}

} // namespace

// Setting the top bit turns function 0x22 into 0xA2, which tells the master that the next byte is
// an error code and not data.
QByteArray exceptionReply(const QByteArray& request, quint8 code)
{
    QByteArray reply;
    reply.append(request.at(0));
    reply.append(char(byteAt(request, 1) | 0x80));
    reply.append(char(code));
    return withCrc(reply);
}

// Sensors that are not recognised count too, so a channel whose only wired sensor is unreadable
// can still be read in.
int Module::Channel::sensorsOnBus() const
{
    int count = 0;
    for (const Sensor& sensor : sensors)
        count += sensor.onBus ? 1 : 0;
    return count;
}

// A sensor that is not wired stays in the list and in the commissioned memory, so the numbers
// after it do not shift: with 3:7 off the bus, sensor 8 of channel 3 is still at position 8.
Module::Module(const ModuleSetup& setup, const LineSetup& line, SensorFactory& factory)
    : m_address(setup.address), m_fixed(line.fixed)
{
    for (int c = 0; c < kChannelCount; ++c) {
        Channel& channel = m_channels[size_t(c)];
        channel.memory.fill(kEmptySerial);
        for (int k = 1; k <= setup.sensors[size_t(c)]; ++k) {
            Sensor sensor = factory.make(m_address, c + 1, k);
            sensor.onBus = !setup.notWired.contains(SensorRef(c + 1, k));
            sensor.recognised = !setup.notRecognised.contains(SensorRef(c + 1, k));
            // The size before the append is the index the sensor is about to get; swapping these
            // two lines would make each entry point one too far.
            channel.bySerial.insert(serialKey(sensor.serial), int(channel.sensors.size()));
            channel.sensors.append(sensor);
            if (!line.blankMemory && k <= kMemorySize)
                channel.memory[size_t(k - 1)] = sensor.serial;
        }
    }
}

// The channel is not checked here, unlike in stored(), so the caller must keep to 1..10.
const QVector<Sensor>& Module::sensors(int channel) const
{
    return m_channels[size_t(channel - 1)].sensors;
}

// Positions out of range read as empty, which lets the reply loops run past 160 without checks of
// their own.
Serial Module::stored(int channel, int position) const
{
    if (!validChannel(channel) || !validPosition(position))
        return kEmptySerial;
    return m_channels[size_t(channel - 1)].memory[size_t(position - 1)];
}

QByteArray Module::answer(const QByteArray& request, qint64 nowMs)
{
    switch (byteAt(request, 1)) {
    case kFnReadTemperatures:
        return readTemperatures(request, nowMs);
    case kFnSearch:
        return search(request);
    case kFnReadAddress:
        return readAddress(request);
    case kFnSerialMemory:
        // Only function 0x22 has sub-functions; for the others byte 2 is a channel or a fixed
        // value that the handler checks itself.
        switch (byteAt(request, 2)) {
        case kSubReadIn:
            return readIn(request);
        case kSubReadBack:
            return readBack(request);
        case kSubWrite:
            return write(request);
        default:
            return exceptionReply(request, kIllegalFunction);
        }
    default:
        return exceptionReply(request, kIllegalFunction);
    }
}

// addr, 03, channel, first sensor, 0, count -> addr, 03, byte count, one
// register per position, high byte first.
QByteArray Module::readTemperatures(const QByteArray& request, qint64 nowMs) const
{
    const int channel = byteAt(request, 2);
    if (!validChannel(channel))
        return exceptionReply(request, kIllegalDataAddress);
    if (byteAt(request, 4) != 0)
        return exceptionReply(request, kIllegalDataValue);
    // First sensor 0 is taken as 1, so 0 with count 3 reads positions 1 to 3.
    const int first = qMax(1, int(byteAt(request, 3)));
    const int count = byteAt(request, 5);
    QByteArray reply = replyHead(request, kFnReadTemperatures, quint8(2 * count));
    // Every requested position gets a register. First 159 with count 4 covers 159 to 162, and the
    // last two hold kRegisterNoSensor.
    for (int position = first; position < first + count; ++position) {
        const quint16 value = temperatureRegister(channel, position, nowMs);
        reply.append(char(value >> 8));
        reply.append(char(value & 0xFF));
    }
    return withCrc(reply);
}

// Goes from position to stored serial to sensor, so a reading depends on what the memory holds.
// The order of the tests decides which code wins: empty position, then not wired, then not
// recognised.
quint16 Module::temperatureRegister(int channel, int position, qint64 nowMs) const
{
    const Serial serial = stored(channel, position);
    if (serial == kEmptySerial)
        return kRegisterNoSensor;
    const Channel& ch = m_channels[size_t(channel - 1)];
    // The lookup covers this channel only, so a stored serial that belongs to a sensor of another
    // channel reads as not wired.
    const int index = ch.bySerial.value(serialKey(serial), -1);
    if (index < 0 || !ch.sensors[index].onBus)
        return kRegisterNotWired;
    const Sensor& sensor = ch.sensors[index];
    if (!sensor.recognised)
        return kRegisterNotRecognised;
    // Fixed values belong to the position, while drifting ones follow the sensor when its serial
    // is stored elsewhere.
    const int t = m_fixed ? fixedTemperature(m_address, channel, position) : sensor.temperatureAt(nowMs);
    // The qualifier is needed because the member function of the same name hides the free one.
    return kxsim::temperatureRegister(t);
}

// addr, 06, 0C, first channel, 01, n -> addr, 06, 0C, one count per channel.
// Each searched channel's memory then holds the sensors found, from position 1.
QByteArray Module::search(const QByteArray& request)
{
    if (byteAt(request, 2) != kSearchCommand)
        return exceptionReply(request, kIllegalDataAddress);
    const int first = byteAt(request, 3);
    const int n = byteAt(request, 5);
    QByteArray reply = replyHead(request, kFnSearch, kSearchCommand);
    for (int channel = first; channel < first + n; ++channel) {
        // A channel outside 1..10 still gets its count byte, so the reply has n of them: first 9
        // with n 3 gives the counts of 9 and 10, then 0.
        if (!validChannel(channel)) {
            reply.append(char(0));
            continue;
        }
        Channel& ch = m_channels[size_t(channel - 1)];
        // Cleared first, since fewer sensors may be found than were stored. Sensors found are
        // packed without gaps: with 40 sensors and number 7 off the bus, number 8 moves to
        // position 7 and position 40 ends up empty.
        ch.memory.fill(kEmptySerial);
        int found = 0;
        for (const Sensor& sensor : qAsConst(ch.sensors)) {
            if (sensor.onBus && found < kMemorySize)
                ch.memory[size_t(found++)] = sensor.serial;
        }
        reply.append(char(found));
    }
    return withCrc(reply);
}

// addr, 22, 02, channel, 00, count -> addr, 22, 02, count x 8 serial bytes.
QByteArray Module::readBack(const QByteArray& request) const
{
    const int channel = byteAt(request, 3);
    if (!validChannel(channel))
        return exceptionReply(request, kIllegalDataAddress);
    const int count = byteAt(request, 5);
    QByteArray reply = replyHead(request, kFnSerialMemory, kSubReadBack);
    // Positions that are empty or beyond 160 are sent as kEmptySerial, so the reply length depends
    // on the count alone.
    for (int position = 1; position <= count; ++position)
        appendSerial(reply, stored(channel, position));
    return withCrc(reply);
}

// addr, 22, 01, channel, position, 04 -> addr, 22, 01, 8 serial bytes. Only a
// channel with exactly one sensor on its bus gives a serial (family 0x28),
// which is then stored at the position; none reads as all 00, several as all FF.
QByteArray Module::readIn(const QByteArray& request)
{
    const int channel = byteAt(request, 3);
    if (!validChannel(channel))
        return exceptionReply(request, kIllegalDataAddress);
    const int position = byteAt(request, 4);
    Channel& ch = m_channels[size_t(channel - 1)];
    const int onBus = ch.sensorsOnBus();
    Serial serial{};
    // The memory changes only when exactly one sensor is on the bus and the position is valid.
    // With one sensor and a bad position the reply is all 00, as if none were there.
    if (onBus > 1) {
        serial = kEmptySerial;
    } else if (onBus == 1 && validPosition(position)) {
        for (const Sensor& sensor : qAsConst(ch.sensors)) {
            if (sensor.onBus)
                serial = sensor.serial;
        }
        ch.memory[size_t(position - 1)] = serial;
    }
    QByteArray reply = replyHead(request, kFnSerialMemory, kSubReadIn);
    appendSerial(reply, serial);
    return withCrc(reply);
}

// addr, 22, 0C, channel, position, 8 serial bytes -> addr, 22, 0C, status,
// the 8 bytes. Status 0x28: stored; 0x00: channel or position out of range.
QByteArray Module::write(const QByteArray& request)
{
    const int channel = byteAt(request, 3);
    const int position = byteAt(request, 4);
    Serial serial{};
    for (int i = 0; i < 8; ++i)
        serial[size_t(i)] = byteAt(request, 5 + i);
    // A refused write gets a normal reply with status 0x00, not an exception. The serial itself is
    // not compared with the sensors: an unknown one is stored and then reads as not wired, and
    // kEmptySerial clears the position.
    const bool ok = validChannel(channel) && validPosition(position);
    if (ok)
        m_channels[size_t(channel - 1)].memory[size_t(position - 1)] = serial;
    QByteArray reply = replyHead(request, kFnSerialMemory, kSubWrite);
    reply.append(char(ok ? kFamilyTemperature : 0x00));
    appendSerial(reply, serial);
    return withCrc(reply);
}

// FA 25 02 00 00 01 -> FA 25 02 <device address> 00.
QByteArray Module::readAddress(const QByteArray& request) const
{
    if (request.mid(2, 4) != QByteArray::fromHex("02000001"))
        return exceptionReply(request, kIllegalDataAddress);
    // Byte 0 repeats the address used in the request, while the data carries the module's own:
    // module 17 answers FA 25 02 11 00 before the CRC.
    QByteArray reply = replyHead(request, kFnReadAddress, 0x02);
    reply.append(char(m_address));
    reply.append(char(0));
    return withCrc(reply);
}

Line::Line(const LineSetup& setup)
{
    // One factory serves all modules, in the order of the setup.
    SensorFactory factory(setup.seed);
    for (const ModuleSetup& module : setup.modules)
        m_modules.append(Module(module, setup, factory));
}

// The pointer refers to an element of m_modules, so it must not be kept across a change of that
// list.
Module* Line::moduleFor(int address)
{
    if (address == kWildcardAddress)
        return m_modules.isEmpty() ? nullptr : &m_modules.first();
    for (Module& module : m_modules) {
        if (module.address() == address)
            return &module;
    }
    return nullptr;
}

QByteArray Line::handle(const QByteArray& frame, qint64 nowMs)
{
    // Four bytes are the address, the function code and the CRC. A bad frame gets silence, as
    // MODBUS wants, and so does an address that no module has.
    if (frame.size() < 4 || !hasValidCrc(frame))
        return {};
    Module* module = moduleFor(byteAt(frame, 0));
    return module ? module->answer(frame, nowMs) : QByteArray();
}

} // namespace kxsim
