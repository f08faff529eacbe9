/*
 * Stores its context by reference and its SerialsUi by copy.
 */
#include "serials/importcontroller.h"

namespace kx {

ImportController::ImportController(ToolContext& context, const SerialsUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
}

} // namespace kx
