#pragma once

namespace kx {

// Makes the tool's font the application's: 9 point, in a CJK face where one
// is installed, since the tool's texts are Chinese.
void UseToolFont();

} // namespace kx
