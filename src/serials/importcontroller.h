#pragma once
#include "serials/serialspage.h"

#include <QObject>

namespace kx {

struct ToolContext;

// Import of a serial-number file and writing its entries into a module.
class ImportController : public QObject {
    Q_OBJECT
public:
    ImportController(ToolContext& context, const SerialsUi& ui, QObject* parent = nullptr);

private:
    ToolContext& m_ctx;
    SerialsUi m_ui;
};

} // namespace kx
