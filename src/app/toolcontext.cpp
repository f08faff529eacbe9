/*
 * Shared steps of the tool's requests: stopping the cycles, checking input boxes and telling the
 * user what is wrong with them.
 */
#include "app/toolcontext.h"

#include "acquisition/displaygrid.h"
#include "app/boxnumber.h"
#include "app/dialogs.h"
#include "app/statusview.h"
#include "app/texts.h"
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

// False means the user has been told why and no request may follow. The cycles are stopped and the
// pending request replaced even then; the port is reset only once the guard box has passed.
bool ToolContext::beginRequest(int pendingRequest, const QLineEdit* guardBox, const QString& guardName)
{
    stopTemperatureCycles();
    status->setStateText(QString());
    grid->setColor(1, SensorsPerChannel(), Qt::red);
    transaction->PendingRequest = pendingRequest;
    transaction->RequestHexText.clear();

    const std::optional<double> guard = BoxNumber(guardBox->text());
    if (!guard) {
        message(BoxNotNumberMessage(guardName));
        return false;
    }
    // The value is rounded down first, so 0.7 is refused like 0.
    if (ToWhole(*guard, Rounding::Floor) == 0) {
        message(ChannelGuardMessage());
        return false;
    }
    transaction->resetPort();
    return true;
}

// An empty result has already been reported, so the caller only has to stop.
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
    // A QTimer with interval 0 would fire on every pass of the event loop, so 0 stops it instead.
    if (ms > 0)
        timer->start(ms);
    else
        timer->stop();
}

} // namespace kx
