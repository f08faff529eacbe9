#pragma once
#include "config/addressframe.h"

#include <QObject>

class QLineEdit;

namespace kx {

struct ToolContext;

// The boxes the device-address read fills besides txtCurrentAdd.
struct AddressTargets {
    QLineEdit* txtStationID = nullptr;
    QLineEdit* txtObjStationID = nullptr;
    QLineEdit* txtSta = nullptr;
    QLineEdit* txtObjChnid = nullptr; // the guard box
};

// Reads the device address of the module on the line.
class AddressController : public QObject {
    Q_OBJECT
public:
    AddressController(ToolContext& context, const AddressUi& ui, const AddressTargets& targets,
                      QObject* parent = nullptr);

private:
    ToolContext& m_ctx;
    AddressUi m_ui;
    AddressTargets m_targets;
};

} // namespace kx
