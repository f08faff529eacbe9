#include "ui/serials/importcontroller.h"

#include "core/common/boxnumber.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "ui/shell/toolcontext.h"
#include "link/commport.h"
#include "link/transaction.h"
#include "ui/serials/observationwindow.h"
#include "core/serials/serialwrite.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

namespace {
// The module answers a write with address, function, sub-function, status,
// the eight bytes written and the CRC; the event comes with 13 of them in.
constexpr int kWriteReplyLength = 14;
constexpr int kWriteThreshold = 13;

QString EmptyListMessage() { return QStringLiteral("请按正确的格式，先导入正确的传感器序列号"); }
QString EndMessage() { return QStringLiteral("操作结束"); }
QString PositionBoxName() { return QStringLiteral("传感器序号"); }
} // namespace

ImportController::ImportController(ToolContext& context, const SerialsUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
    connect(m_ui.cmdOpenFile, &QPushButton::clicked, this, &ImportController::OpenFile);
    connect(m_ui.cmdFirst, &QPushButton::clicked, this, &ImportController::WriteFirst);
    connect(m_ui.cmdWriteNext, &QPushButton::clicked, this, &ImportController::WriteNext);
    connect(m_ui.cmdWriteAllSn, &QPushButton::clicked, this, &ImportController::WriteAllSn);
    connect(m_ui.cmdStopWrite, &QPushButton::clicked, this, &ImportController::StopWrite);
    connect(m_ctx.Timer5, &QTimer::timeout, this, &ImportController::Timer5Tick);
    m_ctx.transaction->setDecoder(PendingWriteSerial,
                                  [this](const QByteArray& reply) { return decodeWrite(reply); });
}

void ImportController::OpenFile()
{
    m_ctx.stopTemperatureCycles();
    Dialogs::FileRequest request;
    request.title = QStringLiteral("打开文件");
    request.folder = m_ctx.programFolder + QStringLiteral("/txt/");
    request.fileName = m_ctx.CommonDialogFileName;
    request.filter = QStringLiteral("序列号文件 (*.txt);;所有文件（*） (*)");
    request.confirmOverwrite = false;
    const QString path = m_ctx.dialogs->openFileName(request);
    if (path.isEmpty()) {
        m_ctx.message(ImportFormatMessage());
        return;
    }
    m_ctx.CommonDialogFileName = path;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_ctx.message(SerialFileFaultMessage(path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_ctx.message(SerialFileFaultMessage(path, file.errorString()));
        return;
    }
    file.close();

    // The list is about to be replaced: an automatic import still running
    // would go on writing the new list's entries after the old one's.
    SetTimerInterval(m_ctx.Timer5, 0);
    const ImportResult result = ImportSerialFile(SerialFileText(bytes), m_list, m_ctx.observation->text());
    switch (result.outcome) {
    case ImportResult::Outcome::FileFault:
        m_ctx.message(SerialFileFaultMessage(path, result.fault));
        return;
    case ImportResult::Outcome::FormatFault:
        m_ctx.message(ImportFormatMessage());
        return;
    case ImportResult::Outcome::Listed:
        if (fillCheckWindow(1))
            m_ctx.message(ImportFormatMessage());
        return;
    }
}

std::optional<QString> ImportController::fillCheckWindow(int k)
{
    const QString entry = m_list.entry(k);
    const std::optional<std::array<QString, 8>> groups = CheckWindowGroups(entry);
    if (!groups) {
        if (k < 1 || k > kImportedSerialsMax || entry.isEmpty())
            return QStringLiteral("导入的序列号中没有第%1个，请先导入正确的序列号文件。").arg(k);
        return QStringLiteral("导入的第%1个序列号“%2”不足8组，无法写入，请检查。").arg(k).arg(entry);
    }
    for (size_t i = 0; i < groups->size(); ++i)
        m_ui.txtSenseSn[i]->setText((*groups)[i]);
    return std::nullopt;
}

std::optional<QString> ImportController::WriteSensorID()
{
    WriteBoxes boxes;
    boxes.address = m_ui.txtInputAddid->text();
    boxes.channel = m_ui.txtObjChannelID->text();
    boxes.position = m_ui.txtObjSensorid->text();
    for (size_t i = 0; i < boxes.serial.size(); ++i)
        boxes.serial[i] = m_ui.txtSenseSn[i]->text();
    const WriteRequest request = BuildWriteRequest(boxes);
    if (!request.fault.isEmpty())
        return request.fault;

    m_ctx.status->setStateText(QString());
    m_ctx.port->PortSetUp();
    m_ctx.status->setCommandText(QString());
    m_ctx.status->showLight(Light::Yellow);
    m_ctx.transaction->PendingRequest = PendingWriteSerial;
    m_ctx.port->setInputMode(CommPort::kInputModeBinary);
    m_ctx.transaction->RequestHexText.clear();
    m_ctx.transaction->send(request.frame, kWriteReplyLength, kWriteThreshold);
    return std::nullopt;
}

void ImportController::WriteFirst()
{
    m_ui.txtObjSensorid->setText(QStringLiteral("1"));
    m_ctx.stopTemperatureCycles();
    m_ctx.status->setCommandText(QString());
    if (m_list.entry(1).isEmpty())
        return;
    std::optional<QString> fault = fillCheckWindow(1);
    if (!fault)
        fault = WriteSensorID();
    if (fault)
        m_ctx.message(*fault);
}

void ImportController::WriteNext()
{
    m_ctx.stopTemperatureCycles();
    const NextStep step = StepNext(m_ui.txtObjSensorid->text(), m_ctx.SensorsPerChannel(),
                                   m_list.ImportedCount);
    switch (step.action) {
    case NextStep::Action::NoNumber:
        m_ctx.message(BoxRangeMessage(PositionBoxName(), 0, 255));
        return;
    case NextStep::Action::Last:
        m_ctx.dialogs->message(QStringLiteral("已是最后一个了"), AppTitle(), Dialogs::Buttons::OkCancel);
        return;
    case NextStep::Action::BackToFirst:
        m_ui.txtObjSensorid->setText(step.positionText);
        return;
    case NextStep::Action::EmptyList:
        m_ui.txtObjSensorid->setText(step.positionText);
        m_ctx.message(EmptyListMessage());
        return;
    case NextStep::Action::Write:
        break;
    }
    m_ui.txtObjSensorid->setText(step.positionText);
    std::optional<QString> fault = fillCheckWindow(step.entry);
    if (!fault)
        fault = WriteSensorID();
    if (fault)
        m_ctx.message(*fault);
}

void ImportController::WriteAllSn()
{
    m_ctx.stopTemperatureCycles();
    m_ui.txtObjSensorid->setText(QStringLiteral("0"));
    m_ctx.observation->text().clear();
    if (m_list.ImportedCount == 0) {
        SetTimerInterval(m_ctx.Timer5, 0);
        m_ctx.message(EmptyListMessage());
        return;
    }
    const std::optional<int> interval = BoxInterval(m_ui.txtTimer5->text());
    if (!interval) {
        // A refused start leaves the import stopped: an import that was
        // running must not go on from position 1 after the operator was told
        // that it did not start. Stopped before the message, so no tick
        // comes while it is open.
        SetTimerInterval(m_ctx.Timer5, 0);
        m_ctx.message(BoxRangeMessage(QStringLiteral("定时时长"), 0, 65535, true));
        return;
    }
    SetTimerInterval(m_ctx.Timer5, *interval);
}

void ImportController::StopWrite()
{
    SetTimerInterval(m_ctx.Timer5, 0);
}

void ImportController::Timer5Tick()
{
    const AutoStep step = StepAutoImport(m_ui.txtObjSensorid->text(), m_ctx.SensorsPerChannel(),
                                         m_list.ImportedCount);
    if (step.positionText != m_ui.txtObjSensorid->text())
        m_ui.txtObjSensorid->setText(step.positionText);
    switch (step.action) {
    case AutoStep::Action::End:
        endAutoImport();
        return;
    case AutoStep::Action::Silent:
        return;
    case AutoStep::Action::Write:
        break;
    }
    // A fault in preparing the entry ends the import like the end of the list.
    if (fillCheckWindow(step.entry) || WriteSensorID())
        endAutoImport();
}

void ImportController::endAutoImport()
{
    // No further tick may come while the message is open.
    SetTimerInterval(m_ctx.Timer5, 0);
    m_ctx.dialogs->message(EndMessage(), AppTitle(), Dialogs::Buttons::OkCancel);
}

bool ImportController::decodeWrite(const QByteArray& reply)
{
    AppendWriteResult(m_ctx.observation->text(), m_ui.txtObjChannelID->text(),
                      m_ui.txtObjSensorid->text(), reply);
    return true;
}

} // namespace kx
