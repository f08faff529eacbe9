/*
 * Keeps a reference to the context, which must outlive the controller, and copies of ui and
 * targets.
 */
#include "config/addresscontroller.h"

namespace kx {

AddressController::AddressController(ToolContext& context, const AddressUi& ui,
                                     const AddressTargets& targets, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
    , m_targets(targets)
{
}

} // namespace kx
