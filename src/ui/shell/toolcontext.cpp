/*
 * Holds the steps the request handlers share: stopping the cycles, checking number boxes with a
 * message on refusal, and readying the transaction before a request is sent.
 */
#include "ui/shell/toolcontext.h"

#include "ui/acquisition/displaygrid.h"
#include "core/common/boxnumber.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "link/transaction.h"

#include <QLineEdit>
#include <QTimer>

namespace kx {

void ToolContext::stopTemperatureCycles()
{
    if (Timer7)
        Timer7->stop();
    if (Timer2)
        Timer2->stop();
}

void ToolContext::message(const QString& text) const
{
    dialogs->message(text, AppTitle());
}

bool ToolContext::beginRequest(int pendingRequest, const QLineEdit* guardBox, const QString& guardName)
{
    stopTemperatureCycles();
    status->setStateText(QString());
    grid->setColor(1, SensorsPerChannel(), Qt::red);
    transaction->PendingRequest = pendingRequest;
    transaction->RequestHexText.clear();

    // Text that is no number gives no value here and gets its own message, before the test for 0.
    const std::optional<double> guard = BoxNumber(guardBox->text());
    if (!guard) {
        message(BoxNotNumberMessage(guardName));
        return false;
    }
    // Floor makes 0.9 a 0, which is refused, while 1.9 counts as 1 and passes.
    if (ToWhole(*guard, Rounding::Floor) == 0) {
        message(ChannelGuardMessage());
        return false;
    }
    transaction->resetPort();
    return true;
}

std::optional<quint8> ToolContext::requestByte(const QLineEdit* box, const QString& name, bool halfEven) const
{
    const std::optional<quint8> value =
        BoxByte(box->text(), halfEven ? Rounding::HalfEven : Rounding::Floor);
    if (!value)
        message(BoxRangeMessage(name, 0, 255));
    return value;
}

void SetTimerInterval(QTimer* timer, int ms)
{
    // A QTimer with interval 0 would fire at each turn of the event loop, so 0 has to stop it.
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}

} // namespace kx
