/*
 * Keeps the context by reference, so that must outlive this object.
 */
#include "serials/serialnumbercontroller.h"

namespace kx {

SerialNumberController::SerialNumberController(ToolContext& context, const SerialsUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
}

} // namespace kx
