#pragma once
#include "core/common/boxnumber.h"

#include <QString>
#include <array>

class QLineEdit;

namespace kx {

class Dialogs;
class LinkView;
class TemperatureCycles;

// A box of a request and the name its refusal message gives it.
struct NamedBox {
    const QLineEdit* box;
    QString name;
};

// The opening steps the serial-number and address requests share.
class RequestPreamble {
public:
    RequestPreamble(TemperatureCycles& cycles, LinkView& status, Dialogs& dialogs);

    // Both cycles stopped, txtState cleared, the first boxes of group 1 red;
    // then the guard: the number in the guard box cut to a whole number
    // must not be 0 (nor be no number at all). A failed guard shows its
    // message and gives false; the steps before it stay done.
    bool begin(const NamedBox& guard);

    // The three variable bytes of a request, each made whole as the request
    // states; a box that holds no byte shows its refusal and gives nothing.
    Result<std::array<quint8, 3>> requestBytes(const std::array<NamedBox, 3>& boxes, Rounding rounding);

    Dialogs& dialogs() { return m_dialogs; }

private:
    TemperatureCycles& m_cycles;
    LinkView& m_status;
    Dialogs& m_dialogs;
};

} // namespace kx
