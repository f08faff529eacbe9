/*
 * Loads a list of serial numbers from a file and writes its entries to positions in a module, one
 * per click or on a timer. The page's text boxes are the working state: an entry is first put into
 * the eight serial boxes, and the request is then built from the boxes, in the automatic import
 * too. Single writes go out through m_writes and timed ones through m_auto, and the replies of
 * both end in decodeWrite(). The handlers that open a file or start writing first stop the
 * temperature cycles.
 */
#include "ui/serials/importcontroller.h"

#include "core/common/boxnames.h"
#include "core/common/boxnumber.h"
#include "core/protocol/frames.h"
#include "core/serials/observationtext.h"
#include "core/serials/serialwrite.h"
#include "core/settings/settingsfile.h"
#include "core/protocol/crc16.h"
#include "ui/acquisition/temperaturecycles.h"
#include "ui/serials/serialfiledialog.h"
#include "ui/shell/controls.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

namespace {
QString EmptyListMessage() { return QStringLiteral("请按正确的格式，先导入正确的传感器序列号"); }
QString EndMessage() { return QStringLiteral("操作结束"); }

// The whole file, or the message naming it and what went wrong.
Result<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(SerialFileFaultMessage(path, file.errorString()));
    // readAll() returns what it got even when reading fails midway, so the error is checked
    // afterwards; otherwise a cut-off file would pass as a shorter list.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Refuse(SerialFileFaultMessage(path, file.errorString()));
    return bytes;
}
} // namespace

ImportController::ImportController(const ImportLinks& links, const SerialsUi& ui, QObject* parent)
    : QObject(parent)
    , m_links(links)
    , m_ui(ui)
    , m_writes(links.link, links.status)
    , m_auto(links.link)
    , m_autoShow(links.status)
{
    connect(m_ui.cmdOpenFile, &QPushButton::clicked, this, &ImportController::OpenFile);
    connect(m_ui.cmdFirst, &QPushButton::clicked, this, &ImportController::WriteFirst);
    connect(m_ui.cmdWriteNext, &QPushButton::clicked, this, &ImportController::WriteNext);
    connect(m_ui.cmdWriteAllSn, &QPushButton::clicked, this, &ImportController::WriteAllSn);
    connect(m_ui.cmdStopWrite, &QPushButton::clicked, this, &ImportController::StopWrite);
    // The automatic import has its own queue of writes, so its progress is shown through
    // m_autoShow, while m_writes was given the status view directly.
    OperationLink& autoWrites = m_auto.writes();
    connect(&autoWrites, &OperationLink::written, this,
            [this](const LinkExchange& exchange) { m_autoShow.written(exchange, Light::Green); });
    connect(&autoWrites, &OperationLink::finished, this, [this](const LinkExchange& exchange) {
        m_autoShow.done(exchange, [this](const QByteArray& reply) { return decodeWrite(reply); });
    });
    // The position box is also where the running import reads its position back, through the
    // callback given to start() in WriteAllSn().
    connect(&m_auto, &AutoImport::positionChanged, m_ui.txtObjSensorid, &QLineEdit::setText);
    connect(&m_auto, &AutoImport::ended, this, &ImportController::endAutoImport);
    // A refused automatic write is shown by its command text and a red light, without a message
    // that someone would have to close.
    connect(&m_auto, &AutoImport::refused, this, [this](const Request& request) {
        m_links.status.setCommandText(RequestLine(request.frame));
        m_links.status.showLight(Light::Red);
    });
}

void ImportController::OpenFile()
{
    m_links.cycles.stopCycles();
    const QString path = m_links.fileDialog.askOpen();
    if (path.isEmpty())
        return m_links.dialogs.tell(ImportFormatMessage());
    // Read before anything is stopped or replaced: a cancelled dialog or an unreadable file leaves
    // the list and a running import as they were.
    const Result<QByteArray> bytes = ReadWholeFile(path);
    if (!bytes)
        return m_links.dialogs.tell(bytes.refusal());

    // The list is about to be replaced: an automatic import still running
    // would go on writing the new list's entries after the old one's.
    stopAutoImport();
    Status imported = ImportSerialFile(path, SerialFileText(*bytes), m_list, m_links.window);
    if (imported) {
        // The first entry must also split into the eight groups of the boxes; if it does not, the
        // file is answered with the format message and the boxes keep their text.
        const Result<std::array<QString, 8>> first = CheckWindowGroups(m_list, 1);
        if (!first)
            imported = Refuse(ImportFormatMessage());
        else
            for (size_t i = 0; i < first->size(); ++i)
                m_ui.txtSenseSn[i]->setText((*first)[i]);
    }
    if (!imported)
        m_links.dialogs.tell(imported.refusal());
}

Result<Request> ImportController::writeRequest()
{
    WriteBoxes boxes;
    boxes.address = m_ui.txtInputAddid->text();
    boxes.channel = m_ui.txtObjChannelID->text();
    boxes.position = m_ui.txtObjSensorid->text();
    for (size_t i = 0; i < boxes.serial.size(); ++i)
        boxes.serial[i] = m_ui.txtSenseSn[i]->text();
    const Result<QByteArray> frame = BuildWriteRequest(boxes);
    if (!frame)
        return Refuse(frame.refusal());

    // Reached only once the frame is built, so a refused box leaves the status of the previous
    // request on show.
    m_links.status.setStateText(QString());
    m_links.status.setCommandText(QString());
    m_links.status.showLight(Light::Yellow);
    return MakeRequest(RequestKind::WriteSerial, *frame);
}

Status ImportController::WriteSensorID()
{
    const Result<Request> request = writeRequest();
    if (!request)
        return Refuse(request.refusal());
    // The empty status returned below says that the request was handed over, not that the module
    // accepted it; the reply goes to decodeWrite().
    m_writes.send(*request, [this](const QByteArray& reply) { return decodeWrite(reply); });
    return {};
}

// Entries count from 1. The boxes are filled before writeRequest() because it reads them, and a
// refused entry leaves them unchanged. The position is not set here: the caller must have put it
// into its box.
Result<Request> ImportController::entryRequest(int k)
{
    const Result<std::array<QString, 8>> groups = CheckWindowGroups(m_list, k);
    if (!groups)
        return Refuse(groups.refusal());
    for (size_t i = 0; i < groups->size(); ++i)
        m_ui.txtSenseSn[i]->setText((*groups)[i]);
    return writeRequest();
}

Status ImportController::writeEntry(int k)
{
    const Result<Request> request = entryRequest(k);
    if (!request)
        return Refuse(request.refusal());
    m_writes.send(*request, [this](const QByteArray& reply) { return decodeWrite(reply); });
    return {};
}

void ImportController::WriteFirst()
{
    // The position goes back to 1 even when the list turns out to be empty; in that case the click
    // ends without a message.
    m_ui.txtObjSensorid->setText(QStringLiteral("1"));
    m_links.cycles.stopCycles();
    m_links.status.setCommandText(QString());
    if (m_list.entry(1).isEmpty())
        return;
    if (const Status written = writeEntry(1); !written)
        m_links.dialogs.tell(written.refusal());
}

void ImportController::WriteNext()
{
    m_links.cycles.stopCycles();
    // The decision rests on the position box as it stands, so a position typed by the operator
    // counts as the current one.
    const NextStep step = StepNext(m_ui.txtObjSensorid->text(), m_links.module.SensorsPerChannel, m_list.ImportedCount);
    switch (step.action) {
    case NextStep::Action::NoNumber:
        return m_links.dialogs.tell(BoxRangeMessage(box::WritePosition(), 0, 255));
    case NextStep::Action::Last:
        return m_links.dialogs.message(QStringLiteral("已是最后一个了"), AppTitle(), Dialogs::Buttons::OkCancel);
    case NextStep::Action::BackToFirst:
        // Only the position changes on this click; nothing is written.
        return m_ui.txtObjSensorid->setText(step.positionText);
    case NextStep::Action::EmptyList:
        m_ui.txtObjSensorid->setText(step.positionText);
        return m_links.dialogs.tell(EmptyListMessage());
    case NextStep::Action::Write:
        break;
    }
    // Set before writeEntry(), which takes the target position from this box. The entry number is
    // passed separately, as it counts through the list and not within a channel.
    m_ui.txtObjSensorid->setText(step.positionText);
    if (const Status written = writeEntry(step.entry); !written)
        m_links.dialogs.tell(written.refusal());
}

void ImportController::WriteAllSn()
{
    m_links.cycles.stopCycles();
    // The import starts from 0, the place before the first position. The box and the window are
    // reset even if the start is refused below.
    m_ui.txtObjSensorid->setText(QStringLiteral("0"));
    m_links.window.clear();
    // A refused start leaves the import stopped: an import that was running
    // must not go on from position 1 after the operator was told that it did
    // not start.
    if (m_list.ImportedCount == 0) {
        // Stopped before the message opens, since timers can go on firing while a dialog waits for
        // its answer.
        stopAutoImport();
        return m_links.dialogs.tell(EmptyListMessage());
    }
    const Result<int> interval = BoxInterval(m_ui.txtTimer5->text(), box::ImportInterval());
    if (!interval) {
        stopAutoImport();
        return m_links.dialogs.tell(interval.refusal());
    }
    // The position is read from the box when asked for, and entryRequest() fills the boxes for
    // each entry, so the page shows what is being sent.
    m_auto.start(
        *interval, m_links.module.SensorsPerChannel, m_list.ImportedCount,
        [this] { return m_ui.txtObjSensorid->text(); }, [this](int entry) { return entryRequest(entry); });
}

void ImportController::StopWrite()
{
    stopAutoImport();
}

void ImportController::stopAutoImport()
{
    m_auto.stop();
}

void ImportController::endAutoImport()
{
    m_links.dialogs.message(EndMessage(), AppTitle(), Dialogs::Buttons::OkCancel);
}

// Serves single and automatic writes alike. It returns true whatever the reply holds; judging the
// reply is left to AppendWriteResult(), which gets the window to report in.
bool ImportController::decodeWrite(const QByteArray& reply)
{
    AppendWriteResult(m_links.window, m_ui.txtObjChannelID->text(), m_ui.txtObjSensorid->text(), reply);
    return true;
}

} // namespace kx
