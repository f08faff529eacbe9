#pragma once
#include "core/serials/importlisting.h"
#include "ui/serials/serialspage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

namespace kx {

struct ToolContext;

// Import of a serial-number file and writing its entries into a module:
// one at a time ("第一个", "下一个") or on Timer5 (the automatic import).
class ImportController : public QObject {
    Q_OBJECT
public:
    ImportController(ToolContext& context, const SerialsUi& ui, QObject* parent = nullptr);

    const ImportedList& imported() const { return m_list; }

    // Click handlers.
    void OpenFile();     // cmdOpenFile "从文件导入"
    void WriteFirst();   // cmdFirst "第一个"
    void WriteNext();    // cmdWriteNext "下一个"
    void WriteAllSn();   // cmdWriteAllSn "自动导入"
    void StopWrite();    // cmdStopWrite "停止导入"
    void Timer5Tick();   // one step of the automatic import

    // Sends the write request built from the boxes of the import frame.
    // A box that holds no byte refuses the write before anything is touched;
    // its message is returned for the caller to report.
    std::optional<QString> WriteSensorID();

private:
    // Fills the check window from entry k. Gives the message naming the
    // entry when it has fewer than eight groups (the boxes are not touched).
    std::optional<QString> fillCheckWindow(int k);
    void endAutoImport();
    bool decodeWrite(const QByteArray& reply);

    ToolContext& m_ctx;
    SerialsUi m_ui;
    ImportedList m_list;
};

} // namespace kx
