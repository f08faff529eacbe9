#pragma once

namespace kx {

// The window's own record that the port has been opened: set by the port
// start-up and the port controls, read by the single-channel cycle. Every
// sender asks the port itself whether it is open.
struct PortFlag {
    bool PortOpenFlag = false;
};

} // namespace kx
