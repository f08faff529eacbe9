#pragma once
#include "core/serials/searchplan.h"
#include "core/serials/serialnumberlistings.h"
#include "ui/serials/serialspage.h"
#include "ui/shell/requestshow.h"

#include <QObject>

namespace kx {

struct ModuleSettings;

class ObservationText;
class StatusView;
class RequestPreamble;
class SerialFileDialog;
class TemperatureCycles;

// What the search, read-back, save and manual read-in use besides their page.
struct SerialNumberLinks {
    RequestPreamble& preamble;
    TemperatureCycles& cycles;
    LinkMaster& link;
    StatusView& status;
    ObservationText& window;
    SerialFileDialog& fileDialog;
    const ModuleSettings& module; // SensorsPerChannel: positions per channel
};

// Search, read-back, save and manual read-in of sensor serial numbers.
class SerialNumberController : public QObject {
    Q_OBJECT
public:
    SerialNumberController(const SerialNumberLinks& links, const SerialsUi& ui, QObject* parent = nullptr);

    // Builds and sends the read-back request from the boxes of Frame13.
    void ReadSensorID();
    // Requests of this page's waiting or on the line.
    int outstanding() const { return m_requests.outstanding(); }

    // The serial numbers of the last read-backs, entry k for position k + 1.
    const ReadBackTable& ReadBackSerials() const { return m_readBackSerials; }

signals:
    // A read-back reply was listed: the module and channel the request asked,
    // and every whole serial number listed, position 1 first.
    void serialsReadBack(int address, int channel, const QStringList& serials);
    // A search reply was listed: the count found on each channel searched,
    // and the channels whose count differs from the sensors per channel
    // ("通道3 发现 39 个，设定 40 个"; empty when all agree).
    void searchCounted(int address, const QList<kx::ChannelCount>& counts, const QString& mismatch);

private:
    void autoSearch();     // cmdAutoSearch
    void readSerials();    // cmdReadSensorID
    void saveSerials();    // cmdSaveSn
    void manualReadIn();   // cmdAutoInput

    bool decodeSearch(const QByteArray& reply, int address, int firstChannel);
    bool decodeReadBack(const QByteArray& reply, int address, int channel);
    bool decodeManualRead(const QByteArray& reply, const ManualReadRequest& asked);

    SerialNumberLinks m_links;
    OperatorRequests m_requests;
    SerialsUi m_ui;
    ReadBackTable m_readBackSerials;
    struct {
        int address = 0;
        int channel = 0;
    } m_readBack; // what the last read-back listed was of
};

} // namespace kx
