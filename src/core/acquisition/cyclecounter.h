#pragma once
#include <QtGlobal>

namespace kx {

// The single-channel cycle counter at a tick, before the tick counts: a
// counter past 65535 starts again at 0.
constexpr qint64 kCounterLimit = 65535;
constexpr qint64 CounterAtTick(qint64 shown) { return shown > kCounterLimit ? 0 : shown; }

} // namespace kx
