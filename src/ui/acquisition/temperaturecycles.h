#pragma once

namespace kx {

// What the other operations ask of the temperature readers before they use
// the line: both cycles stopped, and the first boxes of group 1 red, as the
// serial-number and address requests do.
class TemperatureCycles {
public:
    virtual ~TemperatureCycles() = default;
    // Stops the single-channel cycle (Timer2) and the all-channel cycle (Timer7).
    virtual void stopCycles() = 0;
    // The first SensorsPerChannel boxes of temperature group 1 get red text.
    virtual void paintFirstGroupRed() = 0;
};

} // namespace kx
