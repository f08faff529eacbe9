/*
 * Checks the boxes of a request and turns them into bytes. begin resets the cycles and the display
 * before it tests its guard box, and requestBytes reads three more boxes. Both show a refusal
 * themselves, so the caller only has to stop.
 */
#include "ui/shell/requestpreamble.h"

#include "ui/shell/statusview.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QLineEdit>

namespace kx {

RequestPreamble::RequestPreamble(TemperatureCycles& cycles, LinkView& status, Dialogs& dialogs)
    : m_cycles(cycles)
    , m_status(status)
    , m_dialogs(dialogs)
{
}

bool RequestPreamble::begin(const NamedBox& guard)
{
    m_cycles.stopCycles();
    m_status.setStateText(QString());
    m_cycles.paintFirstGroupRed();

    const std::optional<double> number = BoxNumber(guard.box->text());
    if (!number) {
        m_dialogs.tell(BoxNotNumberMessage(guard.name));
        return false;
    }
    // Floor turns 0.5 into 0, which is refused, while -0.5 becomes -1 and passes.
    if (ToWhole(*number, Rounding::Floor) == 0) {
        m_dialogs.tell(ChannelGuardMessage());
        return false;
    }
    return true;
}

Result<std::array<quint8, 3>> RequestPreamble::requestBytes(const std::array<NamedBox, 3>& boxes,
                                                           Rounding rounding)
{
    std::array<quint8, 3> bytes{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The first box refused ends the loop, so one call shows at most one message.
        const Result<quint8> value = BoxByte(boxes[i].box->text(), rounding, boxes[i].name);
        if (!value) {
            m_dialogs.tell(value.refusal());
            return Refuse(value.refusal());
        }
        bytes[i] = *value;
    }
    return bytes;
}

} // namespace kx
