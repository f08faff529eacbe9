#pragma once
#include "serials/serialspage.h"

#include <QObject>

namespace kx {

struct ToolContext;

// Search, read-back, save and manual read-in of sensor serial numbers.
class SerialNumberController : public QObject {
    Q_OBJECT
public:
    SerialNumberController(ToolContext& context, const SerialsUi& ui, QObject* parent = nullptr);

private:
    ToolContext& m_ctx;
    SerialsUi m_ui;
};

} // namespace kx
