#include "ui/config/addresscontroller.h"

#include "core/common/boxnames.h"
#include "core/config/addressreply.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"
#include "ui/shell/requestpreamble.h"

#include <QLineEdit>
#include <QPushButton>

namespace kx {

AddressController::AddressController(RequestPreamble& preamble, Transaction& transaction, const AddressUi& ui,
                                     const AddressTargets& targets, QObject* parent)
    : QObject(parent)
    , m_preamble(preamble)
    , m_transaction(transaction)
    , m_ui(ui)
    , m_targets(targets)
{
    connect(m_ui.cmdReadAdd, &QPushButton::clicked, this, &AddressController::ReadAddress);
    m_transaction.setDecoder(PendingAddress, [this](const QByteArray& reply) { return decodeAddress(reply); });
}

void AddressController::ReadAddress()
{
    // The guard is the manual read-in's channel box, although the request
    // names no channel.
    if (!m_preamble.begin(PendingAddress, {m_targets.txtObjChnid, box::Channel()}))
        return;
    m_transaction.send(ReadAddressFrame(), kAddressReplyLength, kAddressThreshold);
}

bool AddressController::decodeAddress(const QByteArray& reply)
{
    const std::optional<QString> address = AddressFromReply(reply);
    if (address) {
        for (QLineEdit* box : {m_ui.txtCurrentAdd, m_targets.txtStationID, m_targets.txtObjStationID,
                               m_targets.txtSta})
            box->setText(*address);
    }
    return true;
}

} // namespace kx
