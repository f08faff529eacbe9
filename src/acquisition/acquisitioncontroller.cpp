/*
 * Holds the context by reference, so the context must outlive the controller.
 */
#include "acquisition/acquisitioncontroller.h"

namespace kx {

AcquisitionController::AcquisitionController(ToolContext& context, const AcquisitionUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
}

} // namespace kx
