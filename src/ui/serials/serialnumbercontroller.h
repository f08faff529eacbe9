#pragma once
#include "core/serials/serialnumberlistings.h"
#include "ui/serials/serialspage.h"

#include <QObject>

namespace kx {

struct ModuleSettings;

class LinkView;
class ObservationText;
class RequestPreamble;
class SerialFileDialog;
class TemperatureCycles;
class Transaction;

// What the search, read-back, save and manual read-in use besides their page.
struct SerialNumberLinks {
    RequestPreamble& preamble;
    TemperatureCycles& cycles;
    Transaction& transaction;
    LinkView& status;
    ObservationText& window;
    SerialFileDialog& fileDialog;
    const ModuleSettings& module; // SensorsPerChannel: positions per channel
};

// Search, read-back, save and manual read-in of sensor serial numbers.
class SerialNumberController : public QObject {
    Q_OBJECT
public:
    SerialNumberController(const SerialNumberLinks& links, const SerialsUi& ui, QObject* parent = nullptr);

    // Builds and sends the read-back request from the boxes of Frame13; the
    // caller has set PendingRequest to 3.
    void ReadSensorID();

    // The serial numbers of the last read-backs, entry k for position k + 1.
    const ReadBackTable& ReadBackSerials() const { return m_readBackSerials; }

signals:
    // A read-back reply was listed: the module and channel the request asked,
    // and every whole serial number listed, position 1 first.
    void serialsReadBack(int address, int channel, const QStringList& serials);

private:
    void autoSearch();     // cmdAutoSearch
    void readSerials();    // cmdReadSensorID
    void saveSerials();    // cmdSaveSn
    void manualReadIn();   // cmdAutoInput

    bool decodeSearch(const QByteArray& reply);
    bool decodeReadBack(const QByteArray& reply);
    bool decodeManualRead(const QByteArray& reply);

    SerialNumberLinks m_links;
    SerialsUi m_ui;
    ReadBackTable m_readBackSerials;
    int m_searchFirstChannel = 0;   // the first channel the last search asked for
    ManualReadRequest m_manualRead; // what the last manual read-in asked for
    struct {
        int address = 0;
        int channel = 0;
    } m_readBack; // what the last read-back asked for
};

} // namespace kx
