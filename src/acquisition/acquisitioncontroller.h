#pragma once
#include "acquisition/acquisitionpage.h"

#include <QObject>

namespace kx {

struct ToolContext;

// The temperature readers: single-channel read and cycle, all-channel pass
// and cycle.
class AcquisitionController : public QObject {
    Q_OBJECT
public:
    AcquisitionController(ToolContext& context, const AcquisitionUi& ui, QObject* parent = nullptr);

private:
    ToolContext& m_ctx;
    AcquisitionUi m_ui;
};

} // namespace kx
