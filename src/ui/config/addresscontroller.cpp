#include "ui/config/addresscontroller.h"

#include "ui/shell/toolcontext.h"
#include "core/config/addressreply.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"

#include <QLineEdit>
#include <QPushButton>

namespace kx {

namespace {
// The reply holds one register: address, function code, byte count, two
// bytes, CRC; the receive event comes once six of them are in.
constexpr int kAddressReplyLength = 7;
constexpr int kAddressThreshold = 6;
} // namespace

AddressController::AddressController(ToolContext& context, const AddressUi& ui,
                                     const AddressTargets& targets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
    , m_targets(targets)
{
    connect(m_ui.cmdReadAdd, &QPushButton::clicked, this, &AddressController::ReadAddress);
    m_ctx.transaction->setDecoder(PendingAddress,
                                  [this](const QByteArray& reply) { return decodeAddress(reply); });
}

void AddressController::ReadAddress()
{
    // The guard is the manual read-in's channel box, although the request
    // names no channel.
    if (!m_ctx.beginRequest(PendingAddress, m_targets.txtObjChnid, QStringLiteral("通道号")))
        return;
    m_ctx.transaction->send(ReadAddressFrame(), kAddressReplyLength, kAddressThreshold);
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
