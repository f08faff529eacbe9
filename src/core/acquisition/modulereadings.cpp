/*
 * Keeps one Readings per module address, made by store() on first use, even when a const lookup
 * through of() asks for it. Calls are passed on to the store of their address, whose signals come
 * back out with the address added.
 */
#include "core/acquisition/modulereadings.h"

namespace kx {

ModuleReadings::ModuleReadings(int sensorsPerChannel, QObject* parent)
    : QObject(parent)
    , m_sensors(sensorsPerChannel)
{
}

ModuleReadings::~ModuleReadings() = default;

Readings& ModuleReadings::store(int address) const
{
    std::unique_ptr<Readings>& slot = m_stores[address];
    if (!slot) {
        slot = std::make_unique<Readings>(m_sensors);
        auto* self = const_cast<ModuleReadings*>(this);
        connect(slot.get(), &Readings::channelChanged, self,
                [self, address](int channel) { emit self->channelChanged(address, channel); });
        connect(slot.get(), &Readings::allChanged, self, [self, address] { emit self->moduleChanged(address); });
    }
    return *slot;
}

const Readings& ModuleReadings::of(int address) const
{
    return store(address);
}

void ModuleReadings::blank(int address, int channel)
{
    store(address).blank(channel);
}

void ModuleReadings::record(const ChannelReading& reading)
{
    store(reading.address).record(reading);
}

void ModuleReadings::passStarted(int address)
{
    store(address).passStarted();
}

void ModuleReadings::passFinished(int address, bool complete, bool answered)
{
    // The answer is kept even when the store has no open pass, in which case no signal follows.
    m_answers.insert(address, answered ? Answer::Answered : Answer::Silent);
    // The store tells of every channel once the answer is in.
    store(address).passFinished(complete);
}

void ModuleReadings::cycleStopped()
{
    // Only stores made so far are marked; the answers stay as they were.
    for (auto& entry : m_stores)
        entry.second->cycleStopped();
}

} // namespace kx
