// The settings-file readers and the module-settings check on any content.
#include "core/common/boxnumber.h"
#include "core/settings/settingsfile.h"
#include "fuzzinput.h"

#include <cstdlib>

using namespace kx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const SettingsLoad<CommSettings> comm = ParseCommSettings(content);
    const SettingsLoad<ModuleSettings> module = ParseModuleSettings(content);
    // What a settings file yields is always usable by the window.
    if (module.values.ChannelCount < 1 || module.values.ChannelCount > 10 || module.values.SensorsPerChannel < 1
        || module.values.SensorsPerChannel > 160 || comm.values.BaudRate < 1)
        std::abort();
    FuzzInput input(data, size);
    const QString a = input.text(), c = input.text(), s = input.text(), m = input.text();
    const Result<QByteArray> line = CheckModuleSettings(a, c, s, m);
    if (line && !line->endsWith("\r\n"))
        std::abort();
    (void)BoxInterval(a, QStringLiteral("x"));
    (void)BoxByte(c, Rounding::HalfEven, QStringLiteral("x"));
    return 0;
}
