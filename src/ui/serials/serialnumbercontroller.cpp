#include "ui/serials/serialnumbercontroller.h"

#include "core/common/boxnumber.h"
#include "ui/shell/dialogs.h"
#include "core/settings/settingsfile.h"
#include "ui/shell/statusview.h"
#include "ui/shell/texts.h"
#include "ui/shell/toolcontext.h"
#include "core/protocol/frames.h"
#include "link/transaction.h"
#include "ui/serials/observationwindow.h"
#include "core/serials/serialfilewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <optional>

namespace kx {

namespace {
const QString kAddressName = QStringLiteral("地址");
const QString kChannelName = QStringLiteral("通道号");
const QString kChannelCountName = QStringLiteral("通道数");
const QString kPositionName = QStringLiteral("位置编号");
const QString kReadCountName = QStringLiteral("读取总数");

struct NamedBox {
    const QLineEdit* box;
    const QString& name;
};

// The three variable bytes of a request, taken from their boxes in order;
// nothing when a box is refused (its message has been shown).
std::optional<std::array<quint8, 3>> RequestBytes(const ToolContext& ctx, const std::array<NamedBox, 3>& boxes,
                                                  bool halfEven)
{
    std::array<quint8, 3> bytes{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::optional<quint8> value = ctx.requestByte(boxes[i].box, boxes[i].name, halfEven);
        if (!value)
            return std::nullopt;
        bytes[i] = *value;
    }
    return bytes;
}
} // namespace

SerialNumberController::SerialNumberController(ToolContext& context, const SerialsUi& ui, QObject* parent)
    : QObject(parent)
    , m_ctx(context)
    , m_ui(ui)
{
    connect(m_ui.cmdAutoSearch, &QPushButton::clicked, this, &SerialNumberController::autoSearch);
    connect(m_ui.cmdReadSensorID, &QPushButton::clicked, this, &SerialNumberController::readSerials);
    connect(m_ui.cmdSaveSn, &QPushButton::clicked, this, &SerialNumberController::saveSerials);
    connect(m_ui.cmdAutoInput, &QPushButton::clicked, this, &SerialNumberController::manualReadIn);

    Transaction& transaction = *m_ctx.transaction;
    transaction.setDecoder(PendingSearch, [this](const QByteArray& reply) { return decodeSearch(reply); });
    transaction.setDecoder(PendingReadBack, [this](const QByteArray& reply) { return decodeReadBack(reply); });
    transaction.setDecoder(PendingManualRead,
                           [this](const QByteArray& reply) { return decodeManualRead(reply); });
}

ObservationText& SerialNumberController::window()
{
    return m_ctx.observation->text();
}

void SerialNumberController::autoSearch()
{
    window().setGutterVisible(false);
    if (!m_ctx.beginRequest(PendingSearch, m_ui.txtSearchChannel, kChannelName))
        return;
    // The search rounds its boxes to the nearest whole number.
    const auto bytes = RequestBytes(m_ctx,
                                    {NamedBox{m_ui.txtSearchAdd, kAddressName},
                                     NamedBox{m_ui.txtSearchChannel, kChannelName},
                                     NamedBox{m_ui.txtSearchNum, kChannelCountName}},
                                    true);
    if (!bytes)
        return;
    const auto [address, first, count] = *bytes;
    m_searchFirstChannel = first;
    const int replyLength = count + 5;
    m_ctx.transaction->send(SearchFrame(address, first, count), replyLength, replyLength);
}

void SerialNumberController::readSerials()
{
    m_ctx.transaction->PendingRequest = PendingReadBack;
    m_ctx.stopTemperatureCycles();
    window().setGutterVisible(true);
    ReadSensorID();
}

void SerialNumberController::ReadSensorID()
{
    Transaction& transaction = *m_ctx.transaction;
    m_ctx.status->setStateText(QString());
    transaction.RequestHexText.clear();
    const auto bytes = RequestBytes(m_ctx,
                                    {NamedBox{m_ui.txtSta, kAddressName}, NamedBox{m_ui.txtChnId, kChannelName},
                                     NamedBox{m_ui.TXTsensorID, kReadCountName}},
                                    false);
    if (!bytes)
        return;
    const auto [address, channel, count] = *bytes;
    transaction.resetPort();
    const int replyLength = 8 * count + 5;
    transaction.send(ReadBackFrame(address, channel, count), replyLength, replyLength,
                     Transaction::InputLenRule::ReplyLength);
}

void SerialNumberController::saveSerials()
{
    m_ctx.stopTemperatureCycles();
    const QString countText = m_ui.TXTsensorID->text();
    const std::optional<SerialSavePlan> plan = PlanSerialSave(countText);
    if (!plan) {
        m_ctx.message(BoxNotNumberMessage(kReadCountName));
        return;
    }

    Dialogs::FileRequest request;
    request.folder = m_ctx.programFolder + QStringLiteral("/txt/");
    request.fileName = m_ctx.CommonDialogFileName;
    request.filter = QStringLiteral("txt (*.txt)");
    request.confirmOverwrite = true;
    const QString chosen = m_ctx.dialogs->saveFileName(request);
    if (chosen.isEmpty())
        return;
    m_ctx.CommonDialogFileName = chosen;

    // The dialog asked before replacing the name it returned; a name that
    // only now gets its ".txt" may stand for another file that exists.
    const QString path = WithTxtSuffix(chosen);
    if (path != chosen && QFileInfo::exists(path)
        && !m_ctx.dialogs->confirm(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                                   AppTitle()))
        return;
    QString reason;
    if (!WriteFileReplacing(path, SerialFileBytes(*plan, m_readBackSerials), &reason)) {
        m_ctx.message(SettingsWriteFailedMessage(path, reason));
        return;
    }
    if (plan->clipped)
        m_ctx.message(SaveClippedMessage(countText));
}

void SerialNumberController::manualReadIn()
{
    window().setGutterVisible(false);
    if (!m_ctx.beginRequest(PendingManualRead, m_ui.txtObjChnid, kChannelName))
        return;
    const auto bytes = RequestBytes(m_ctx,
                                    {NamedBox{m_ui.txtObjStationID, kAddressName},
                                     NamedBox{m_ui.txtObjChnid, kChannelName},
                                     NamedBox{m_ui.txtSensorReadID, kPositionName}},
                                    false);
    if (!bytes)
        return;
    const auto [address, channel, position] = *bytes;
    m_manualRead = ManualReadRequest{address, channel, position};
    m_ctx.transaction->send(ManualReadFrame(address, channel, position), 13, 13);

    // The next sensor goes to the next position, whether or not this request
    // went out; the number is taken as written, not cut.
    const double written = BoxNumber(m_ui.txtSensorReadID->text()).value_or(0);
    m_ui.txtSensorReadID->setText(NextReadPosition(written, m_ctx.SensorsPerChannel()));
}

bool SerialNumberController::decodeSearch(const QByteArray& reply)
{
    WriteSearchListing(window(),
                       SearchBoxes{m_ui.txtSearchAdd->text(), m_ui.txtSearchChannel->text(),
                                   m_ui.txtSearchNum->text()},
                       m_searchFirstChannel, reply);
    return true;
}

bool SerialNumberController::decodeReadBack(const QByteArray& reply)
{
    return WriteReadBackListing(window(),
                                ReadBackBoxes{m_ui.txtSta->text(), m_ui.txtChnId->text(),
                                              m_ui.TXTsensorID->text()},
                                reply, m_readBackSerials);
}

bool SerialNumberController::decodeManualRead(const QByteArray& reply)
{
    WriteManualReadListing(window(), m_manualRead, reply);
    return true;
}

} // namespace kx
