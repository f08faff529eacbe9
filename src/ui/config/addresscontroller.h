#pragma once
#include "ui/config/addressframe.h"
#include "ui/shell/requestshow.h"

#include <QByteArray>
#include <QObject>

class QLineEdit;

namespace kx {

class RequestPreamble;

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
    AddressController(RequestPreamble& preamble, LinkMaster& link, LinkView& status, const AddressUi& ui,
                      const AddressTargets& targets, QObject* parent = nullptr);

    // Click of cmdReadAdd: the read-address request through the wildcard address.
    void ReadAddress();

private:
    bool decodeAddress(const QByteArray& reply);

    RequestPreamble& m_preamble;
    OperatorRequests m_requests;
    AddressUi m_ui;
    AddressTargets m_targets;
};

} // namespace kx
