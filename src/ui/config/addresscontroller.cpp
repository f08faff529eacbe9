/*
 * Sends the read-address request when the button is clicked and copies the address found in the
 * reply into four text boxes. A click first has to pass the preamble; the reply comes back through
 * the callback handed over with the request.
 */
#include "ui/config/addresscontroller.h"

#include "core/common/boxnames.h"
#include "core/config/addressreply.h"
#include "core/protocol/frames.h"
#include "ui/shell/requestpreamble.h"

#include <QLineEdit>
#include <QPushButton>

namespace kx {

AddressController::AddressController(RequestPreamble& preamble, LinkMaster& link, LinkView& status,
                                     const AddressUi& ui, const AddressTargets& targets, QObject* parent)
    : QObject(parent)
    , m_preamble(preamble)
    , m_requests(link, status)
    , m_ui(ui)
    , m_targets(targets)
{
    connect(m_ui.cmdReadAdd, &QPushButton::clicked, this, &AddressController::ReadAddress);
}

void AddressController::ReadAddress()
{
    // The guard is the manual read-in's channel box, although the request
    // names no channel.
    if (!m_preamble.begin({m_targets.txtObjChnid, box::Channel()}))
        return;
    m_requests.send(AddressReadRequest(), [this](const QByteArray& reply) { return decodeAddress(reply); });
}

bool AddressController::decodeAddress(const QByteArray& reply)
{
    // A reply that yields no address leaves the four boxes with their former text. The result is
    // true in both cases, so it does not tell whether an address was found.
    const std::optional<QString> address = AddressFromReply(reply);
    if (address) {
        for (QLineEdit* box : {m_ui.txtCurrentAdd, m_targets.txtStationID, m_targets.txtObjStationID,
                               m_targets.txtSta})
            box->setText(*address);
    }
    return true;
}

} // namespace kx
