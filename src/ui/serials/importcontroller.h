#pragma once
#include "core/common/result.h"
#include "core/serials/importlisting.h"
#include "ops/autoimport.h"
#include "ui/serials/serialspage.h"
#include "ui/shell/requestshow.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace kx {

struct ModuleSettings;

class Dialogs;
class ObservationText;
class SerialFileDialog;
class TemperatureCycles;

// What the import and the writes use besides their page.
struct ImportLinks {
    TemperatureCycles& cycles;
    LinkMaster& link;
    LinkView& status;
    ObservationText& window;
    Dialogs& dialogs;
    SerialFileDialog& fileDialog;
    const ModuleSettings& module; // SensorsPerChannel: positions per channel
};

// Import of a serial-number file and writing its entries into a module:
// one at a time ("第一个", "下一个") or on Timer5 (the automatic import).
class ImportController : public QObject {
    Q_OBJECT
public:
    ImportController(const ImportLinks& links, const SerialsUi& ui, QObject* parent = nullptr);

    const ImportedList& imported() const { return m_list; }
    QTimer* Timer5() const { return m_auto.Timer5(); }

    // Click handlers.
    void OpenFile();     // cmdOpenFile "从文件导入"
    void WriteFirst();   // cmdFirst "第一个"
    void WriteNext();    // cmdWriteNext "下一个"
    void WriteAllSn();   // cmdWriteAllSn "自动导入"
    void StopWrite();    // cmdStopWrite "停止导入"
    void Timer5Tick() { m_auto.tick(); } // one step of the automatic import

    // Sends the write request built from the boxes of the import frame.
    // A box that holds no byte refuses the write before anything is touched.
    Status WriteSensorID();
    // Requests of the operator's writes waiting or on the line.
    bool writing() const { return m_writes.outstanding() > 0 || m_auto.writes().busy(); }

private:
    // The write request from the boxes of the import frame; the status
    // frame cleared for it.
    Result<Request> writeRequest();
    // Fills the check window from entry k and makes its write to the
    // position in the position box.
    Result<Request> entryRequest(int k);
    Status writeEntry(int k);
    // Stops the automatic import; no tick comes while a message is open.
    void stopAutoImport();
    void endAutoImport();
    bool decodeWrite(const QByteArray& reply);

    ImportLinks m_links;
    SerialsUi m_ui;
    ImportedList m_list;
    OperatorRequests m_writes; // "第一个", "下一个"
    AutoImport m_auto;         // Timer5
    RequestShow m_autoShow;
};

} // namespace kx
