#pragma once
#include "core/common/result.h"
#include "core/serials/importlisting.h"
#include "ui/serials/serialspage.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;

namespace kx {

struct ModuleSettings;

class CommPort;
class Dialogs;
class LinkView;
class ObservationText;
class SerialFileDialog;
class TemperatureCycles;
class Transaction;

// What the import and the writes use besides their page.
struct ImportLinks {
    TemperatureCycles& cycles;
    Transaction& transaction;
    CommPort& port;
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
    QTimer* Timer5() const { return m_timer5; }

    // Click handlers.
    void OpenFile();     // cmdOpenFile "从文件导入"
    void WriteFirst();   // cmdFirst "第一个"
    void WriteNext();    // cmdWriteNext "下一个"
    void WriteAllSn();   // cmdWriteAllSn "自动导入"
    void StopWrite();    // cmdStopWrite "停止导入"
    void Timer5Tick();   // one step of the automatic import

    // Sends the write request built from the boxes of the import frame.
    // A box that holds no byte refuses the write before anything is touched.
    Status WriteSensorID();

private:
    // Fills the check window from entry k and writes it to the position in
    // the position box.
    Status writeEntry(int k);
    // Stops the automatic import; no tick comes while a message is open.
    void stopAutoImport();
    void endAutoImport();
    bool decodeWrite(const QByteArray& reply);

    ImportLinks m_links;
    SerialsUi m_ui;
    ImportedList m_list;
    QTimer* m_timer5;
};

} // namespace kx
